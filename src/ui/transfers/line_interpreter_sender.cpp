// A sender's stages through connection set-up, and the room lines of host children and
// pairing-code receives.
#include <chrono>
#include <limits>

#include "ui/tasks/archive_speeds.h"
#include "ui/tasks/task_groups.h"
#include "ui/transfers/line_interpreter.h"
#include "ui/transfers/line_interpreter_forms.h"
#include "ui/values/format.h"
#include "util/encoding.h"

namespace ui {

// Turns the events a child reports into status text and into records other code relies on. Each
// event handler first checks the line's kind or role and ignores what is not meant for it, then
// writes to the shared AppState, mostly under the line's key. Sender stages become status text
// and, at two of them, task statuses. Room events keep the expiry, the claims and the code
// attempts, and a host's failure is judged by the session and those attempts. A line may have no
// session, so each lookup is tested before use.
void set_sender_status(AppState& state, const std::string& key, const char* text) {
  state.status_text = text;
  update_transfer_activity_status(state, key);
}

namespace line_forms {
namespace {

constexpr const char* kConnecting = "正在连接远程设备";

// Finished tasks are passed over, so a late stage cannot bring a cancelled or failed one back to a
// running status.
void set_key_tasks_status(Line& line, TaskStatus status) {
  for (TransferTask& task : line.state.send_tasks)
    if (task.group == line.key && !is_terminal_status(task.status)) task.status = status;
}

}  // namespace

void show_sender_stage(Line& line, events::SenderStage stage) {
  using Stage = events::SenderStage;
  const char* status = "";
  switch (stage) {
    case Stage::Preparing:
      status = status_text(TaskStatus::PreparingFiles);
      break;
    case Stage::Prepared:
      // A host has only a room at this point and waits for somebody to enter it; other senders go
      // straight on to connecting.
      status = line.kind == "host" ? "文件已准备，等待对方连接" : kConnecting;
      break;
    case Stage::Connecting:
    case Stage::ReceiverClaimedRoom:
      status = kConnecting;
      break;
    case Stage::Connected:
      status = "已连接远程设备，正在发送文件清单";
      break;
    case Stage::SendingManifest:
      status = "正在发送文件清单";
      break;
    case Stage::AwaitingApproval:
      status = "等待对方接受";
      break;
    case Stage::Approved:
      status = "对方已接受，正在传输文件";
      break;
    case Stage::Verifying:
      status = "等待接收端校验文件";
      break;
  }
  set_sender_status(line.state, line.key, status);
}

void on(Line& line, const events::StageReached& reached) {
  using Stage = events::SenderStage;
  if (!line.sender) return;
  if (reached.stage == Stage::Verifying) {
    if (auto group = task_group_for_process(line.state, line.key, true))
      reset_transfer_task_speeds(line.state, *group);
  }
  show_sender_stage(line, reached.stage);
  if (reached.stage == Stage::AwaitingApproval)
    set_key_tasks_status(line, TaskStatus::AwaitingConfirmation);
  if (reached.stage == Stage::Approved) set_key_tasks_status(line, TaskStatus::Transferring);
  // A claimed room no longer counts towards the limit in create_random_send_room: with three host
  // sessions, one of them claimed, two are open and another may be created.
  if (reached.stage == Stage::ReceiverClaimedRoom && line.kind == "host")
    line.state.claimed_rooms.insert(line.key);
}

void on(Line& line, const events::RoomClaimed&) {
  if (line.kind != "recv") return;
  constexpr const char* kVerified = "配对码验证成功，等待发送方传输请求";
  // Replaces the "being verified" text that start_receive stored under the same key.
  line.state.pending_code_receives[line.key] = kVerified;
  if (TransferSession* session = line.session()) session->ready = true;
  line.state.status_text = kVerified;
}

// True means the failure is accounted for here as a room matter; false leaves it to the caller.
bool host_room_failure(Line& line, const events::TransferFailed& failed) {
  if (line.kind != "host" || !failed.fatal) return false;
  AppState& state = line.state;
  // The room this host closes ends its child with the cancel of its own sender.
  if (const TransferSession* session = line.session();
      session && session->closing && !session->plan_sent &&
      failed.kind == events::FailureKind::CancelledBySender)
    return true;
  if (failed.kind == events::FailureKind::CodeTaken) {
    auto attempt = state.room_code_attempts.find(line.key);
    // Attempts 0 to 4 mark the room's code as taken; attempt 5, or a room without a count, falls
    // through as an ordinary failure.
    if (attempt != state.room_code_attempts.end() && attempt->second <= 4) {
      state.room_code_taken.insert(line.key);
      return true;
    }
  }
  return false;
}

void on(Line& line, const events::RoomReady& ready) {
  if (line.kind != "host") return;
  AppState& state = line.state;
  Instant now = state.now();
  auto room = std::chrono::duration_cast<std::chrono::seconds>(Instant::max() - now).count();
  // A lifetime beyond what the clock can represent would overflow the addition below, so such a
  // message leaves the expiry as it was.
  if (room < 0 || ready.ttl_secs > uint64_t(room)) return;
  state.room_expiry[line.key] = now + std::chrono::seconds(ready.ttl_secs);
}

void on(Line& line, const events::RoomCode& room) {
  AppState& state = line.state;
  if (line.kind == "recv") {
    state.status_text = "远程接收任务运行中，等待发送方连接";
    return;
  }
  if (line.kind != "host") return;
  if (TransferSession* session = line.session()) {
    if (session->code != room.code) {
      session->last_error = "服务器返回的配对码与输入不一致";
      state.status_text = session->last_error;
      return;
    }
    session->ready = true;
    state.status_text = Wording::sentence("发送配对已创建：{}，等待选择文件", {session->code});
  }
  // Once the code is accepted the count goes, so a later CodeTaken for this key is no longer
  // absorbed by host_room_failure. The mismatch return above keeps it.
  state.room_code_attempts.erase(line.key);
}

void on(Line& line, const events::PeerConnected& connected) {
  if (!line.receiver) return;
  const std::string name = safe_display_filename(connected.peer);
  if (TransferSession* session = line.session()) {
    session->partner = name;
    session->method = TransferRoute::Connecting;
  }
  line.state.status_text = Wording::sentence("接收端已连接：{}", {name});
}

}  // namespace line_forms
}  // namespace ui
