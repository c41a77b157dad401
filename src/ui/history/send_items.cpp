// The items of a send as the history keeps them.
#include <filesystem>
#include <system_error>

#include "core/memory_payload.h"
#include "ui/history/history_assets.h"
#include "ui/history/recorders.h"
#include "util/utf8.h"

namespace ui {

std::string attachment_history_name(const Attachment& item) {
  if (item.kind == ContentKind::Text) return "文本消息";
  if (item.kind == ContentKind::Image) return "剪贴板图片";
  return utf8::to_valid(std::filesystem::path(item.path).filename().string());
}

// Gives one detail for each item, in the same order. A text fills only the text field, the other
// kinds only the path.
std::vector<HistoryItemRecord> send_history_item_details(const std::vector<Attachment>& items,
                                                         const std::filesystem::path& data_dir,
                                                         uint64_t time_ms) {
  std::vector<HistoryItemRecord> details;
  for (const Attachment& item : items) {
    HistoryItemRecord detail;
    detail.name = attachment_history_name(item);
    if (item.kind == ContentKind::Text) {
      detail.kind = "text";
      if (item.payload) {
        // Without a payload the text is read from the item's path; if that gives nothing either,
        // the item is still listed, with an empty text.
        detail.text.assign(item.payload->begin(), item.payload->end());
      } else if (auto text = memory_payload::read_text(item.path)) {
        detail.text = *text;
      }
    } else if (item.kind == ContentKind::Image) {
      detail.kind = "clipboard-image";
      // An image that already has its own file is not copied, so its entry depends on that file
      // staying in place.
      detail.path =
          item.in_memory ? persist_history_image(data_dir, item.path, time_ms) : item.path;
    } else {
      std::error_code error;
      // The overload with an error code does not throw; a path that is gone is recorded as "file".
      detail.kind = std::filesystem::is_directory(item.path, error) ? "folder" : "file";
      detail.path = item.path;
    }
    details.push_back(std::move(detail));
  }
  return details;
}

}  // namespace ui
