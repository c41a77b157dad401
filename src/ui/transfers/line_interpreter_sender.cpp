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

void set_sender_status(AppState& state, const std::string& key, std::string_view text) {
  state.status_text = std::string(text);
  update_transfer_activity_status(state, key);
}

namespace line_forms {
namespace {

constexpr std::string_view kClaimedRoom = "receiver claimed room; connecting to receiver endpoint";
constexpr std::string_view kApproved = "receiver approved; starting file transfer";
constexpr std::string_view kConnecting = "正在连接远程设备";

// The status of the first stage the line names, if any.
std::optional<std::string_view> sender_stage(const Line& line) {
  std::string_view t = line.t;
  if (t.size() > 24) {
    if (starts_with(t, "preparing sender manifest")) return "正在准备文件";
    if (starts_with(t, "sender manifest prepared:"))
      return line.kind == "host" ? "文件已准备，等待对方连接" : kConnecting;
    if (t == "connecting to remote device") return kConnecting;
  }
  if (t == kClaimedRoom) return kConnecting;
  if (starts_with(t, "dial #") && contains(t, ": connecting to ")) return kConnecting;
  if (t.size() >= 10 && t.ends_with(" connected")) return "已连接远程设备，正在发送文件清单";
  if (t.size() >= 14 && (starts_with(t, "batch manifest:") || starts_with(t, "sending batch:")))
    return "正在发送文件清单";
  if (starts_with(t, "waiting for receiver approval")) return "等待对方接受";
  if (t == kApproved) return "对方已接受，正在传输文件";
  if (t == "waiting for receiver to verify files") return "等待接收端校验文件";
  return std::nullopt;
}

void set_key_tasks_status(Line& line, const char* status) {
  for (TransferTask& task : line.state.send_tasks)
    if (task.group == line.key && !is_terminal_status(task.status)) task.status = status;
}

// The peer's address of a receiver's "connected from " line, which the engine writes after the
// elapsed time in square brackets ("[   0.12s] connected from ...").
std::optional<std::string_view> connected_peer(std::string_view t) {
  constexpr std::string_view kConnected = "connected from ";
  if (starts_with(t, kConnected)) return t.substr(kConnected.size());
  if (!starts_with(t, "[")) return std::nullopt;
  size_t close = t.find("s] ");
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view elapsed = util::trim(t.substr(1, close - 1));
  if (elapsed.empty() || elapsed.find_first_not_of("0123456789.") != std::string_view::npos)
    return std::nullopt;
  std::string_view rest = t.substr(close + 3);
  if (!starts_with(rest, kConnected)) return std::nullopt;
  return rest.substr(kConnected.size());
}

}  // namespace

void room_claimed(Line& line) {
  if (line.kind != "recv" || !starts_with(line.t, "room claimed;")) return;
  constexpr const char* kVerified = "配对码验证成功，等待发送方传输请求";
  line.state.pending_code_receives[line.key] = kVerified;
  if (TransferSession* session = line.session()) session->ready = true;
  line.state.status_text = kVerified;
}

void sender_status(Line& line) {
  if (!line.sender) return;
  auto stage = sender_stage(line);
  if (!stage) return;
  if (line.t == "waiting for receiver to verify files") {
    if (auto group = task_group_for_process(line.state, line.key, true))
      reset_transfer_task_speeds(line.state, *group);
  }
  set_sender_status(line.state, line.key, *stage);
}

void approval_stages(Line& line) {
  if (!line.sender) return;
  if (starts_with(line.t, "waiting for receiver approval")) {
    set_key_tasks_status(line, "等待接收方确认");
    set_sender_status(line.state, line.key, "等待对方接受");
  } else if (line.t == kApproved) {
    set_key_tasks_status(line, "传输中");
    set_sender_status(line.state, line.key, "对方已接受，正在传输文件");
  }
}

bool host_room_errors(Line& line) {
  if (line.kind != "host") return false;
  AppState& state = line.state;
  if (const TransferSession* session = line.session();
      session && session->closing && !session->plan_sent &&
      (line.t == "ERROR: transfer cancelled by sender" ||
       line.t == "ERROR: sender closed the room"))
    return true;
  if (starts_with(line.t, "ERROR:") &&
      (contains(line.t, "already exists") || contains(line.t, "already claimed"))) {
    auto attempt = state.room_code_attempts.find(line.key);
    if (attempt != state.room_code_attempts.end() && attempt->second <= 4) {
      state.room_code_taken.insert(line.key);
      return true;
    }
  }
  return false;
}

void host_room_lines(Line& line) {
  if (line.kind != "host") return;
  AppState& state = line.state;
  if (line.t == kClaimedRoom) state.claimed_rooms.insert(line.key);
  if (!starts_with(line.t, "empty room ready;")) return;
  size_t at = line.t.find("(room TTL ");
  if (at == std::string_view::npos) return;
  std::string_view lifetime = line.t.substr(at + 10);
  if (lifetime.size() < 2 || !lifetime.ends_with("s)")) return;
  auto seconds = number(lifetime.substr(0, lifetime.size() - 2));
  if (!seconds) return;
  Instant now = state.now();
  auto room = std::chrono::duration_cast<std::chrono::seconds>(Instant::max() - now).count();
  if (room < 0 || *seconds > uint64_t(room)) return;
  state.room_expiry[line.key] = now + std::chrono::seconds(*seconds);
}

bool room_code(Line& line) {
  if (!starts_with(line.t, "room code: ")) return false;
  AppState& state = line.state;
  if (line.kind == "recv") {
    state.status_text = "远程接收任务运行中，等待发送方连接";
    return false;
  }
  if (line.kind != "host") return false;
  std::string code(first_word(line.t.substr(11)));
  if (TransferSession* session = line.session()) {
    if (session->code != code) {
      session->last_error = "服务器返回的配对码与输入不一致";
      state.status_text = session->last_error;
      return true;
    }
    session->ready = true;
    state.status_text = "发送配对已创建：" + session->code + "，等待选择文件";
  }
  state.room_code_attempts.erase(line.key);
  return false;
}

void receiver_connected(Line& line) {
  if (!line.receiver) return;
  auto peer = connected_peer(line.t);
  if (!peer) return;
  const std::string name = safe_display_filename(*peer);
  if (TransferSession* session = line.session()) {
    session->partner = name;
    session->method = "连接中";
  }
  line.state.status_text = "接收端已连接：" + name;
}

}  // namespace line_forms
}  // namespace ui
