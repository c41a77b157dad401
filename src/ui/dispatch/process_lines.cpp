#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/engine_events.h"
#include "service/route.h"
#include "staging/package.h"
#include "staging/pickup.h"
#include "ui/children/engine_lines.h"
#include "ui/devices/codes.h"
#include "ui/dispatch/poll_events.h"
#include "ui/localisation/localisation.h"
#include "ui/tasks/failure_details.h"
#include "ui/tasks/failure_kinds.h"
#include "ui/tasks/task_groups.h"
#include "ui/transfers/identity_changes.h"
#include "ui/transfers/process_control.h"
#include "ui/transfers/send_starter.h"
#include "ui/windows/windows.h"
#include "update/announcement.h"
#include "util/decimal.h"
#include "util/encoding.h"
#include "util/saturating.h"
#include "util/utf8.h"

namespace ui {
namespace {

namespace events = engine::events;

constexpr std::string_view kDesktopRequestTag = "KAVRI_DESKTOP_REQUEST\t";
constexpr std::string_view kRelayUsageTag = "RELAY_USAGE_BYTES\t";
constexpr std::string_view kPortFallbackTag = "BIND_PORT_FALLBACK\t";
constexpr std::string_view kStagingPendingTag = "STAGING_PENDING\t";
constexpr std::string_view kStagingErrorTag = "STAGING_ERROR\t";
constexpr std::string_view kStagingReceivedTag = "STAGING_RECEIVED\t";
constexpr std::string_view kIdentityTokenTag = "REMOTE_IDENTITY_TOKEN\t";
constexpr std::string_view kRoomTokenTag = "REMOTE_ROOM_TOKEN";
constexpr std::string_view kReceiveService = "lan-recv";

// A staged text goes into the history record; a huge file must not be read whole.
constexpr size_t kStagedTextLimit = size_t(1) << 20;
constexpr auto kRelaySaveInterval = std::chrono::seconds(30);

using util::saturating_add;

// The text after a tag, when the line starts with it.
std::optional<std::string_view> after_tag(std::string_view line, std::string_view tag) {
  if (!line.starts_with(tag)) return std::nullopt;
  return line.substr(tag.size());
}

std::optional<uint64_t> trimmed_count(std::string_view text) {
  return util::parse_unsigned_decimal(util::trim(text));
}

void log_line(AppState& state, const std::string& key, std::string_view line) {
  // Most lines are only logged: nothing is built for a log that is off.
  if (!state.transfer_logs_enabled->load()) return;
  state.append_log("[" + key + "] " + std::string(line));
}

// The key of a request's own session, built from its id as received so that the receive
// service's answers carry the same id, and whether the session was there before. A request whose
// session ended already gets a fresh copy of the service's; its last line must not be taken for
// a new request's.
std::pair<std::string, bool> request_session(AppState& state, std::string_view id_text) {
  std::string key = std::string(kReceiveService) + ":" + std::string(id_text);
  const bool known = state.sessions.contains(key);
  if (!known) {
    auto service = state.sessions.find(std::string(kReceiveService));
    if (service != state.sessions.end()) state.sessions.emplace(key, service->second);
  }
  return {std::move(key), known};
}

// A human line of a request: logged under the request's key.
void handle_request_line(AppState& state, std::string_view rest) {
  size_t tab = rest.find('\t');
  if (tab == std::string_view::npos) return;
  std::string_view id_text = rest.substr(0, tab);
  auto id = util::parse_unsigned_decimal(id_text);
  if (!id || *id == 0) return;
  auto [key, known] = request_session(state, id_text);
  log_line(state, key, rest.substr(tab + 1));
}

void handle_request_finished(AppWindow& main_window, AppState& state, const std::string& key,
                             bool known, const events::RequestFinished& finished) {
  std::erase_if(state.pending_requests,
                [&](const PendingRequest& request) { return request.session_key == key; });
  using Outcome = events::RequestFinished::Outcome;
  const bool error = finished.outcome == Outcome::Error;
  const Wording reason = failure_with_kind(finished.kind, finished.detail, finished.parts);
  auto session = state.sessions.find(key);
  // Failed handshakes are not transfers anybody offered: a scan or a refused LAN-only peer.
  if (known && session != state.sessions.end() && !session->second.transfer_started() && error &&
      finished.kind != events::FailureKind::Handshake && !state.cancel_requested.contains(key)) {
    // The sender got as far as the receive protocol and was turned away by this side's own
    // failure (a receive folder that is gone, say): the person at this computer must learn it.
    fail_unstarted_receive_request(state, key, reason);
    // Where an accepted request would have shown its card, the failed one shows it.
    show_transfer_task_window(main_window, state);
  } else if (session == state.sessions.end() || !session->second.transfer_started()) {
    state.sessions.erase(key);
    state.cancel_requested.erase(key);
  } else {
    bool success = finished.outcome == Outcome::Ok;
    // The request's own reason, where no fact before it told one.
    if (error && session->second.last_error.empty()) session->second.last_error = reason;
    // "OK" comes only once every file is committed: a cancel asked for later cancelled
    // nothing, and the tasks it marked as cancelling are complete.
    if (success && state.cancel_requested.erase(key) > 0) {
      for (TransferTask& task : state.receive_tasks)
        if (task.group == session->second.group && task.status == TaskStatus::Cancelling) {
          task.status = TaskStatus::Complete;
          task.done_bytes = task.total_bytes;
        }
    }
    finish_receive_session(state, key, success);
  }
}

// A fact of one of the receive service's requests.
void handle_request_event(AppWindow& main_window, AppState& state, std::string_view id_text,
                          UiEvent::EngineEvent& engine_event) {
  auto [key, known] = request_session(state, id_text);
  if (const auto* unreadable = std::get_if<UiEvent::UnreadableFact>(&engine_event.fact)) {
    interpret_unreadable_event(state, key, unreadable->error, unreadable->request, &main_window);
    return;
  }
  auto& event = std::get<events::Event>(engine_event.fact);
  if (const auto* finished = std::get_if<events::RequestFinished>(&event)) {
    handle_request_finished(main_window, state, key, known, *finished);
    return;
  }
  // Only a status this request's fact set is its card's activity: the fact of one request
  // must not hand another request's "Receive task complete" to a card still running.
  Wording status_before = state.status_text;
  interpret_event(state, key, event, &main_window);
  if (state.status_text != status_before) update_transfer_activity_status(state, key);
}

void handle_relay_usage(AppState& state, const std::string& key, std::string_view rest) {
  auto count = trimmed_count(rest);
  if (!count) return;
  std::string month = state.clock.month();
  if (state.setting("relayUsageMonthKey") != month) {
    state.settings["relayUsageMonthKey"] = month;
    state.relay_usage_month_bytes = 0;
  }
  uint64_t& by_process = state.relay_bytes_by_process[key];
  by_process = saturating_add(by_process, *count);
  state.relay_usage_month_bytes = saturating_add(state.relay_usage_month_bytes, *count);
  state.settings["relayUsageMonthBytes"] = std::to_string(state.relay_usage_month_bytes);
  // The rest reaches the disk with a later save, at the latest when the child's output ends.
  if (state.now() - state.relay_usage_saved_at >= kRelaySaveInterval) {
    state.persist_settings();
    state.relay_usage_saved_at = state.now();
  }
}

// Engine children share the route state with the desktop; their route managers report what they
// changed. The desktop's own manager returns to the primary by its own probing.
void handle_route_change(const events::ServiceRouteChanged& changed) {
  using To = events::ServiceRouteChanged::To;
  if (changed.to == To::Recovered) service::force_default_service_recovered();
  if (changed.to == To::Unavailable) service::force_default_service_unavailable();
  if (changed.to == To::Backup) service::force_default_service_backup();
}

std::optional<std::vector<staging::RestoredStagingItem>> read_staged_items(
    std::string_view encoded) {
  auto bytes = util::base64_decode(encoded, util::Base64Alphabet::Standard, true);
  if (!bytes) return std::nullopt;
  auto items = staging::parse_items_json(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!items) return std::nullopt;
  return std::move(*items);
}

// A cut inside a character leaves the incomplete character out rather than the whole text.
void drop_incomplete_tail(std::string& text) {
  size_t start = text.size();
  while (start > 0 && text.size() - start < 3 &&
         (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
    --start;
  if (start == 0) return;
  unsigned char lead = static_cast<unsigned char>(text[start - 1]);
  size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (text.size() - (start - 1) < length) text.resize(start - 1);
}

// At most the first 1 MiB of the file, as UTF-8; empty when it cannot be read.
std::string read_staged_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::string text(kStagedTextLimit + 1, '\0');
  file.read(text.data(), std::streamsize(text.size()));
  if (file.bad()) return {};
  text.resize(size_t(file.gcount()));
  if (text.size() > kStagedTextLimit) {
    text.resize(kStagedTextLimit);
    drop_incomplete_tail(text);
  }
  return utf8::is_valid(text) ? text : std::string();
}

uint64_t reported_size(const std::string& path) {
  std::error_code error;
  uint64_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

void handle_staging_received(AppState& state, std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (fields.size() < 5) return;
  show_toast(state, "暂存文件已接收并保存。");
  auto items = read_staged_items(fields[4]);
  if (!items || items->empty()) return;

  TransferRecord record;
  record.time_ms = state.now_ms();
  record.direction = TransferDirection::Received;
  record.kind = "staging-received";
  record.title = items->size() == 1 ? items->front().name
                                    : state.format("{0} 个项目", {std::to_string(items->size())});
  record.status = state.text("经暂存");
  record.location = state.setting("recvOut");
  record.success = true;
  record.target = std::string(fields[2]);
  record.peer = "staging";
  for (const staging::RestoredStagingItem& item : *items) {
    record.bytes = saturating_add(record.bytes, reported_size(item.path));
    record.item_names.push_back(item.name);
    HistoryItemRecord detail;
    detail.name = item.name;
    detail.original_name = item.name;
    detail.kind = item.kind;
    detail.path = item.path;
    if (item.kind == "text") detail.text = read_staged_text(item.path);
    record.items.push_back(std::move(detail));
  }
  state.append_record(std::move(record));
}

void handle_identity_failure(AppWindow& main_window, AppState& state,
                             const events::IdentityFailed& failed) {
  if (failed.conflict) {
    state.append_log("identity code conflict: " + failed.detail);
    regenerate_occupied_identity_code(state, &main_window);
    return;
  }
  state.remote_online = false;
  state.status_text =
      Wording::sentence("身份码服务启动失败：{0}", {worded_detail(failed.detail, failed.parts)});
  state.append_log(failed.detail);
}

void handle_machine_mismatch(AppWindow& main_window, AppState& state) {
  reset_cloned_device_identity(state, &main_window);
  state.remote_online = false;
  state.receive_restart_after_stop = false;
  const char* text = "远程接收身份码已绑定其他电脑，本机身份已清除。";
  state.status_text = text;
  state.append_log(state.text(text));
  stop_process(state, kReceiveService);
  main_window.set_show_mismatch_dialog(true);
}

// The receive service's identity keep-alive and staging pickup; false for any other line.
bool handle_receive_service_line(AppWindow& main_window, AppState& state, const std::string& key,
                                 std::string_view line) {
  if (auto rest = after_tag(line, kStagingPendingTag)) {
    auto count = trimmed_count(*rest);
    if (count && *count > 0)
      show_toast(state, Wording::sentence("有 {0} 个暂存文件待取，正在自动接收。",
                                          {std::to_string(*count)}));
    log_line(state, key, line);
  } else if (after_tag(line, kStagingErrorTag)) {
    log_line(state, key, line);
    show_toast(state, "暂存文件暂时无法接收，请稍后重试。");
  } else if (after_tag(line, kStagingReceivedTag)) {
    handle_staging_received(state, line);
    log_line(state, key, line);
  } else if (auto token = after_tag(line, kIdentityTokenTag)) {
    // The token is a secret of the identity code: it is stored, never logged.
    state.settings["remoteReceiveToken"] = std::string(*token);
    state.persist_settings();
    state.remote_online = true;
  } else if (line == "REMOTE_IDENTITY_ONLINE") {
    state.remote_online = true;
  } else if (line == "REMOTE_IDENTITY_OFFLINE") {
    state.remote_online = false;
    state.status_text = "身份码服务暂时未连接，正在重试。";
  } else if (line == "REMOTE_IDENTITY_MACHINE_MISMATCH") {
    handle_machine_mismatch(main_window, state);
  } else {
    return false;
  }
  return true;
}

}  // namespace

void handle_engine_event(AppWindow& main_window, AppState& state, UiEvent::EngineEvent event) {
  const std::string& key = event.process_key;
  // A newer engine's fields are passed over; the log tells which, once.
  for (const std::string& field : event.unknown_fields)
    state.append_log("[" + key +
                     "] engine event field this desktop does not know, passed over: " + field);
  if (!event.request_id.empty()) {
    handle_request_event(main_window, state, event.request_id, event);
    return;
  }
  Wording status_before = state.status_text;
  if (auto* fact = std::get_if<events::Event>(&event.fact)) {
    if (const auto* changed = std::get_if<events::ServiceRouteChanged>(fact)) {
      handle_route_change(*changed);
      return;
    }
    if (const auto* failed = std::get_if<events::IdentityFailed>(fact)) {
      if (key == kReceiveService) handle_identity_failure(main_window, state, *failed);
      return;
    }
    handle_plan_write_failure(state, key, *fact);
    interpret_event(state, key, *fact, &main_window);
  } else {
    const auto& unreadable = std::get<UiEvent::UnreadableFact>(event.fact);
    interpret_unreadable_event(state, key, unreadable.error, unreadable.request, &main_window);
  }
  if (state.status_text != status_before) update_transfer_activity_status(state, key);
}

void handle_text_line(AppWindow& main_window, AppState& state, const std::string& key,
                      std::string_view line) {
  if (key == kReceiveService) {
    if (auto rest = after_tag(line, kDesktopRequestTag)) {
      handle_request_line(state, *rest);
      return;
    }
  }
  if (auto rest = after_tag(line, kRelayUsageTag)) {
    handle_relay_usage(state, key, *rest);
    return;
  }
  if (auto announcement = update::announcement::read_announcement_line(key, line)) {
    if (*announcement)
      state.announcement_queue.push_back(std::move(**announcement));
    else
      state.append_log(std::string(update::announcement::kUndecodableLogLine));
    return;
  }
  if (key == kReceiveService && handle_receive_service_line(main_window, state, key, line)) return;
  if (auto port = after_tag(line, kPortFallbackTag)) {
    state.status_text =
        Wording::sentence("固定 UDP 端口 {0} 已被占用，已改用自动端口。", {std::string(*port)});
    update_transfer_activity_status(state, key);
    log_line(state, key, line);
    return;
  }
  // The room's edit token is a secret; the events are told by the human lines beside them.
  if (!line.starts_with(kRoomTokenTag)) log_line(state, key, line);
}

void handle_process_line(AppWindow& main_window, AppState& state, const std::string& key,
                         std::string_view line) {
  if (auto event = engine_event_of_line(key, line))
    handle_engine_event(main_window, state, std::move(*event));
  else
    handle_text_line(main_window, state, key, line);
}

void handle_process_lines(AppWindow& main_window, AppState& state, const std::string& key,
                          std::string_view lines) {
  for_each_process_line(
      lines, [&](std::string_view line) { handle_text_line(main_window, state, key, line); });
}

}  // namespace ui
