#include "core/message_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

namespace engine::storage {

namespace fs = std::filesystem;

namespace {

// HOME when it is set to something; an empty HOME would put the messages below whatever folder
// the process happens to run in.
std::optional<fs::path> home_variable() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return fs::path(home);
}

fs::path home_directory() {
  return home_variable().value_or(private_home_fallback());
}

#if !defined(__APPLE__)
// An empty or relative XDG_DATA_HOME is to be ignored, as if it were unset.
std::optional<fs::path> data_home_variable() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home == nullptr) return std::nullopt;
  fs::path path(data_home);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}
#endif

bool base_lies_in_private_fallback() {
#if !defined(__APPLE__)
  if (data_home_variable()) return false;
#endif
  return !home_variable();
}

util::Result<void> ensure_private_folder(const fs::path& folder) {
  const std::string shown = folder.string();
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return util::fail(
        util::Error::last_os_error().context("create private message storage folder " + shown));
  }
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    return util::fail(
        util::Error::last_os_error().context("inspect private message storage folder " + shown));
  }
  if (!S_ISDIR(st.st_mode)) {
    return util::fail("refusing message storage folder " + shown +
                      ": it is a symbolic link or not a folder");
  }
  if (st.st_uid != ::geteuid()) {
    return util::fail("refusing message storage folder " + shown + ": it belongs to another user");
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return util::fail("refusing message storage folder " + shown + ": other users may write to it");
  }
  return {};
}

}  // namespace

fs::path private_home_fallback() {
  std::error_code ec;
  fs::path temporary = fs::temp_directory_path(ec);
  if (ec) temporary = "/tmp";
  return temporary / ("RarorUvud-" + std::to_string(::geteuid()));
}

util::Result<void> create_message_payload_base_directory() {
  if (base_lies_in_private_fallback()) KZ_TRY_VOID(ensure_private_folder(private_home_fallback()));
  fs::path base = message_payload_base_directory();
  std::error_code ec;
  fs::create_directories(base, ec);
  if (ec) {
    return util::fail(
        util::Error::from_os(ec).context("create message storage base " + base.string()));
  }
  return {};
}

#if defined(__APPLE__)

fs::path message_payload_base_directory() {
  return home_directory();
}

fs::path message_payload_directory() {
  return message_payload_base_directory() / "Library" / "Application Support" / "RarorUvud" /
         "Messages";
}

#else

fs::path message_payload_base_directory() {
  if (auto data_home = data_home_variable()) return *data_home;
  return home_directory() / ".local" / "share";
}

fs::path message_payload_directory() {
  return message_payload_base_directory() / "RarorUvud" / "Messages";
}

#endif

}  // namespace engine::storage
