// Incoming requests, the engine's refusals before a request is offered, the echo of the user's
// decision and the receive service's LAN ticket.
#include <algorithm>
#include <limits>
#include <utility>

#include "ui/tasks/task_rows.h"
#include "ui/transfers/decisions.h"
#include "ui/transfers/line_interpreter_forms.h"
#include "ui/values/clock_ids.h"
#include "ui/values/completed_paths.h"
#include "ui/values/format.h"
#include "util/encoding.h"

namespace ui::line_forms {
namespace {

void refuse(AppState& state, Wording message) {
  state.notice = message;
  state.status_text = message;
  show_toast(state, std::move(message));
}

void erase_pending_requests(AppState& state, const std::string& key) {
  std::erase_if(state.pending_requests,
                [&](const PendingRequest& request) { return request.session_key == key; });
}

void erase_receive_tasks(AppState& state, const std::string& group) {
  std::erase_if(state.receive_tasks, [&](const TransferTask& task) { return task.group == group; });
}

// What an incoming-request description says, and what the session derives from it.
struct Description {
  std::string peer;
  // The items outside the request's folders.
  std::vector<IncomingItem> items;
  uint64_t total_files = 0;
  uint64_t total_bytes = 0;
  FolderInfos folders;
  uint64_t text_bytes = 0;
  uint64_t image_count = 0;
  uint64_t pasted_images = 0;
  std::vector<std::string> top_level_names;
  std::map<std::string, std::string> top_level_kinds;
  std::string summary_kind;
  uint64_t expected_files = 0;
};

Description read_description(events::RequestIncoming&& request) {
  Description d;
  // The sender chose its name: bidirectional and other invisible controls in it would reorder
  // the request window's and the status line's sentences around it.
  d.peer = safe_display_filename(request.peer.value_or("未知设备"));
  d.items.reserve(request.items.size());
  for (events::RequestIncoming::Item& entry : request.items) {
    IncomingItem item;
    item.name = std::move(entry.name).value_or("未命名文件");
    item.kind = std::move(entry.kind).value_or("file");
    item.size = entry.size;
    d.items.push_back(std::move(item));
  }
  d.total_files = request.total_files;
  d.total_bytes = request.total_bytes;
  // The items are every entry but the folders, so a folder's files are the items inside it;
  // its "item_count" counts its subfolders too, which the cards would show as files.
  for (const auto& folder : request.folders)
    d.folders[folder.name] = {folder.listed_files, folder.total_bytes};
  d.text_bytes = request.text_bytes;
  d.image_count = request.images;
  d.pasted_images = request.pasted_images;

  for (const auto& [name, info] : d.folders) {
    d.top_level_names.push_back(name);
    d.top_level_kinds[name] = "folder";
  }
  // The request names only the items outside its folders.
  for (const IncomingItem& item : d.items) {
    d.top_level_names.push_back(item.name);
    d.top_level_kinds[item.name] = item.kind;
  }
  if (d.top_level_names.size() >= 2)
    d.summary_kind = "batch";
  else if (!d.folders.empty())
    d.summary_kind = "folder";
  else
    d.summary_kind = d.items.empty() ? "file" : d.items.front().kind;
  d.expected_files = std::max<uint64_t>(d.total_files, request.listed_items);
  return d;
}

void describe_session(Line& line, const Description& d) {
  TransferSession* session = line.session();
  if (!session) return;
  if (line.kind == "lan-recv") {
    // Every request of the service, and every new description on one key, is a transfer of its
    // own.
    session->group = line.key + ":" + new_id();
    session->collected_texts.clear();
    session->progress_task_id.reset();
    session->task_id.reset();
  }
  session->completed_paths.clear();
  session->folder_completed.clear();
  session->saved_bytes = 0;
  session->transferred_bytes = 0;
  session->resumed_bytes = 0;
  session->first_item_at_ms = 0;
  session->partner = d.peer;
  session->last_error.clear();
  session->idle = false;
  session->accepted = false;
  session->total_items = d.expected_files;
  session->total_files = d.total_files;
  session->total_bytes = d.total_bytes;
  session->text_bytes = d.text_bytes;
  session->image_count = d.image_count;
  session->folders = d.folders;
  session->top_level_names = d.top_level_names;
  session->item_kinds = d.top_level_kinds;
  session->summary_kind = d.summary_kind;
}

bool has_pending_request(const AppState& state, const std::string& key) {
  return std::any_of(state.pending_requests.begin(), state.pending_requests.end(),
                     [&](const PendingRequest& request) { return request.session_key == key; });
}

// Whether a request event is for a receive that takes it: none is pending under the key, and a
// pairing-code receive has not accepted one already. Such a receive no longer waits for its code.
bool takes_request(Line& line) {
  AppState& state = line.state;
  if (has_pending_request(state, line.key)) return false;
  if (line.kind == "recv") {
    if (const TransferSession* session = line.session(); session && session->accepted) return false;
  }
  state.pending_code_receives.erase(line.key);
  return true;
}

}  // namespace

void on(Line& line, const events::RequestRefused& refused) {
  if (!line.receiver) return;
  AppState& state = line.state;
  switch (refused.why) {
    case events::RequestRefused::Why::SizeLimit:
      refuse(state, Wording::sentence("接收请求已拒绝：需要 {0}，单次传输上限为 {1}。",
                                      std::vector<std::string>{format_bytes(refused.needed),
                                                               format_bytes(refused.available)}));
      break;
    case events::RequestRefused::Why::NoSpace:
      refuse(state, Wording::sentence("接收请求已拒绝：需要 {0}，目标磁盘仅剩 {1}。",
                                      std::vector<std::string>{format_bytes(refused.needed),
                                                               format_bytes(refused.available)}));
      break;
    case events::RequestRefused::Why::SpaceCheckFailed:
      refuse(state, "无法检查目标磁盘剩余空间，接收请求已拒绝。");
      break;
  }
}

void on(Line& line, const events::RequestWithdrawn&) {
  if (!line.receiver) return;
  AppState& state = line.state;
  if (!has_pending_request(state, line.key)) return;
  std::optional<std::string> group;
  if (const TransferSession* session = line.session()) group = session->group;
  erase_pending_requests(state, line.key);
  state.pending_code_receives.erase(line.key);
  if (group) erase_receive_tasks(state, *group);
  if (line.kind == "recv") {
    state.cancel_requested.insert(line.key);
    if (TransferSession* session = line.session()) {
      session->progress_task_id.reset();
      session->task_id.reset();
    }
  }
  state.status_text = "发送方已取消传输请求。";
}

void on_unreadable_request(Line& line) {
  if (takes_request(line)) line.state.notice = "无法读取收到的传输请求。";
}

void on(Line& line, events::RequestIncoming&& incoming) {
  AppState& state = line.state;
  if (!takes_request(line)) return;
  if (!incoming.described) {
    state.notice = "无法解析收到的传输请求。";
    return;
  }
  Description d = read_description(std::move(incoming));
  // A sender without a name of its own is named as a favourite knows it, never by its id.
  d.peer = peer_name_for_id(state, d.peer);
  describe_session(line, d);

  state.declined_receives.erase(line.key);
  erase_pending_requests(state, line.key);
  PendingRequest request;
  request.session_key = line.key;
  request.peer = d.peer;
  request.text_bytes = d.text_bytes;
  request.pasted_images = d.pasted_images;
  request.folders = std::move(d.folders);
  request.total_files = d.total_files;
  request.total_bytes = d.total_bytes;
  request.decision = PendingRequest::kUndecided;
  state.pending_requests.push_back(std::move(request));

  if (state.setting("autoAcceptRequests") == "true")
    respond_to_request(state, line.key, true);
  else
    state.status_text = "收到新的传输请求，请确认后开始接收";
}

void on(Line& line, const events::DecisionTaken& decision) {
  AppState& state = line.state;
  if (decision.what == events::DecisionTaken::What::Approved) return;
  if (decision.what == events::DecisionTaken::What::Started) {
    activate_accepted_request(state, line.key, line.main_window);
    return;
  }
  std::string name;
  auto request = std::find_if(state.pending_requests.begin(), state.pending_requests.end(),
                              [&](const PendingRequest& r) { return r.session_key == line.key; });
  if (request != state.pending_requests.end())
    name = request->peer;
  else if (const TransferSession* session = line.session())
    name = session->partner;
  erase_pending_requests(state, line.key);
  state.status_text = Wording::sentence("已拒绝来自 {0} 的传输请求", {name});
  if (line.kind == "recv") {
    if (const TransferSession* session = line.session()) {
      erase_receive_tasks(state, session->group);
      state.declined_receives.insert(line.key);
    }
  }
}

void on(Line& line, const events::LanTicket& ticket) {
  if (line.kind != "lan-recv") return;
  line.state.lan_discovery.set_ticket(ticket.ticket);
  line.state.status_text = "局域网接收已就绪";
}

}  // namespace ui::line_forms
