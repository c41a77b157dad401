#include "core/message_folder.h"

#include <cstdlib>
#include <system_error>

namespace engine::storage {

namespace {

// HOME as it is set (even empty); the temporary folder when it is unset.
std::filesystem::path home_directory() {
  if (const char* home = std::getenv("HOME")) return std::filesystem::path(home);
  std::error_code ec;
  std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : temporary;
}

}  // namespace

#if defined(__APPLE__)

std::filesystem::path message_payload_base_directory() {
  return home_directory();
}

std::filesystem::path message_payload_directory() {
  return message_payload_base_directory() / "Library" / "Application Support" / "RarorUvud" /
         "Messages";
}

#else

std::filesystem::path message_payload_base_directory() {
  // An empty or relative XDG_DATA_HOME is to be ignored, as if it were unset.
  if (const char* data_home = std::getenv("XDG_DATA_HOME")) {
    std::filesystem::path path(data_home);
    if (path.is_absolute()) return path;
  }
  return home_directory() / ".local" / "share";
}

std::filesystem::path message_payload_directory() {
  return message_payload_base_directory() / "RarorUvud" / "Messages";
}

#endif

}  // namespace engine::storage
