// What the desktop keeps of its engine children's work: the session of each child (and of each
// request of the receive service), the task rows of the transfer-tasks window and the incoming
// requests that wait for a decision. Filled from the children's lines, read by the windows.
#pragma once

#include <QImage>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/throughput.h"
#include "ui/localisation/wording.h"
#include "ui/values/attachment.h"
#include "ui/values/completed_paths.h"
#include "ui/values/content_kind.h"
#include "ui/values/task_status.h"
#include "ui/values/transfer_route.h"

namespace ui {

using Instant = std::chrono::steady_clock::time_point;

// The counts of one folder of a transfer, keyed by the folder's name.
struct FolderTransferInfo {
  uint64_t item_count = 0;
  uint64_t total_bytes = 0;
  bool operator==(const FolderTransferInfo&) const = default;
};

// A transfer's folders by name. A path's beginnings are looked up without a text made for each.
using FolderInfos = std::map<std::string, FolderTransferInfo, std::less<>>;

// One row of the task list. Its `status` is its state (see `is_terminal_status`).
struct TransferTask {
  TransferTask() = default;
  TransferTask(const TransferTask&) = default;
  TransferTask& operator=(const TransferTask&) = default;
  // Declared noexcept, so that a growing task list moves its rows instead of copying every one of
  // them.
  TransferTask(TransferTask&&) noexcept = default;
  TransferTask& operator=(TransferTask&&) noexcept = default;

  std::string group;
  std::string title;
  // Sent: the local source path; received: the path inside the transfer; empty on placeholders.
  std::string path;
  throughput::ThroughputWindow throughput;
  // Bytes of the earlier files of a folder that this row carried before its current one: its
  // window counts them with the current file's.
  uint64_t rate_base_bytes = 0;
  TaskStatus status = TaskStatus::None;
  // Why it failed, as the window tells it.
  Wording error;
  // The text itself for a text item.
  std::string note;
  TransferRoute method = TransferRoute::Direct;
  std::string location;
  // The peer's name, or the label it was reached under until the name is known.
  std::string partner;
  // A send's label for the device it was sent to ("配对码 …", a device's name), kept when
  // `partner` later takes the receiver's own name: History shows it and a retry looks it up.
  std::string target;
  std::optional<QImage> preview;
  uint64_t id = 0;
  uint64_t total_bytes = 0;
  uint64_t total_files = 0;
  uint64_t done_files = 0;
  uint64_t done_bytes = 0;
  double speed = 0;  // bytes per second, as last shown
  uint64_t started_at_ms = 0;
  // The task stands for a whole multi-item send.
  bool batch = false;
  ContentKind kind;
};

// One engine session: a child's own transfer, or one request of the receive service (key
// "lan-recv:<request id>", which has no process of its own).
struct TransferSession {
  // The task of the item being transferred now.
  std::optional<uint64_t> progress_task_id;
  // The session's placeholder task (a send's waiting task, an accepted request's placeholder).
  std::optional<uint64_t> task_id;
  std::string group;
  // The pairing code typed for a receive, or the room code chosen for a hosted room.
  std::string code;
  // As on a task row: the peer's name once known, and the label a send was addressed to.
  std::string partner;
  std::string target;
  // The status line handed to the session's unfinished tasks.
  Wording activity_text;
  TransferRoute method = TransferRoute::Direct;
  std::string current_path;
  std::vector<std::string> top_level_names;
  // "folder", "batch", a single item's kind word, or "file".
  std::string summary_kind;
  std::vector<Attachment> attachments;
  std::vector<std::string> collected_texts;
  // The last engine failure, as the window tells it.
  Wording last_error;
  std::map<std::string, std::string> item_kinds;
  FolderInfos folders;
  // Per top-level folder: its files saved so far, each counted once (as `completed_paths` is).
  std::map<std::string, uint64_t, std::less<>> folder_completed;
  CompletedPaths completed_paths;
  uint64_t total_items = 0;
  uint64_t total_files = 0;
  uint64_t total_bytes = 0;
  uint64_t text_bytes = 0;
  uint64_t image_count = 0;
  uint64_t transferred_bytes = 0;
  // What the saved items held, each item counted once.
  uint64_t saved_bytes = 0;
  // Where in the receive list the row of the next saved item most likely is: the one after the
  // row of the last saved item, since items are saved in the order they started.
  size_t next_saved_row = 0;
  // Where the row of the folder that the last saved item counted towards was.
  size_t folder_row_hint = 0;
  // The files inside a transfer's folders share the row of the file moving now; a receive's also
  // share the row of the file saved last (none until the first such file).
  std::optional<uint64_t> moving_file_row;
  std::optional<uint64_t> saved_file_row;
  // A send's items closed as complete: the part of the batch's bytes before the current item.
  uint64_t completed_item_bytes = 0;
  // Bytes that were already on disk when an item resumed: no part of this transfer's rate.
  uint64_t resumed_bytes = 0;
  // When the first item began and when the session ended (0 until then), in wall milliseconds.
  uint64_t first_item_at_ms = 0;
  uint64_t ended_at_ms = 0;
  // The endpoint is ready: the receive service's own session from its start, a hosted room once
  // the engine confirmed its code.
  bool ready = false;
  // A direct or relayed path type was reported.
  bool path_reported = false;
  // The engine said that nothing has been acknowledged for a while: the card says so instead of
  // a speed of 0, until data moves again.
  bool path_waiting = false;
  // Cleared when a request arrives.
  bool idle = false;
  bool accepted = false;
  // The sender plan was written to the child.
  bool plan_sent = false;
  bool batch_succeeded = false;
  // The desktop asked a host child to close its room.
  bool closing = false;
  // The receive's history record was written.
  bool recorded = false;

  // The session's transfer has begun: its request was accepted or it has a task.
  bool transfer_started() const { return accepted || task_id || progress_task_id; }
};

struct IncomingItem {
  std::string name;
  std::string kind;  // the engine's kind word
  uint64_t size = 0;
  bool operator==(const IncomingItem&) const = default;
};

// An incoming request that waits for the user's decision, or was just given one.
struct PendingRequest {
  static constexpr uint8_t kUndecided = 2;
  static constexpr uint8_t kAccepted = 1;
  static constexpr uint8_t kDeclined = 0;

  // The request key of the receive service, or the process key of a pairing-code receive.
  std::string session_key;
  std::string peer;
  // Of every item the request lists: the bytes of its texts and its pasted images.
  uint64_t text_bytes = 0;
  uint64_t pasted_images = 0;
  // When the decision was written to the engine; unconfirmed while set.
  std::optional<Instant> decided_at;
  FolderInfos folders;
  uint64_t total_bytes = 0;
  uint64_t total_files = 0;
  uint8_t decision = kUndecided;
};

}  // namespace ui
