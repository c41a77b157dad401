/*
 * Keeps private copies of sent images and deletes them by comparing paths. Persisting builds a
 * fresh name, writes the registered bytes or copies the source file, and hands back the new path
 * as text. Releasing compares the removed records with state.history, so the caller must take them
 * out of that list first.
 */
#include "ui/history/history_assets.h"

#include <fmt/format.h>

#include <fstream>
#include <system_error>

#include "core/memory_payload.h"
#include "ui/state/app_state.h"
#include "ui/values/clock_ids.h"
#include "util/utf8.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

// The path is normalised before its parent is compared, so only direct children pass: "sub/a.png"
// and "../a.png" under the folder do not.
bool inside_assets(const fs::path& assets, const std::string& path) {
  if (path.empty()) return false;
  return fs::path(path).lexically_normal().parent_path() == assets;
}

bool write_bytes(const fs::path& target, const std::vector<uint8_t>& bytes) {
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  // Closing first flushes the buffer, so an error that shows only then, such as a full disk, also
  // gives false.
  return bool(out);
}

}  // namespace

std::string persist_history_image(const fs::path& data_dir, const std::string& source,
                                  uint64_t time_ms) {
  fs::path folder = data_dir / kHistoryAssetsFolder;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return "";
  std::string extension = fs::path(source).extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  if (extension.empty() || !utf8::is_valid(extension)) extension = "png";
  fs::path target = folder / fmt::format("image-{}-{}.{}", time_ms, new_id(), extension);
  if (auto bytes = memory_payload::get(source)) {
    if (!write_bytes(target, *bytes)) {
      // A half-written copy must not stay behind, as no record would ever name it.
      fs::remove(target, error);
      return "";
    }
  } else {
    fs::copy_file(source, target, fs::copy_options::none, error);
    if (error) {
      fs::remove(target, error);
      return "";
    }
  }
  return target.string();
}

void release_history_assets(const AppState& state, const std::vector<TransferRecord>& removed) {
  fs::path assets = (state.data_dir / kHistoryAssetsFolder).lexically_normal();
  auto named_by_kept = [&](const std::string& path) {
    for (const auto& record : state.history)
      for (const auto& item : record.items)
        if (item.path == path) return true;
    return false;
  };
  for (const auto& record : removed)
    for (const auto& item : record.items) {
      if (!inside_assets(assets, item.path) || named_by_kept(item.path)) continue;
      std::error_code ignored;
      fs::remove(item.path, ignored);
    }
}

}  // namespace ui
