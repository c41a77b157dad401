#include "ui/shutdown/shutdown.h"

#include <QQuickWindow>

#include <set>
#include <unordered_set>

#include "ui/children/child_start.h"
#include "ui/children/children_shutdown.h"
#include "ui/children/identity_offline_report.h"
#include "ui/logs/lifecycle_log.h"
#include "ui/settings/window_geometry.h"
#include "ui/tasks/task_groups.h"
#include "ui/windows/windows.h"

namespace ui {
namespace {

constexpr std::string_view kReceiveRequestPrefix = "lan-recv:";

bool is_sender_kind(std::string_view kind) {
  return kind == "send" || kind == "host";
}

bool child_is_busy(const AppState& state, const std::string& key) {
  for (const auto& request : state.pending_requests)
    if (request.session_key == key) return true;
  if (key == "lan-recv" && lan_receiver_busy(state)) return true;
  if (auto it = state.sessions.find(key);
      it != state.sessions.end() && it->second.transfer_started())
    return true;
  if (is_sender_kind(process_kind(key)))
    for (const auto& task : state.send_tasks)
      if (task.group == key && !is_terminal_status(task.status)) return true;
  return false;
}

// The receive service cancels request by request; these are the ones it runs.
std::vector<std::string> receive_request_ids(const AppState& state) {
  std::set<std::string> ids;
  auto take = [&](const std::string& key) {
    if (key.starts_with(kReceiveRequestPrefix))
      ids.insert(key.substr(kReceiveRequestPrefix.size()));
  };
  for (const auto& [key, session] : state.sessions) take(key);
  for (const auto& request : state.pending_requests) take(request.session_key);
  return {ids.begin(), ids.end()};
}

std::string joined_process_keys(const ProcessMap& processes) {
  std::string keys;
  for (const auto& [key, process] : processes) {
    if (!keys.empty()) keys += ",";
    keys += key;
  }
  return keys;
}

void report_identity_offline(const AppState& state, const std::string& code,
                             const std::string& token, const std::string& rendezvous_url) {
  auto input = identity_offline_input(code, token, rendezvous_url);
  if (!input) return;
  auto executable = engine_program(state.engine_executable);
  if (!executable) return;
  start_identity_offline_report(*executable, *input);
}

}  // namespace

size_t active_application_task_count(const AppState& state) {
  return active_task_groups(state.send_tasks).size() +
         active_task_groups(state.receive_tasks).size() + state.pending_code_receives.size();
}

void show_quit_confirmation_window(AppWindow& main_window, AppState& state) {
  if (!state.quit_window) return;
  auto quit_window = state.quit_window->upgrade();
  if (!quit_window) return;
  quit_window->set_dark_mode(main_window.get_dark_mode());

  // Centred in physical pixels, from the main window's last place even while it is hidden.
  QQuickWindow* main = main_window.window();
  QQuickWindow* prompt = quit_window->window();
  double main_scale = main->devicePixelRatio();
  double prompt_scale = prompt->devicePixelRatio();
  int32_t main_x = physical_from_logical(main->x(), main_scale);
  int32_t main_y = physical_from_logical(main->y(), main_scale);
  int32_t main_width = physical_from_logical(main->width(), main_scale);
  int32_t main_height = physical_from_logical(main->height(), main_scale);
  int32_t prompt_width = physical_from_logical(prompt->width(), prompt_scale);
  int32_t prompt_height = physical_from_logical(prompt->height(), prompt_scale);
  int32_t x = main_x + (main_width - prompt_width) / 2;
  int32_t y = main_y + (main_height - prompt_height) / 2;
  prompt->setPosition(static_cast<int>(x / prompt_scale), static_cast<int>(y / prompt_scale));

  if (auto shown = quit_window->show(); !shown)
    ui_lifecycle_log("quit confirmation window show failed: " + shown.error().chain());
}

void begin_application_shutdown(AppState& state) {
  if (state.shutting_down) return;
  // From here on a later start is told to wait for this instance's end, not handed to it.
  if (state.activation_gate) state.activation_gate->close();
  ui_lifecycle_log("application shutdown requested; tracked_children=[" +
                   joined_process_keys(state.processes) + "]");

  ChildrenShutdownInputs inputs;
  for (const auto& [key, process] : state.processes)
    if (child_is_busy(state, key)) inputs.busy_keys.insert(key);
  inputs.receive_request_ids = receive_request_ids(state);

  for (const auto& key : inputs.busy_keys) {
    auto kind = process_kind(key);
    if (kind != "lan-recv" && kind != "send" && kind != "host" && kind != "recv") continue;
    state.cancel_requested.insert(key);
    if (auto group = task_group_for_process(state, key, is_sender_kind(kind)))
      set_task_group_status(state, *group, TaskStatus::Cancelling);
  }

  state.shutdown_deadline = begin_children_shutdown(state.processes, inputs, state.now());
  state.shutting_down = true;
  state.lan_discovery.stop_announcing();
}

bool advance_application_shutdown(AppState& state) {
  if (!state.shutting_down) return false;
  auto deadline = state.shutdown_deadline.value_or(state.now());
  if (!advance_children_shutdown(state.processes, deadline, state.now())) return false;

  state.closed_outputs.clear();
  state.shutting_down = false;
  state.shutdown_deadline.reset();
  state.receive_restart_after_stop = false;
  std::string code = state.setting("remoteReceiveCode");
  std::string token = state.setting("remoteReceiveToken");
  std::string rendezvous_url = state.setting("recvRendezvous");
  state.lan_discovery.stop_announcing();
  state.persist_settings();
  state.persist_history();
  report_identity_offline(state, code, token, rendezvous_url);
  return true;
}

}  // namespace ui
