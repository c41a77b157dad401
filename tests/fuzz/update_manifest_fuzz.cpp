// Feeds arbitrary bytes to the reader of the update server's "latest.json": the manifest must be
// refused or give an update that the checks promise (the official URL for its version, a digest
// of 64 lower-case hex digits, a size in range, a version newer than the running one).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "update/update_manifest.h"

namespace {

bool is_lower_hex(std::string_view text) {
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  nlohmann::json manifest = nlohmann::json::parse(body, nullptr, false);
  if (manifest.is_discarded()) return 0;
  auto running = update::parse_semver("1.0.7");
  if (!running) std::abort();
  const update::UpdateServer server{"updates.example.test", std::nullopt};
  for (auto platform : {update::UpdatePlatform::Windows, update::UpdatePlatform::Macos,
                        update::UpdatePlatform::Linux}) {
    auto parsed = update::parse_update_manifest(manifest, platform, *running, server);
    if (!parsed || !*parsed) continue;
    const update::UpdateInfo& info = **parsed;
    auto version = update::parse_semver(info.version);
    if (!version || update::compare_semver(*version, *running) <= 0 ||
        update::compare_semver(*version, *version) != 0)
      std::abort();
    if (info.platform != platform ||
        info.url != update::expected_package_url(server, platform, info.version) ||
        !is_lower_hex(info.sha256) || info.size < 1 || info.size > update::kMaxUpdateSize)
      std::abort();
  }
  return 0;
}
