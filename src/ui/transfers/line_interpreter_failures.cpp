// Cancellations, declines and failures that end a transfer, and the advice shown for well-known
// engine errors.
#include <algorithm>
#include <vector>

#include "ui/history/recorders.h"
#include "ui/localisation/localisation.h"
#include "ui/tasks/failure_kinds.h"
#include "ui/tasks/task_groups.h"
#include "ui/transfers/cancellation.h"
#include "ui/transfers/completion.h"
#include "ui/transfers/line_interpreter.h"
#include "ui/transfers/line_interpreter_forms.h"
#include "util/encoding.h"

namespace ui {

std::optional<std::string> transfer_error_hint(std::string_view text) {
  std::string_view advice = failure_advice_text(classify_failure(text).advice);
  if (advice.empty()) return std::nullopt;
  return std::string(advice);
}

namespace line_forms {
namespace {

void clear_current_item(Line& line) {
  if (TransferSession* session = line.session()) session->progress_task_id.reset();
}

void end_receive(Line& line, bool cancelled) {
  append_receive_history(line.state, line.key, false, cancelled);
  schedule_task_archive(line.state, line.group());
}

bool receive_cancelled(Line& line) {
  if (!line.receiver || line.t != "TRANSFER_CANCELLED") return false;
  AppState& state = line.state;
  state.cancel_requested.insert(line.key);
  set_task_group_status(state, line.group(), "已取消");
  clear_current_item(line);
  end_receive(line, true);
  state.status_text = "接收已取消";
  show_toast(state, "接收已取消");
  return true;
}

bool receiver_declined(Line& line) {
  if (!line.sender || !line.engine_message ||
      !contains(line.lowered, "receiver declined the transfer"))
    return false;
  AppState& state = line.state;
  std::string group = line.group();
  state.receiver_declined.insert(line.key);
  set_task_group_status(state, group, "接收方拒绝");
  state.status_text = "接收方拒绝接收";
  state.append_log("发送任务 " + group + " 被接收方拒绝");
  return true;
}

bool cancelled_by_receiver(Line& line) {
  if (!line.sender) return false;
  bool phrase = line.engine_message && (contains(line.lowered, "receiver-cancelled") ||
                                        contains(line.lowered, "receiver cancelled transfer"));
  if (!phrase && line.t != "TRANSFER_CANCELLED_BY_RECEIVER") return false;
  AppState& state = line.state;
  state.peer_cancelled.insert(line.key);
  state.cancel_requested.insert(line.key);
  schedule_cancelled_transfer_fallback(state, line.key);
  set_task_group_status(state, line.group(), "正在取消…");
  state.status_text = "接收方已取消接收，正在结束发送…";
  return true;
}

bool cancelled_by_sender(Line& line) {
  if (!line.receiver) return false;
  bool phrase = line.engine_message && (contains(line.lowered, "transfer cancelled by sender") ||
                                        contains(line.lowered, "sender-cancelled"));
  if (!phrase && line.t != "TRANSFER_CANCELLED_BY_SENDER") return false;
  AppState& state = line.state;
  state.peer_cancelled.insert(line.key);
  if (line.kind == "recv") {
    state.cancel_requested.insert(line.key);
    schedule_cancelled_transfer_fallback(state, line.key);
  }
  set_task_group_status(state, line.group(), "已取消");
  append_receive_history(state, line.key, false, true);
  clear_current_item(line);
  schedule_task_archive(state, line.group());
  state.status_text = "发送方已取消发送";
  show_toast(state, "发送方已取消发送");
  return true;
}

// The two engine phrases that name a file of the send right after them.
constexpr std::string_view kItemMarkers[] = {"input file unavailable: ",
                                             "source file changed while sending: "};

// The item the engine could not read: the text after the marker, up to its reason.
std::optional<std::string> unreadable_item(std::string_view t) {
  for (std::string_view marker : kItemMarkers) {
    size_t at = t.find(marker);
    if (at == std::string_view::npos) continue;
    std::string_view item = t.substr(at + marker.size());
    item = item.substr(0, item.find(": "));
    return std::string(util::trim(item));
  }
  return std::nullopt;
}

// The engine's own words for a failure line: what follows "ERROR:" or "batch failed: ".
std::string line_reason(std::string_view t) {
  constexpr std::string_view kBatchFailed = "batch failed: ";
  if (starts_with(t, "ERROR:")) return std::string(util::trim(t.substr(6)));
  size_t at = t.find(kBatchFailed);
  if (at == std::string_view::npos) return "";
  return std::string(util::trim(t.substr(at + kBatchFailed.size())));
}

// A failure is told with the engine's reason: the error the session kept, else this line's.
std::string engine_reason(Line& line) {
  TransferSession* session = line.session();
  if (session && !session->last_error.empty()) return session->last_error;
  std::string reason = line_reason(line.t);
  if (session) session->last_error = reason;
  return reason;
}

void send_failure(Line& line) {
  AppState& state = line.state;
  if (state.cancel_requested.contains(line.key)) return;
  std::string group = line.group();
  const TransferSession* session = line.session();
  bool host = line.kind == "host";
  bool nothing_sent =
      host && session && !session->progress_task_id && session->completed_paths.empty();
  auto hint = transfer_error_hint(line.t);
  std::string message;
  if (host && (contains(line.t, "already exists") || contains(line.t, "already claimed"))) {
    message = "临时配对码已被占用，请换一个临时配对码。";
    nothing_sent = true;
  } else if (hint) {
    message = *hint;
  } else if (nothing_sent) {
    std::string reason = engine_reason(line);
    message = reason.empty() ? "创建发送配对失败，未给出原因。"
                             : format_translation("创建发送配对失败：{0}", std::vector{reason});
  } else if (std::string reason = engine_reason(line); !reason.empty()) {
    message = std::move(reason);
  } else {
    message = "发送失败：传输进程意外结束，未给出原因。";
  }
  set_task_group_failure(state, group, message);
  if (!nothing_sent && !hint) {
    state.status_text = "文件传输未完成，原因见任务卡片和历史记录。";
  } else {
    if (TransferSession* own = line.session()) own->last_error = message;
    state.notice = message;
    state.status_text = message;
  }
  if (const TransferSession* own = line.session(); own && own->plan_sent)
    finish_send_session(state, line.key, false);
  if (auto item = unreadable_item(line.t)) {
    std::string text = format_translation(
        "所选内容 {0} "
        "无法读取或在发送期间发生变化。可能被其他程序占用或没有读取权限；请关闭占用该内容的程序或检"
        "查权限后重试。",
        std::vector<std::string>{*item});
    state.notice = text;
    state.status_text = text;
    show_toast(state, std::move(text));
  }
  if (host && contains(line.t, "bad_code"))
    state.notice =
        "配对服务返回 HTTP 400 bad_code。配对码必须为 6–8 位大写英文字母 A–Z 或数字 "
        "0–9，请检查配对码并确认服务端已部署最新规则。";
}

void receive_failure(Line& line) {
  AppState& state = line.state;
  bool claim = state.pending_code_receives.erase(line.key) > 0;
  auto hint = transfer_error_hint(line.t);
  std::string message;
  if (claim) {
    if (hint)
      message = *hint;
    else if (contains(line.t, "already claimed"))
      message = "此配对码已被其他接收端使用，本次接收已取消。";
    else if (contains(line.t, "expected 6–8 characters"))
      message = "配对码格式错误，本次接收已取消。";
    else
      message = "配对码验证失败，本次接收已取消，请检查配对码或网络。";
    state.status_text = message;
    show_toast(state, message);
  } else if (hint) {
    message = *hint;
  } else if (std::string reason = engine_reason(line); !reason.empty()) {
    message = std::move(reason);
  } else {
    message = "接收失败：传输进程意外结束，未给出原因。";
  }
  state.status_text = message;
  set_task_group_failure(state, line.group(), message);
  // The receive service failing again as it failed before, after its comeback, was told already.
  bool told = false;
  if (line.key == "lan-recv") {
    ReceiveServiceRecovery& recovery = state.receive_recovery;
    told = recovery.failures > 0 && recovery.told_failure == message;
    recovery.told_failure = message;
  }
  if (!told) state.notice = message;
  if (TransferSession* session = line.session()) {
    session->last_error = message;
    session->progress_task_id.reset();
  }
  if (!claim && !told) show_toast(state, message);
  end_receive(line, false);
}

}  // namespace

bool cancellation(Line& line) {
  return receive_cancelled(line) || receiver_declined(line) || cancelled_by_receiver(line) ||
         cancelled_by_sender(line);
}

bool peer_failure(Line& line) {
  if (!starts_with(line.t, "TRANSFER_FAILED_BY_PEER:")) return false;
  AppState& state = line.state;
  std::string group = line.group();
  // "TRANSFER_FAILED_BY_PEER: sender: <reason>" or "…: receiver: <reason>": the reason is told.
  std::string_view rest =
      util::trim(line.t.substr(std::string_view("TRANSFER_FAILED_BY_PEER:").size()));
  for (std::string_view side : {"sender:", "receiver:"})
    if (starts_with(rest, side) && !util::trim(rest.substr(side.size())).empty())
      rest = util::trim(rest.substr(side.size()));
  std::string message =
      format_translation("对方报告传输失败：{0}", std::vector<std::string>{std::string(rest)});
  set_task_group_failure(state, group, message);
  state.status_text = message;
  state.notice = message;
  if (TransferSession* session = line.session()) {
    session->last_error = message;
    session->progress_task_id.reset();
  }
  if (line.sender) {
    // Finished once: a send whose session is gone was already finished.
    if (line.session()) finish_send_session(state, line.key, false);
  } else {
    end_receive(line, false);
  }
  state.status_text = message;
  show_toast(state, message);
  return true;
}

void engine_error_text(Line& line) {
  if (!starts_with(line.t, "ERROR: ")) return;
  std::string message(line.t.substr(7));
  if (TransferSession* session = line.session()) session->last_error = message;
  line.state.status_text = std::move(message);
}

bool failure(Line& line) {
  if (!line.engine_message) return false;
  if (line.sender)
    send_failure(line);
  else if (line.receiver)
    receive_failure(line);
  return true;
}

void item_verification_failure(Line& line) {
  constexpr std::string_view kMismatch = "item hash mismatch:";
  if (!starts_with(line.t, kMismatch)) return;
  AppState& state = line.state;
  std::string message = format_translation(
      "接收项目校验失败：{0}",
      std::vector<std::string>{std::string(util::trim(line.t.substr(kMismatch.size())))});
  TransferSession* session = line.session();
  if (session && session->progress_task_id)
    mark_receive_task_failed(state, line.key, *session->progress_task_id, message);
  if (TransferSession* own = line.session(); own && own->last_error.empty())
    own->last_error = message;
  state.status_text = message;
}

}  // namespace line_forms
}  // namespace ui
