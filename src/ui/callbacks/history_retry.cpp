#include "ui/callbacks/history_retry.h"

#include <QString>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "ui/composer/clipboard_images.h"
#include "ui/composer/send_list.h"
#include "ui/history/history_details.h"
#include "ui/staging_send/staging_send.h"
#include "ui/transfers/rooms.h"
#include "ui/transfers/send_starter.h"
#include "ui/transfers/window_control.h"
#include "ui/values/content_kind.h"
#include "ui/windows/windows.h"
#include "util/encoding.h"

namespace ui {

namespace fs = std::filesystem;

void retry_history_record(AppState& state, AppWindow& window, const std::string& id) {
  auto found = std::find_if(state.history.begin(), state.history.end(),
                            [&](const TransferRecord& r) { return r.id == id; });
  if (found == state.history.end()) return;
  const TransferRecord record = *found;
  if (record.direction != TransferDirection::Sent) return;
  if (record.kind == "staging") {
    if (!staging_history_can_retry(record, state.now_ms())) return;
  } else if (record.success || record.declined) {
    return;
  }
  state.notice.clear();
  if (!util::trim(window.get_send_text().toStdString()).empty() || !state.attachments.empty()) {
    state.notice = "请先发送或清空当前内容后再重试。";
    return;
  }
  std::string text;
  std::vector<std::pair<std::string, ContentKind>> paths;
  for (const auto& item : history_item_details(record)) {
    ContentKind kind = ContentKind::from_wire(item.kind);
    if (kind == ContentKind::Text) {
      text += (text.empty() ? "" : "\n\n") + item.text;
      continue;
    }
    std::error_code error;
    if (item.path.empty() || !fs::exists(fs::symlink_status(item.path, error))) {
      state.notice =
          Wording::sentence("历史文件 {0} 不存在，无法重试。", {Wording::verbatim(item.name)});
      return;
    }
    paths.emplace_back(item.path, kind);
  }
  if (paths.empty() && util::trim(text).empty()) {
    state.notice = "历史记录中没有可重试的内容。";
    return;
  }

  state.attachments.clear();
  schedule_folder_filter_preview(state);
  std::vector<FolderScanRequest> scans;
  for (const auto& [path, kind] : paths) {
    std::optional<QImage> icon;
    if (kind == ContentKind::Image) icon = load_image_preview(path);
    if (auto scan = add_attachment(state, path, kind, false, icon)) scans.push_back(*scan);
  }
  if (!scans.empty()) spawn_folder_scans(*state.workers, state.events, std::move(scans));
  state.current_page = "send";
  window.set_send_text(QString::fromStdString(text));

  auto send = [&] {
    state.notice.clear();
    if (start_send(state, window.get_send_text().toStdString())) {
      window.set_send_text("");
      show_transfer_task_window(window, state);
    } else {
      show_toast(state, "发送内容已恢复，请选择设备后重试。");
    }
  };
  auto restored_only = [&] { show_toast(state, "发送内容已恢复，请选择设备后重试。"); };

  if (!history_pairing_code(record.target).empty()) {
    state.selected_device.clear();
    window.set_device_group("pairing");
    create_random_send_room(state, 1);
    return;
  }
  const FavoriteDevice* favorite = nullptr;
  for (const auto& [endpoint, device] : state.favorites)
    if (device.alias == record.target ||
        (!record.peer_endpoint_id.empty() && device.code == record.peer_endpoint_id)) {
      favorite = &device;
      break;
    }
  if (favorite) {
    if (record.kind == "staging") {
      if (!state.staging_capabilities.enabled) {
        state.notice = "服务器暂存功能当前不可用，请稍后重试。";
        return;
      }
      state.selected_device = "favorite:" + favorite->endpoint_id;
      if (start_staging_send(state, window.get_send_text().toStdString())) {
        window.set_send_text("");
        show_transfer_task_window(window, state);
      }
      return;
    }
    state.selected_device = "favorite:" + favorite->endpoint_id;
    if (favorite->ticket && !favorite->needs_repair)
      send();
    else
      restored_only();
    return;
  }
  if (record.kind == "staging") {
    state.notice = "原常用设备已不存在，请重新选择设备后发送。";
    return;
  }
  // A LAN device is known only by the name it announces, which any host can claim: the content
  // is restored and the user picks the device.
  state.selected_device.clear();
  restored_only();
}

}  // namespace ui
