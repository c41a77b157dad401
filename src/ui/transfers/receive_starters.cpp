/*
 * Launches the two kinds of receiving child and passes folder changes on to those running. Both
 * starters check their conditions first, then store a session under the child's key, launch, and
 * remove the session again if the launch fails. A typed code gets a fresh "recv:" key for each
 * attempt, while the service has the one fixed key "lan-recv", which keeps it to a single
 * instance.
 */
#include "ui/transfers/receive_starters.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "ui/devices/codes.h"
#include "ui/logs/lifecycle_log.h"
#include "ui/state/settings_from_ui.h"
#include "ui/tasks/task_groups.h"
#include "ui/transfers/command_lines.h"
#include "ui/transfers/launch.h"
#include "ui/transfers/rooms.h"
#include "ui/values/clock_ids.h"
#include "util/encoding.h"

namespace ui {
namespace {

bool receive_folder_set(const AppState& state) {
  return !util::trim(state.setting("recvOut")).empty();
}

}  // namespace

bool start_receive(AppState& state, const std::string& typed) {
  if (state.setting("connectionMode") == "lan") {
    state.notice = "仅局域网模式不能使用远程配对码接收。";
    return false;
  }
  // The length is checked on the normalized code, which is also the form compared and launched,
  // not on what was typed.
  const std::string code = normalize_pairing_code(typed);
  if (code.size() < 6 || code.size() > 8) {
    state.notice = "请输入 6–8 位大写英文字母 A–Z 或数字 0–9 配对码。";
    return false;
  }
  // This device's own identity code and those of favourites name devices rather than rooms, so
  // they are turned away here.
  bool identity_code = code == state.setting("remoteReceiveCode");
  for (const auto& [id, favorite] : state.favorites) identity_code |= favorite.code == code;
  if (identity_code) {
    state.notice = "这是远端身份码，请在发送页通过添加远程设备加入常用列表。";
    return false;
  }
  if (!receive_folder_set(state)) {
    state.notice = "接收目录不能为空。";
    return false;
  }
  const std::string key = "recv:" + new_id();
  state.sessions[key] = pairing_code_session(key, code);
  Arguments args = claim_receive_args(state, code);
  state.current_page = "receive";
  state.status_text = Wording::sentence("正在验证配对码 {}…", {code});
  update_transfer_activity_status(state, key);
  if (!launch_core(state, key, std::move(args), fmt::format("使用配对码 {} 接收", code))) {
    state.sessions.erase(key);
    return false;
  }
  // Set only after the launch succeeded, so a failed one leaves no pending receive behind.
  state.pending_code_receives[key] = "正在验证配对码…";
  return true;
}

void start_lan_receive_service(AppState& state, AppWindow* main_window) {
  if (state.processes.contains("lan-recv")) return;
  state.remote_online = false;
  state.receive_service_stopped = false;
  // Comes before the folder check, so a receive folder just entered on the Settings page already
  // counts.
  if (main_window) persist_settings_from_ui(state, *main_window);
  if (!receive_folder_set(state)) {
    state.notice = "接收目录不能为空。";
    return;
  }
  TransferSession session;
  session.group = "lan-recv";
  session.partner = "局域网设备";
  session.ready = true;
  state.sessions["lan-recv"] = std::move(session);
  Arguments args = receive_service_args(state);
  state.lan_discovery.clear_ticket();
  state.status_text = "正在获取身份码并启动接收服务，请稍候。";
  if (!launch_core(state, "lan-recv", std::move(args), "局域网接收服务")) {
    state.sessions.erase("lan-recv");
    state.receive_service_stopped = true;
    state.status_text = "身份码服务启动失败：无法启动接收服务进程。";
    return;
  }
  // receive_service_exited measures the run from this moment. Clearing stop_planned keeps a stop
  // meant for an earlier run from excusing the end of this one.
  state.receive_recovery.started_at = state.now();
  state.receive_recovery.stop_planned = false;
}

void update_running_receive_directories(AppState& state, const std::string& folder) {
  const std::string line = set_out_command(folder);
  for (auto& [key, process] : state.processes) {
    auto kind = process_kind(key);
    // Children whose input is closed are skipped, and a failed write is only logged, so the
    // remaining children still get the new folder.
    if ((kind != "lan-recv" && kind != "recv") || !process.stdin) continue;
    if (!write_child_input(process, line))
      ui_lifecycle_log(fmt::format("could not update receive directory for process {}: {}", key,
                                   std::strerror(errno)));
  }
}

}  // namespace ui
