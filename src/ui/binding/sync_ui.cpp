#include "ui/binding/sync_ui.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

#include "service/route.h"
#include "ui/binding/format.h"
#include "ui/composer/send_list.h"
#include "ui/process/task_groups.h"
#include "ui/shell/shutdown.h"
#include "ui/windows.h"

namespace ui {
namespace {

int capped(size_t count) {
  return static_cast<int>(std::min<size_t>(count, INT_MAX));
}

uint64_t saturating_add(uint64_t a, uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// The send page counts a scanned folder by what its filter keeps.
uint64_t shown_attachment_size(const Attachment& item) {
  return item.stats && !item.size && !item.payload ? item.stats->bytes : attachment_size(item);
}

QString qt(const std::string& text) {
  return QString::fromStdString(text);
}

// The status line hides texts that only point elsewhere for details.
std::string shown_status(const AppState& state) {
  for (const char* hidden : {"失败", "查看日志", "查看历史", "异常停止"})
    if (state.status_text.find(hidden) != std::string::npos) return state.text("就绪");
  return state.text(state.status_text);
}

size_t active_receive_count(const AppState& state) {
  auto keys = active_task_groups(state.receive_tasks);
  auto add = [&](const std::string& key) {
    auto it = state.sessions.find(key);
    keys.insert(it != state.sessions.end() ? it->second.group : key);
  };
  for (const auto& request : state.pending_requests) add(request.session_key);
  for (const auto& [key, code] : state.pending_code_receives) add(key);
  return keys.size();
}

template <class Window>
void copy_accent(AppWindow& main_window, Window& window, bool with_tint) {
  window.set_accent_color(main_window.get_accent_color());
  window.set_accent_color_dark(main_window.get_accent_color_dark());
  if constexpr (requires { window.set_accent_color_tint(QColor()); })
    if (with_tint) window.set_accent_color_tint(main_window.get_accent_color_tint());
  window.set_dark_mode(main_window.get_dark_mode());
}

}  // namespace

void sync_ui(AppWindow& main_window, AppState& state) {
  main_window.set_current_page(qt(state.current_page));
  main_window.set_toast_text(qt(state.toast));
  main_window.set_error_message(qt(state.notice));
  main_window.set_last_status(qt(shown_status(state)));
  main_window.set_server_unavailable(service::default_service_is_unavailable());
  main_window.set_server_backup_active(service::default_service_using_backup());
  main_window.set_discovering_devices(state.lan_refresh_running);
  main_window.set_remote_receive_ready(state.remote_online);
  main_window.set_show_history_delete_dialog(state.pending_history_delete.has_value());

  size_t active_sends = active_task_groups(state.send_tasks).size();
  size_t active_receives = active_receive_count(state);
  size_t tasks = active_application_task_count(state);
  main_window.set_active_send_count(capped(active_sends));
  main_window.set_active_receive_count(capped(active_receives));
  main_window.set_transfer_task_count(capped(tasks));

  uint64_t send_bytes = 0;
  for (const auto& item : state.attachments)
    send_bytes = saturating_add(send_bytes, shown_attachment_size(item));
  main_window.set_footer_send_summary(qt(state.format(
      "共 {0} 项 · 约 {1}", {std::to_string(state.attachments.size()), format_bytes(send_bytes)})));
  size_t waiting = state.pending_code_receives.size();
  for (const auto& request : state.pending_requests)
    if (request.decision != PendingRequest::kAccepted) ++waiting;
  main_window.set_footer_request_summary(qt(state.format(
      "共 {0} 个待确认任务 · {1} 个传输正在进行中",
      {std::to_string(waiting), std::to_string(active_task_groups(state.receive_tasks).size())})));
  size_t sent = 0, received = 0;
  for (const auto& record : state.history) {
    if (record.direction == "sent") ++sent;
    if (record.direction == "received") ++received;
  }
  main_window.set_footer_history_summary(qt(state.format(
      "共 {0} 条历史记录，发送 {1} 条，接收 {2} 条",
      {std::to_string(state.history.size()), std::to_string(sent), std::to_string(received)})));

  main_window.set_relay_traffic_current(qt(format_bytes(relay_traffic_total(state))));
  main_window.set_relay_traffic_month(qt(format_bytes(state.relay_usage_month_bytes)));

  if (state.task_window)
    if (auto window = state.task_window->upgrade()) {
      copy_accent(main_window, *window, true);
      window->set_active_task_count(capped(tasks));
    }
  if (state.quit_window)
    if (auto window = state.quit_window->upgrade()) copy_accent(main_window, *window, true);
  if (state.incoming_request_window)
    if (auto window = state.incoming_request_window->upgrade())
      copy_accent(main_window, *window, false);
}

uint64_t relay_traffic_total(const AppState& state) {
  uint64_t relayed = 0;
  for (const auto& [key, bytes] : state.relay_bytes_by_process)
    relayed = saturating_add(relayed, bytes);
  return relayed;
}

void refresh(const WeakWindow<AppWindow>& main_window, const SharedState& state) {
  auto window = main_window.upgrade();
  if (!window || !state || state->borrowed()) return;
  auto borrowed = state->borrow();
  sync_ui(*window, *borrowed);
}

}  // namespace ui
