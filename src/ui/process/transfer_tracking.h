// What the desktop keeps of its engine children's work: the session of each child, the task rows
// shown in the transfer-tasks window and the incoming requests that wait for a decision.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/throughput.h"

namespace ui {

using Instant = std::chrono::steady_clock::time_point;

// One item of a session, as its notification counts it.
struct SessionItem {
  std::string kind;  // "file", "folder", "text" or "image"
  std::string path;
};

struct TransferSession {
  std::string key;  // the process key
  std::string task_group_id;
  // A request of the receive service: its transfer started.
  bool transfer_started = false;
  // Non-zero once progress was counted.
  uint64_t progress_counter = 0;
  // The receive service's own session: set when it holds no unclosed work in progress; a new
  // transfer in the session clears it.
  bool closed = false;
  // A pairing-code room's session.
  bool room_transfer_begun = false;
  bool room_succeeded = false;
  bool room_closed = false;
  std::optional<std::string> error_text;
  // For the notification at its end.
  std::vector<SessionItem> items;
  std::vector<std::string>
      item_labels;  // "文本消息" for a text, "剪贴板图片" for a clipboard image
  uint64_t text_bytes = 0;
  uint64_t images = 0;
  uint64_t files = 0;
  uint64_t folders = 0;
  std::string connection_method;  // "P2P", "relay" or "中继"
  bool method_known = false;
};

struct TransferTask {
  std::string id;
  // For the tasks of a send or host child, that child's process key.
  std::string task_group_id;
  std::string session_key;
  std::string label;
  std::string state;  // a Simplified-Chinese state text
  uint64_t total_bytes = 0;
  uint64_t transferred_bytes = 0;
  double speed = 0;  // bytes per second
  throughput::ThroughputWindow throughput;
};

enum class RequestDecision { None, Accept, Decline };

struct PendingRequest {
  std::string process_key;
  RequestDecision decision = RequestDecision::None;
  // When the decision went to the receive service; it is still unconfirmed while set.
  std::optional<Instant> decision_sent_at;
};

// "完成", "失败", "已取消" and "接收方拒绝" end a task; every other state is unfinished.
bool is_final_task_state(std::string_view state);

}  // namespace ui
