#include "update/update_manifest.h"

#include <fmt/format.h>

namespace update {

std::string_view manifest_key(UpdatePlatform platform) {
  switch (platform) {
    case UpdatePlatform::Windows:
      return "windows";
    case UpdatePlatform::Macos:
      return "macos";
    case UpdatePlatform::Linux:
      return "linux";
  }
  return "linux";
}

std::string_view package_name(UpdatePlatform platform) {
  switch (platform) {
    case UpdatePlatform::Windows:
      return "kavri-zori.exe";
    case UpdatePlatform::Macos:
      return "RarorUvud-macos.zip";
    case UpdatePlatform::Linux:
      return "RarorUvud-linux.tar.gz";
  }
  return "RarorUvud-linux.tar.gz";
}

std::string download_filename(UpdatePlatform platform, std::string_view version) {
  switch (platform) {
    case UpdatePlatform::Windows:
      return fmt::format("RarorUvud-{}.exe", version);
    case UpdatePlatform::Macos:
      return fmt::format("RarorUvud-{}-macos.zip", version);
    case UpdatePlatform::Linux:
      return fmt::format("RarorUvud-{}-linux.tar.gz", version);
  }
  return fmt::format("RarorUvud-{}-linux.tar.gz", version);
}

UpdatePlatform running_platform() {
#if defined(__APPLE__)
  return UpdatePlatform::Macos;
#elif defined(_WIN32)
  return UpdatePlatform::Windows;
#else
  return UpdatePlatform::Linux;
#endif
}

UpdateServer UpdateServer::official() {
  return UpdateServer{KAVRI_UPDATE_HOST, std::nullopt};
}

std::string expected_package_url(const UpdateServer& server, UpdatePlatform platform,
                                 std::string_view version) {
  return fmt::format("https://{}/downloads/raroruvud/v{}/{}", server.host, version,
                     package_name(platform));
}

util::Result<std::optional<UpdateInfo>> parse_update_manifest(const nlohmann::json& manifest,
                                                              UpdatePlatform platform,
                                                              const SemVer& running,
                                                              const UpdateServer& server) {
  auto member = [](const nlohmann::json& object, const char* key) -> const nlohmann::json* {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
  };
  const nlohmann::json* version_value = member(manifest, "version");
  if (!version_value || !version_value->is_string()) {
    return util::fail("latest update manifest has no version");
  }
  std::string version = version_value->get<std::string>();
  auto parsed = parse_semver(version);
  if (!parsed) {
    return util::fail(std::move(parsed.error())
                          .context("latest update manifest has an invalid semantic version"));
  }
  const nlohmann::json* downloads = member(manifest, "downloads");
  const nlohmann::json* entry =
      downloads ? member(*downloads, std::string(manifest_key(platform)).c_str()) : nullptr;
  if (!entry) return util::fail("latest update manifest has no entry for this platform");
  const nlohmann::json* url = member(*entry, "url");
  if (!url || !url->is_string()) return util::fail("update entry has no URL");
  if (url->get<std::string>() != expected_package_url(server, platform, version)) {
    return util::fail(
        fmt::format("update URL is not the expected official URL for {}", manifest_key(platform)));
  }
  const nlohmann::json* size = member(*entry, "size");
  bool whole = size && size->is_number_integer() &&
               (size->is_number_unsigned() || size->get<int64_t>() >= 0);
  if (!whole) return util::fail("update entry has an invalid size");
  uint64_t bytes = size->get<uint64_t>();
  if (bytes < 1 || bytes > kMaxUpdateSize) {
    return util::fail("update size is outside the supported range");
  }
  const nlohmann::json* digest = member(*entry, "sha256");
  if (!digest || !digest->is_string()) return util::fail("update entry has no SHA-256 digest");
  std::string sha = digest->get<std::string>();
  for (char& c : sha) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  bool hex = sha.size() == 64 && sha.find_first_not_of("0123456789abcdef") == std::string::npos;
  if (!hex) return util::fail("update entry has an invalid SHA-256 digest");
  if (compare_semver(*parsed, running) <= 0) return std::optional<UpdateInfo>();
  return std::optional<UpdateInfo>(
      UpdateInfo{version, url->get<std::string>(), sha, bytes, platform});
}

}  // namespace update
