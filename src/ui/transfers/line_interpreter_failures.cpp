// Cancellations, declines and failures that end a transfer, told by their kind.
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

namespace line_forms {
namespace {

// Without this id Line::current_task() finds no task, so later progress is not put on an item that
// has ended.
void clear_current_item(Line& line) {
  if (TransferSession* session = line.session()) session->progress_task_id.reset();
}

// Records a receive that did not succeed and schedules its group to leave. Callers set the group's
// final state first.
void end_receive(Line& line, bool cancelled) {
  append_receive_history(line.state, line.key, false, cancelled);
  schedule_task_archive(line.state, line.group());
}

// Advice for a failure of a kind that has some; none for any other kind.
std::optional<Wording> failure_hint(events::FailureKind kind) {
  std::string_view advice = failure_advice_text(kind);
  if (advice.empty()) return std::nullopt;
  return Wording::sentence(advice);
}

void receive_cancelled(Line& line) {
  AppState& state = line.state;
  // From here dropped() lets only cancellations through for this key, so a failure the child
  // reports while ending does not turn the cancelled card into a failed one.
  state.cancel_requested.insert(line.key);
  set_task_group_status(state, line.group(), TaskStatus::Cancelled);
  clear_current_item(line);
  end_receive(line, true);
  state.status_text = "接收已取消";
  show_toast(state, "接收已取消");
}

void receiver_declined(Line& line) {
  AppState& state = line.state;
  std::string group = line.group();
  // Once the key is in this set, dropped() discards whatever else the child reports, cancellations
  // included, so the declined state stays.
  state.receiver_declined.insert(line.key);
  set_task_group_status(state, group, TaskStatus::Declined);
  state.status_text = "接收方拒绝接收";
  state.append_log("发送任务 " + group + " 被接收方拒绝");
}

void cancelled_by_receiver(Line& line) {
  AppState& state = line.state;
  state.peer_cancelled.insert(line.key);
  state.cancel_requested.insert(line.key);
  schedule_cancelled_transfer_fallback(state, line.key);
  // Only "cancelling", since the send child may still be running; the fallback scheduled above
  // covers one that does not end by itself.
  set_task_group_status(state, line.group(), TaskStatus::Cancelling);
  state.status_text = "接收方已取消接收，正在结束发送…";
}

void cancelled_by_sender(Line& line) {
  AppState& state = line.state;
  state.peer_cancelled.insert(line.key);
  // A pairing-code child serves one transfer, so its key can be marked cancelled. The receive
  // service goes on to other requests, and a mark on its key would make dropped() discard their
  // facts as well.
  if (line.kind == "recv") {
    state.cancel_requested.insert(line.key);
    schedule_cancelled_transfer_fallback(state, line.key);
  }
  set_task_group_status(state, line.group(), TaskStatus::Cancelled);
  append_receive_history(state, line.key, false, true);
  clear_current_item(line);
  schedule_task_archive(state, line.group());
  state.status_text = "发送方已取消发送";
  show_toast(state, "发送方已取消发送");
}

// A failure is told with the engine's reason: the error the session kept, else the fact's, led
// by the sentence of its kind.
Wording engine_reason(Line& line, const events::TransferFailed& failed) {
  TransferSession* session = line.session();
  // The first reason kept wins, so the card, the history and the notice do not give different
  // causes for one failure.
  if (session && !session->last_error.empty()) return session->last_error;
  Wording reason = failure_with_kind(failed.kind, failed.detail, failed.parts);
  if (session) session->last_error = reason;
  return reason;
}

void send_failure(Line& line, const events::TransferFailed& failed) {
  using Kind = events::FailureKind;
  AppState& state = line.state;
  // A child that is being cancelled may well end with an error; the cancellation has already been
  // told.
  if (state.cancel_requested.contains(line.key)) return;
  std::string group = line.group();
  const TransferSession* session = line.session();
  bool host = line.kind == "host";
  // True for a host that failed with no current item and no completed path, which makes it a
  // failure of the pairing rather than of a transfer. One completed path is enough to make it
  // false.
  bool nothing_sent =
      host && session && !session->progress_task_id && session->completed_paths.empty();
  // The message is picked in order: a taken code, advice for the kind, a pairing that failed, the
  // engine's own reason, and last a general sentence.
  auto hint = failure_hint(failed.kind);
  Wording message;
  if (host && failed.kind == Kind::CodeTaken) {
    message = "临时配对码已被占用，请换一个临时配对码。";
    // Forces the branch below that shows the message in full in the notice and the status line.
    nothing_sent = true;
  } else if (hint) {
    message = *hint;
  } else if (nothing_sent) {
    Wording reason = engine_reason(line, failed);
    message = reason.empty() ? "创建发送配对失败，未给出原因。"
                             : Wording::sentence("创建发送配对失败：{0}", std::vector{reason});
  } else if (Wording reason = engine_reason(line, failed); !reason.empty()) {
    message = std::move(reason);
  } else {
    message = "发送失败：传输进程意外结束，未给出原因。";
  }
  set_task_group_failure(state, group, message);
  // A transfer that broke off without advice gets a short status line, as its reason is on the
  // card. Otherwise the message itself is shown and replaces the session's error.
  if (!nothing_sent && !hint) {
    state.status_text = "文件传输未完成，原因见任务卡片和历史记录。";
  } else {
    if (TransferSession* own = line.session()) own->last_error = message;
    state.notice = message;
    state.status_text = message;
  }
  // Looked up again rather than reusing the earlier pointer. Finishing can remove the session, so
  // no session pointer may be used after this call.
  if (const TransferSession* own = line.session(); own && own->plan_sent)
    finish_send_session(state, line.key, false);
  // Comes after the finish, which writes the status line too; in the other order the text naming
  // the item would be lost.
  if (failed.kind == Kind::FileUnavailable && !failed.item.empty()) {
    Wording text = Wording::sentence(
        "所选内容 {0} "
        "无法读取或在发送期间发生变化。可能被其他程序占用或没有读取权限；请关闭占用该内容的程序或检"
        "查权限后重试。",
        {failed.item});
    state.notice = text;
    state.status_text = text;
    show_toast(state, std::move(text));
  }
  if (host && failed.kind == Kind::CodeFormat)
    state.notice =
        "配对服务返回 HTTP 400 bad_code。配对码必须为 6–8 位大写英文字母 A–Z 或数字 "
        "0–9，请检查配对码并确认服务端已部署最新规则。";
}

void receive_failure(Line& line, const events::TransferFailed& failed) {
  using Kind = events::FailureKind;
  AppState& state = line.state;
  // Erasing tells whether the code was still being claimed, and clears the claim so that it counts
  // once. A failed claim gets a message about the code instead of the engine's reason.
  bool claim = state.pending_code_receives.erase(line.key) > 0;
  auto hint = failure_hint(failed.kind);
  Wording message;
  if (claim) {
    if (hint)
      message = *hint;
    else if (failed.kind == Kind::CodeTaken)
      message = "此配对码已被其他接收端使用，本次接收已取消。";
    else if (failed.kind == Kind::CodeFormat)
      message = "配对码格式错误，本次接收已取消。";
    else
      message = "配对码验证失败，本次接收已取消，请检查配对码或网络。";
    state.status_text = message;
    show_toast(state, message);
  } else if (hint) {
    message = *hint;
  } else if (Wording reason = engine_reason(line, failed); !reason.empty()) {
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
    // Compared before the new text is stored, or it would match every time. With failures at 0 the
    // message is told; the same text with failures at 1 stays silent, and a different text is told
    // again.
    told = recovery.failures > 0 && message == recovery.told_failure;
    recovery.told_failure = message.source_text();
  }
  if (!told) state.notice = message;
  if (TransferSession* session = line.session()) {
    session->last_error = message;
    session->progress_task_id.reset();
  }
  // A failed claim had its toast above, so it gets no second one.
  if (!claim && !told) show_toast(state, message);
  end_receive(line, false);
}

}  // namespace

// Each report counts only on the side it concerns: a sender's cancellation reported to the sending
// child itself changes nothing here.
void on(Line& line, const events::Cancelled& cancelled) {
  using By = events::Cancelled::By;
  if (cancelled.by == By::ThisReceiver && line.receiver) receive_cancelled(line);
  if (cancelled.by == By::Receiver && line.sender) cancelled_by_receiver(line);
  if (cancelled.by == By::Sender && line.receiver) cancelled_by_sender(line);
}

void on(Line& line, const events::PeerFailed& failed) {
  AppState& state = line.state;
  std::string group = line.group();
  std::string reason(util::trim(failed.reason));
  Wording message = Wording::sentence("对方报告传输失败：{0}", {Wording::verbatim(reason)});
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
  // Set again because finishing a send writes its own outcome to the status line, which would hide
  // the peer's reason.
  state.status_text = message;
  show_toast(state, message);
}

void on(Line& line, const events::TransferFailed& failed) {
  using Kind = events::FailureKind;
  // A decline or a cancel the engine failed with is that, not a failure.
  if (line.sender && failed.kind == Kind::Declined) return receiver_declined(line);
  if (line.sender && failed.kind == Kind::CancelledByReceiver) return cancelled_by_receiver(line);
  if (line.receiver && failed.kind == Kind::CancelledBySender) return cancelled_by_sender(line);
  // A failure that the host's room handles itself stops here, before the session's error is
  // touched.
  if (host_room_failure(line, failed)) return;
  // Stored ahead of the handlers below, so engine_reason() returns this fatal error instead of an
  // earlier one the session kept.
  if (failed.fatal) {
    Wording message = failure_with_kind(failed.kind, failed.detail, failed.parts);
    if (TransferSession* session = line.session()) session->last_error = message;
    line.state.status_text = std::move(message);
  }
  if (line.sender)
    send_failure(line, failed);
  else if (line.receiver)
    receive_failure(line, failed);
}

// Fails the current item's task only; the session goes on, and no history record or archive is
// made here.
void on(Line& line, const events::ItemMismatch& mismatch) {
  AppState& state = line.state;
  Wording message = Wording::sentence("接收项目校验失败：{0}", {Wording::verbatim(mismatch.path)});
  TransferSession* session = line.session();
  if (session && session->progress_task_id)
    mark_receive_task_failed(state, line.key, *session->progress_task_id, message);
  // Fills the error only where none is kept, as when no current item could be marked, so an
  // earlier cause is not overwritten here.
  if (TransferSession* own = line.session(); own && own->last_error.empty())
    own->last_error = message;
  state.status_text = message;
}

}  // namespace line_forms
}  // namespace ui
