// The line forms of the engine line interpreter, one handler per form, shared by its files. Each
// handler that can end the reading of a line returns true when it did.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/state/app_state.h"
#include "ui/values/line_words.h"

namespace ui::line_forms {

// One line as the interpreter reads it, with what it derives once.
struct Line {
  AppState& state;
  const std::string& key;
  AppWindow* main_window;
  // The text of the key before its first ":".
  std::string_view kind;
  bool sender = false;
  bool receiver = false;
  // The line without white space at both ends.
  std::string_view t;
  // `t` with A-Z lowered.
  std::string lowered;
  // An engine error line: only these carry the cancel and decline phrases as the engine's own
  // words; anywhere else they may be part of a file name the peer chose.
  bool engine_message = false;

  TransferSession* session() const;
  // The session's group, or the key.
  std::string group() const;
  // The task list of the key's side.
  std::vector<TransferTask>& tasks() const;
  // The task of the item being transferred now.
  TransferTask* current_task() const;
};

// A JSON member that is a non-negative integer, else 0.
uint64_t json_count(const nlohmann::json& object, const char* name);
// The "folders" array of a request or batch summary: entries with a string "name".
std::map<std::string, FolderTransferInfo> json_folders(const nlohmann::json& object);

// Incoming requests, rejections and the LAN ticket.
bool rejection(Line& line);
bool request_withdrawn(Line& line);
bool incoming_request(Line& line);
bool decision_echo(Line& line);
bool lan_ticket(Line& line);

// Items, progress and results.
bool batch_summary(Line& line);
void batch_manifest(Line& line);
void batch_progress(Line& line);
void item_header(Line& line);
void item_size(Line& line);
void item_progress(Line& line);
void saved_item(Line& line);
void receive_result(Line& line);
void send_result(Line& line);
void connection_path(Line& line);

// Sender status and pairing rooms.
void room_claimed(Line& line);
void sender_status(Line& line);
void approval_stages(Line& line);
bool host_room_errors(Line& line);
void host_room_lines(Line& line);
bool room_code(Line& line);
void receiver_connected(Line& line);

// Cancellations, failures and error hints.
bool cancellation(Line& line);
bool peer_failure(Line& line);
void engine_error_text(Line& line);
bool failure(Line& line);
void item_verification_failure(Line& line);

}  // namespace ui::line_forms
