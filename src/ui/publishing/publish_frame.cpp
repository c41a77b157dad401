// The values of a publishing pass that belong to no page: badges, task counts, the secondary
// windows' palette, the request footer, the status line, the notice and the toast.
#include <set>

#include "ui/localisation/localisation.h"
#include "ui/publishing/publish_steps.h"
#include "ui/shutdown/shutdown.h"
#include "ui/tasks/task_groups.h"
#include "ui/values/qt_values.h"

namespace ui {
namespace {

// A request, or a code receive, counts under the group of its session: once with its task.
std::string group_of(const AppState& state, const std::string& key) {
  // A key with no session entry stands for itself, so a request still counts once, as its own
  // group.
  auto it = state.sessions.find(key);
  return it != state.sessions.end() ? it->second.group : key;
}

// Works for window types that have these four setters. The values are read back from the main
// window, so it must carry the current palette before this runs.
template <class Window>
void copy_palette(AppWindow& main_window, Window& window) {
  window.set_dark_mode(main_window.get_dark_mode());
  window.set_accent_color(main_window.get_accent_color());
  window.set_accent_color_dark(main_window.get_accent_color_dark());
  window.set_accent_color_tint(main_window.get_accent_color_tint());
}

}  // namespace

// Counts groups, not tasks: several active tasks of one group raise the badge by one.
void publish_badges(AppWindow& window, AppState& state, const std::string&) {
  window.set_active_send_count(clamped_count(active_task_groups(state.send_tasks).size()));
  auto receiving = active_task_groups(state.receive_tasks);
  // Inserting a group that an active receive task already put in changes nothing. With one active
  // group g, a request whose session belongs to g and a code receive without a session, the badge
  // shows 2. Every pending request is inserted here, whatever its decision.
  for (const auto& request : state.pending_requests)
    receiving.insert(group_of(state, request.session_key));
  for (const auto& [key, status] : state.pending_code_receives)
    receiving.insert(group_of(state, key));
  window.set_active_receive_count(clamped_count(receiving.size()));
}

// The three values are published together, and publish_secondary_windows later reads the first two
// back from the window.
void publish_task_counts(AppWindow& window, AppState& state, const std::string&) {
  window.set_transfer_task_count(clamped_count(active_application_task_count(state)));
  bool failed = false;
  // Once a failed task is found on either side the flag stays true for the rest of the loops.
  for (const auto* tasks : {&state.send_tasks, &state.receive_tasks})
    for (const auto& task : *tasks) failed = failed || task.status == TaskStatus::Failed;
  window.set_has_failed_tasks(failed);
  // Tests the lists themselves, so finished and failed tasks count as well, and a code receive
  // counts before any task exists for it.
  window.set_has_tasks(!state.send_tasks.empty() || !state.receive_tasks.empty() ||
                       !state.pending_code_receives.empty());
}

// Takes the count and the failure flag from the main window, not from the state, so
// publish_task_counts has to run earlier in the pass for the task window to show this pass's
// values.
void publish_secondary_windows(AppWindow& window, AppState& state, const std::string&) {
  // Both the holder and the window behind it may be gone; either way the window is passed over.
  if (state.task_window)
    if (auto tasks = state.task_window->upgrade()) {
      tasks->set_active_task_count(window.get_transfer_task_count());
      tasks->set_has_failed_tasks(window.get_has_failed_tasks());
      copy_palette(window, *tasks);
      // Visibility goes the other way, from the task window to the main window, so a closed task
      // window is noticed at the next pass.
      window.set_task_window_visible(tasks->window()->isVisible());
    }
  if (state.quit_window)
    if (auto quit = state.quit_window->upgrade()) copy_palette(window, *quit);
}

// Unlike the receive badge, this leaves accepted requests out of the waiting number. One code
// receive, two undecided requests and one accepted request give 3 waiting; transfers are counted
// by group.
void publish_request_footer(AppWindow& window, AppState& state, const std::string& language) {
  size_t waiting = state.pending_code_receives.size();
  for (const auto& request : state.pending_requests)
    if (request.decision != PendingRequest::kAccepted) ++waiting;
  size_t receiving = active_task_groups(state.receive_tasks).size();
  window.set_footer_request_summary(
      qt(ui_format(language, "共 {0} 个待确认任务 · {1} 个传输正在进行中",
                   std::vector<std::string>{std::to_string(waiting), std::to_string(receiving)})));
}

void publish_status_line(AppWindow& window, AppState& state, const std::string& language) {
  // Failures are told in the notice, the history and the log; the status line only says ready.
  const std::string source = state.status_text.source_text();
  // The search runs on the untranslated source text, so these words match whatever language is
  // shown. One match is enough to replace the whole status with the translation of "就绪".
  for (const char* pointer : {"失败", "查看日志", "查看历史", "异常停止"})
    if (source.find(pointer) != std::string::npos) {
      window.set_last_status(qt(ui_text(language, "就绪")));
      return;
    }
  window.set_last_status(qt(state.status_text.in(language)));
}

// Both messages are rendered for the given language at each call, so one raised before a language
// change follows the new language.
void publish_notice_and_toast(AppWindow& window, AppState& state, const std::string& language) {
  window.set_error_message(qt(state.notice.in(language)));
  window.set_toast_text(qt(state.toast.in(language)));
}

}  // namespace ui
