#include "ui/transfers/line_interpreter.h"

#include <algorithm>

#include "ui/children/managed_process.h"
#include "ui/tasks/task_groups.h"
#include "ui/transfers/line_interpreter_forms.h"
#include "util/decimal.h"
#include "util/encoding.h"
#include "util/utf8.h"

namespace ui {
namespace line_forms {

TransferSession* Line::session() const {
  auto it = state.sessions.find(key);
  return it == state.sessions.end() ? nullptr : &it->second;
}

std::string Line::group() const {
  const TransferSession* own = session();
  return own && !own->group.empty() ? own->group : key;
}

std::vector<TransferTask>& Line::tasks() const {
  return sender ? state.send_tasks : state.receive_tasks;
}

TransferTask* Line::current_task() const {
  const TransferSession* own = session();
  if (!own || !own->progress_task_id) return nullptr;
  auto& list = tasks();
  auto it = std::find_if(list.begin(), list.end(), [&](const TransferTask& task) {
    return task.id == *own->progress_task_id;
  });
  return it == list.end() ? nullptr : &*it;
}

uint64_t json_count(const nlohmann::json& object, const char* name) {
  if (!object.is_object()) return 0;
  auto it = object.find(name);
  if (it == object.end()) return 0;
  if (it->is_number_unsigned()) return it->get<uint64_t>();
  if (it->is_number_integer() && it->get<int64_t>() >= 0) return uint64_t(it->get<int64_t>());
  return 0;
}

std::map<std::string, FolderTransferInfo> json_folders(const nlohmann::json& object) {
  std::map<std::string, FolderTransferInfo> folders;
  if (!object.is_object()) return folders;
  auto list = object.find("folders");
  if (list == object.end() || !list->is_array()) return folders;
  for (const auto& entry : *list) {
    if (!entry.is_object()) continue;
    auto name = entry.find("name");
    if (name == entry.end() || !name->is_string()) continue;
    folders[name->get<std::string>()] = {json_count(entry, "item_count"),
                                         json_count(entry, "total_bytes")};
  }
  return folders;
}

}  // namespace line_forms

namespace {

using line_forms::contains;
using line_forms::Line;
using line_forms::lower_ascii;
using line_forms::starts_with;

bool is_cancellation_line(const Line& line) {
  return starts_with(line.t, "TRANSFER_CANCELLED") ||
         (line.engine_message && (contains(line.lowered, "transfer cancelled by sender") ||
                                  contains(line.lowered, "transfer cancelled by receiver")));
}

// Lines of a receive the user gave up, of a cancelled or declined transfer, are stale; only the
// cancellation itself still counts.
bool dropped(const Line& line) {
  const AppState& state = line.state;
  if (state.cancelled_code_receives.contains(line.key)) return true;
  bool cancellation = is_cancellation_line(line);
  if (state.cancel_requested.contains(line.key) && !cancellation) return true;
  if (!cancellation) {
    auto group = task_group_for_process(state, line.key, line.sender);
    if (group && task_group_was_cancelled_or_is_cancelling(state, *group)) return true;
  }
  return state.receiver_declined.contains(line.key);
}

void interpret(Line& line) {
  using namespace line_forms;
  if (rejection(line) || request_withdrawn(line) || batch_summary(line) || cancellation(line) ||
      peer_failure(line))
    return;
  room_claimed(line);
  if (incoming_request(line) || decision_echo(line)) return;
  batch_manifest(line);
  sender_status(line);
  batch_progress(line);
  approval_stages(line);
  if (host_room_errors(line)) return;
  engine_error_text(line);
  host_room_lines(line);
  if (room_code(line) || lan_ticket(line)) return;
  receiver_connected(line);
  item_header(line);
  item_size(line);
  item_progress(line);
  saved_item(line);
  receive_result(line);
  send_result(line);
  connection_path(line);
  failure(line);
  item_verification_failure(line);
}

}  // namespace

void parse_line(AppState& state, const std::string& key, const std::string& text,
                AppWindow* main_window) {
  std::string_view kind = process_kind(key);
  std::string_view t = util::trim(text);
  bool sender = kind == "send" || kind == "host";
  bool receiver = kind == "recv" || kind == "lan-recv";
  bool engine_message = starts_with(t, "ERROR:") || starts_with(t, "batch failed: ");
  Line line{state, key, main_window, kind, sender, receiver, t, lower_ascii(t), engine_message};
  if (dropped(line)) return;
  interpret(line);
}

}  // namespace ui
