#include "ui/settings/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace ui {

namespace {

constexpr const char* kFolderName = "RarorUvud";

// An empty or relative value would make the folder depend on the working folder, which differs
// between the desktop and its engine children: such a value counts as unset.
std::optional<std::filesystem::path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  std::filesystem::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::filesystem::path home_folder() {
  if (const char* home = std::getenv("HOME")) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : temp;
}

}  // namespace

std::filesystem::path user_data_directory() {
  for (const char* name : {"APPDATA", "XDG_CONFIG_HOME"}) {
    if (auto base = absolute_env(name)) return *base / kFolderName;
  }
  return home_folder() / ".config" / kFolderName;
}

}  // namespace ui
