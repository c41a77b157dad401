// The receive side of a publishing pass: the incoming-request window, the received text, the
// pending-request rows and the receive service flags.
#include <fmt/format.h>

#include <QQuickWindow>

#include <chrono>

#include "ui/children/managed_process.h"
#include "ui/desktop_services/system_notifications.h"
#include "ui/localisation/localisation.h"
#include "ui/logs/lifecycle_log.h"
#include "ui/publishing/publish_steps.h"
#include "ui/transfers/receive_recovery.h"
#include "ui/tray/main_window_visibility.h"
#include "ui/values/format.h"
#include "ui/values/qt_values.h"
#include "util/utf8.h"

namespace ui {
namespace {

// A request that stays undecided while its window cannot be shown is popped up again at most this
// often, so that a window system that keeps refusing does not get a beep every pass.
constexpr auto kReshowInterval = std::chrono::seconds(2);
// 20 × 1024³ bytes; here it only fills the last placeholder of the request summary.
constexpr uint64_t kTransferLimit = 21474836480ull;
// Counted in decoded characters, not bytes.
constexpr size_t kShownTextLimit = 6000;
// One literal, as the catalogs hold it.
// clang-format off
constexpr std::string_view kRequestSummary =
    "文本 {0} 字节  ·  图片 {1} 张  ·  文件夹 {2} 个  ·  文件 {3} 个  ·  共 {4}  ·  单次传输上限 {5}";
// clang-format on

const char* true_or_false(bool value) {
  return value ? "true" : "false";
}

// Centres the window on the main window, shows it in front with the focus and beeps.
void pop_up(AppWindow& main_window, IncomingRequestWindow& request_window, const std::string& key) {
  QQuickWindow* main = main_window.window();
  QQuickWindow* window = request_window.window();
  // Placed before it is shown. With the main window at x = 100 and 1000 wide, a request window 400
  // wide lands at 100 + 300 = 400. A request window larger than the main one sticks out equally on
  // both sides.
  window->setPosition(main->x() + (main->width() - window->width()) / 2,
                      main->y() + (main->height() - window->height()) / 2);
  bool shown = request_window.show().has_value();
  // Tried even if show() reported an error. Either one succeeding is enough for the beep, and both
  // results go into the log.
  bool native = bring_window_forward(request_window);
  ui_lifecycle_log(fmt::format(
      "incoming request dialog show attempted; framework_show={}; native_window_available={}; "
      "framework_visible={}; request_id={}",
      shown ? "ok" : "error", true_or_false(native), true_or_false(window->isVisible()), key));
  if (shown || native)
    play_attention_beep();
  else
    ui_lifecycle_log("incoming request dialog could not be shown or focused");
}

}  // namespace

// The values must stay in the order of placeholders {0} to {5}. Both the request window and the
// request rows take their summary from here, so the two agree.
std::string request_summary(const std::string& language, const PendingRequest& request) {
  return ui_format(language, kRequestSummary,
                   std::vector<std::string>{
                       std::to_string(request.text_bytes), std::to_string(request.pasted_images),
                       std::to_string(request.folders.size()), std::to_string(request.total_files),
                       format_bytes(request.total_bytes), format_bytes(kTransferLimit)});
}

void publish_request_window(AppWindow& window, AppState& state, const std::string& language) {
  if (!state.incoming_request_window) return;
  auto request_window = state.incoming_request_window->upgrade();
  if (!request_window) return;
  request_window->set_dark_mode(window.get_dark_mode());
  request_window->set_accent_color(window.get_accent_color());
  request_window->set_accent_color_dark(window.get_accent_color_dark());

  // The first undecided request takes the window and later ones wait. With A being refused and B
  // and C undecided, B is shown, then C once B is decided.
  const PendingRequest* request = nullptr;
  for (const auto& pending : state.pending_requests)
    if (pending.decision == PendingRequest::kUndecided) {
      request = &pending;
      break;
    }
  QQuickWindow* native = request_window->window();
  if (!request) {
    // Clearing the id makes the next request count as fresh, even one with the same key as the
    // last.
    request_window->set_request_id({});
    request_window->set_peer_name({});
    request_window->set_summary({});
    if (native->isVisible()) native->hide();
    return;
  }
  const QString key = qt(request->session_key);
  // Has to be compared before set_request_id below overwrites the old id; afterwards no request
  // would look new.
  bool fresh = key != request_window->get_request_id();
  bool due = !state.request_window_shown_at ||
             state.now() - *state.request_window_shown_at >= kReshowInterval;
  request_window->set_request_id(key);
  request_window->set_peer_name(qt(shown_label(language, request->peer)));
  request_window->set_summary(qt(request_summary(language, *request)));
  // A new request pops up at once. One whose window was closed half a second after its pop-up
  // waits until two seconds have passed since that pop-up. While the window is visible with the
  // same request, only its texts are refreshed, without a beep.
  if (fresh || (!native->isVisible() && due)) {
    // Stamped before the attempt, so a failed one also starts the waiting time.
    state.request_window_shown_at = state.now();
    pop_up(window, *request_window, request->session_key);
  }
}

void publish_received_text(AppWindow& window, AppState& state, const std::string&) {
  const std::string& text = state.last_received_text;
  // Steps by the length of each decoded character, so the cut does not fall inside one: 6000
  // characters of three bytes each end at byte 18000. A shorter text is kept whole.
  size_t end = 0;
  for (size_t count = 0; end < text.size() && count < kShownTextLimit; ++count)
    end += utf8::decode_at(text, end).second;
  window.set_recv_text(qt(utf8::to_valid(std::string_view(text).substr(0, end))));
}

// Code receives come first, then the requests not yet accepted, in one list rebuilt at every call.
void publish_request_rows(AppWindow&, AppState& state, const std::string& language) {
  std::vector<IncomingRequestRow> rows;
  const QString cancel = qt(ui_text(language, "取消"));
  for (const auto& [key, waiting] : state.pending_code_receives) {
    IncomingRequestRow row;
    row.id = qt(key);
    auto session = state.sessions.find(key);
    // The session may be missing or have no code yet; a general label then takes the place of the
    // code.
    row.peer_name = qt(
        session != state.sessions.end() && !session->second.code.empty()
            ? ui_format(language, "使用配对码 {0}", std::vector<std::string>{session->second.code})
            : ui_text(language, "配对码接收"));
    // The map's value is itself the source text of the status, translated here.
    row.status_text = qt(ui_text(language, waiting));
    row.action_label = cancel;
    rows.push_back(std::move(row));
  }
  for (const auto& request : state.pending_requests) {
    // The footer leaves accepted requests out of its waiting number in the same way.
    if (request.decision == PendingRequest::kAccepted) continue;
    bool undecided = request.decision == PendingRequest::kUndecided;
    IncomingRequestRow row;
    row.id = qt(request.session_key);
    row.peer_name = qt(shown_label(language, request.peer));
    // The label depends on the kind of process behind the session: "recv" offers cancelling, any
    // other kind offers refusing.
    row.action_label =
        process_kind(request.session_key) == "recv" ? cancel : qt(ui_text(language, "拒绝"));
    row.status_text = qt(ui_text(language, undecided ? "等待你确认" : "正在拒绝请求…"));
    row.approvable = true;
    // Accepted requests were skipped above, so whatever is not undecided here is being refused.
    // Such a row stays listed with this flag set and the matching status.
    row.pending_action = !undecided;
    row.summary = qt(request_summary(language, request));
    rows.push_back(std::move(row));
  }
  update_model(*state.models.incoming_requests, rows);
}

void publish_receive_service(AppWindow& window, AppState& state, const std::string& language) {
  // Running means that the process table holds an entry under this key. The remote flag is
  // separate and does not depend on it.
  window.set_recv_service_running(state.processes.contains("lan-recv"));
  window.set_recv_service_note(qt(receive_service_down_note(state, language)));
  window.set_remote_receive_ready(state.remote_online);
}

}  // namespace ui
