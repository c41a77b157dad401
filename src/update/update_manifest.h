// The update manifest "latest.json" of the maker's update server: platforms and their packages,
// the checks an entry must pass, and the comparison with the running version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "update/semver.h"
#include "util/error.h"

namespace update {

enum class UpdatePlatform : uint8_t { Windows = 0, Macos = 1, Linux = 2 };

// "windows", "macos" or "linux".
std::string_view manifest_key(UpdatePlatform platform);
// The file name at the end of the package URL.
std::string_view package_name(UpdatePlatform platform);
// The archive's name in the updates folder, with the version text as the manifest gave it.
std::string download_filename(UpdatePlatform platform, std::string_view version);
// The platform this program was built for.
UpdatePlatform running_platform();

inline constexpr std::string_view kRunningVersion = KAVRI_VERSION;
inline constexpr std::string_view kUpdateUserAgent = "RarorUvud/1.0.7";
inline constexpr uint64_t kMaxUpdateSize = 134217728;
inline constexpr std::string_view kManifestPath = "/downloads/raroruvud/latest.json";

struct UpdateInfo {
  std::string version;
  std::string url;
  std::string sha256;  // 64 lower-case hex digits
  uint64_t size = 0;
  UpdatePlatform platform = UpdatePlatform::Macos;

  bool operator==(const UpdateInfo&) const = default;
};

// Where updates come from: the product's update host (a build setting), or in tests a server on
// 127.0.0.1 whose certificate a test CA signed.
struct UpdateServer {
  std::string host;
  std::optional<std::string> ca_file;

  static UpdateServer official();
};

// "https://" + host + "/downloads/raroruvud/v{version}/{package name}".
std::string expected_package_url(const UpdateServer& server, UpdatePlatform platform,
                                 std::string_view version);

// Checks the platform's entry in order and compares its version with the running one: none when
// the manifest's version is not newer.
util::Result<std::optional<UpdateInfo>> parse_update_manifest(
    const nlohmann::json& manifest, UpdatePlatform platform, const SemVer& running,
    const UpdateServer& server = UpdateServer::official());

}  // namespace update
