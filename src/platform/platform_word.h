// The word this build names its operating system by, wherever it tells others: the identity
// service's device type, the announcement feed's platform, the engine's start line. The words are
// the update manifest's platform keys.
#pragma once

#include <string_view>

namespace platform {

constexpr std::string_view platform_word() {
#if defined(__APPLE__)
  return "macos";
#elif defined(_WIN32)
  return "windows";
#elif defined(__linux__)
  return "linux";
#else
  return "unknown";
#endif
}

}  // namespace platform
