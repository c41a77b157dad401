#include <cstdint>
#include <filesystem>
#include <system_error>

#include "ui/composer/attachment.h"
#include "ui/state/app_state.h"

namespace ui {
namespace {

constexpr uint64_t kMaxItems = 100000;
constexpr uint64_t kMaxBytes = 20ull << 30;

uint64_t saturating_add(uint64_t a, uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// A file's own size; a folder without statistics is still being scanned and counts nothing yet.
uint64_t item_bytes(const Attachment& item) {
  if (item.size) return *item.size;
  if (item.stats) return item.stats->bytes;
  std::error_code error;
  auto status = std::filesystem::symlink_status(item.path, error);
  if (error || !std::filesystem::is_regular_file(status)) return 0;
  uint64_t size = std::filesystem::file_size(item.path, error);
  return error ? 0 : size;
}

}  // namespace

void check_attachment_limits(AppState& state) {
  uint64_t items = 0, bytes = 0;
  for (const Attachment& item : state.attachments) {
    items = saturating_add(items, item.stats ? item.stats->files : 1);
    bytes = saturating_add(bytes, item_bytes(item));
  }
  if (items > kMaxItems)
    state.notice = state.text("发送项目超过 10 万个。");
  else if (bytes > kMaxBytes)
    state.notice = state.text("发送总量超过 20 GiB。");
}

}  // namespace ui
