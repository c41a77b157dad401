/*
 * Starts engine children, registers them in state.processes under their key, and stops them again.
 * A launch gathers the program, environment and event queue first and registers the child only
 * once it runs; each failure on the way puts its reason in the notice and returns false. Stopping
 * leaves the entry in the map, so a key found there may belong to a child that is already ending.
 */
#include "ui/transfers/launch.h"

#include <fmt/format.h>

#include <chrono>

#include "ui/children/own_program.h"
#include "ui/logs/lifecycle_log.h"
#include "ui/transfers/rooms.h"

namespace ui {
namespace {

constexpr auto kInstallLookInterval = std::chrono::seconds(5);

}  // namespace

Environment child_environment(const AppState& state, std::string_view kind) {
  ChildSettings settings{state.setting("deviceName"), state.setting("language"),
                         state.setting("announcementStartupDelaySeconds"), "", ""};
  // The identity token and the endpoint secret go to the receive service alone, and only through
  // its own environment block: never an argument, never the desktop's environment.
  if (kind == "lan-recv") {
    settings.identity_token = state.setting("remoteReceiveToken");
    settings.endpoint_secret = state.setting("remoteReceiveSecret");
  }
  return engine_child_environment(kind, state.transfer_logs_enabled->load(), state.data_dir,
                                  settings);
}

bool launch_core(AppState& state, const std::string& key, std::vector<std::string> args,
                 const std::string& label) {
  const std::string kind(process_kind(key));
  // The job ends the children when the desktop's handle to it closes, even after a crash. Without
  // it a child could outlive the desktop, so none is started.
  if (!state.kill_on_close_job) {
    ui_lifecycle_log("refusing to start child process without a kill-on-close job; key=" + key +
                     "; kind=" + kind);
    state.notice = "无法安全启动传输进程，请重新启动 RarorUvud 后重试。";
    return false;
  }
  ChildStartInputs inputs;
  inputs.transfer_logs = state.transfer_logs_enabled->load();
  inputs.transfer_log_switch = state.transfer_logs_enabled;
  auto executable = engine_program(state.engine_executable);
  if (!executable) {
    state.notice =
        Wording::sentence("无法定位传输程序：{}", {Wording::verbatim(executable.error().report())});
    return false;
  }
  inputs.executable = *executable;
  inputs.data_dir = state.data_dir;
  // Built anew for each launch: a setting changed later reaches only the next child, not one
  // already running.
  inputs.environment = child_environment(state, kind);
  inputs.events = state.events;
  inputs.readers = state.workers;
  auto started = start_engine_child(inputs, key, std::move(args));
  if (!started) {
    state.notice =
        Wording::sentence("启动传输引擎失败：{}", {Wording::verbatim(started.error().report())});
    return false;
  }
  // Replaces an entry still held under the same key, so callers must not launch over a child they
  // still need.
  state.processes.insert_or_assign(key, std::move(started->process));
  tell_of_newer_install(state);
  // Cleared first so that a child without a log file does not leave the previous child's path on
  // show.
  state.last_log_path.reset();
  if (started->log_file) state.last_log_path = started->log_file->string();
  state.append_log(fmt::format("--- {}：已启动 ---", label));
  if (started->log_file) state.append_log(fmt::format("日志文件：{}", started->log_file->string()));
  state.persist_settings();
  return true;
}

void tell_of_newer_install(AppState& state) {
  // A configured engine is not the desktop's own program.
  if (state.newer_install_told || !state.engine_executable.empty()) return;
  if (state.now() < state.install_look_due) return;
  // Moved on before the look, so looks that find nothing are spaced out too: one at 100 s makes a
  // call at 103 s return at once.
  state.install_look_due = state.now() + kInstallLookInterval;
  const auto& own = own_program();
  if (!own || !own->replaced_on_disk()) return;
  // A notice the user has not yet closed is not covered up; the next look tells.
  if (!state.notice.empty()) return;
  ui_lifecycle_log("a newer program is installed at " + own->path().string() +
                   "; children keep running this build until a restart");
  state.notice = "已安装新版本的 RarorUvud。重新启动 RarorUvud 后即可使用新版本。";
  // Set only when the notice was really placed; a look that gave way to another notice leaves it
  // unset and is repeated.
  state.newer_install_told = true;
}

void stop_process(AppState& state, std::string_view key) {
  const std::string name(key);
  auto process = state.processes.find(name);
  if (process_kind(key) == "host") {
    remove_host_pairing_card(state, name);
    auto session = state.sessions.find(name);
    // Before the plan is sent the room can still be closed in an orderly way, so the function
    // returns without the kill below. A host that already has its plan falls through and is killed
    // like any other child.
    if (session != state.sessions.end() && !session->second.plan_sent) {
      session->second.closing = true;
      if (process != state.processes.end() && process->second.stdin) {
        write_child_input(process->second, "QUIT\n");
        // Closing the pipe after "QUIT" also gives the child an end of input, and no later answer
        // can be written to it.
        process->second.stdin.reset();
      }
      state.status_text = "正在关闭发送配对";
      return;
    }
  }
  if (process != state.processes.end()) process->second.child.kill();
  if (key == "lan-recv") {
    // Withdrawn even if no process is registered, so a leftover ticket does not stay announced.
    state.lan_discovery.clear_ticket();
    // Its end is the desktop's doing: it comes back only through a planned restart.
    if (process != state.processes.end()) state.receive_recovery.stop_planned = true;
  }
}

}  // namespace ui
