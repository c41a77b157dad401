// The results of the workers that talk to the identity and staging services: adding a paired
// device, the favourites' online check, the staging capabilities, and the progress and end of a
// staging send to an offline favourite.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/identity.h"
#include "core/ticket.h"
#include "ui/devices/favorites.h"
#include "ui/dispatch/poll_events.h"
#include "ui/history/recorders.h"
#include "ui/localisation/localisation.h"
#include "ui/staging_send/staging_send.h"
#include "ui/tasks/failure_details.h"
#include "ui/tasks/task_groups.h"
#include "ui/values/format.h"
#include "ui/values/qt_values.h"
#include "ui/windows/windows.h"
#include "util/encoding.h"

namespace ui {
namespace {

using std::chrono::seconds;

// Serves two cases: the code is already a favourite's, or a new code leads to a known endpoint.
constexpr const char* kAlreadyFavorite = "此设备已在常用设备中。";

// The record's ticket when the record says online and the ticket belongs to the endpoint; a
// ticket of another endpoint is never kept.
std::optional<std::string> kept_ticket(const room::IdentityRecord& record,
                                       const std::string& endpoint) {
  if (!record.online || !record.ticket) return std::nullopt;
  // A ticket whose endpoint cannot be read is dropped just like a foreign one.
  auto ticket_endpoint = engine::ticket_endpoint_id(*record.ticket);
  if (!ticket_endpoint || *ticket_endpoint != endpoint) return std::nullopt;
  return record.ticket;
}

// A selected favourite stays selected only while it can be reached: online with its own ticket,
// or offline while staging can carry the send.
void check_favorite_selection(AppState& state) {
  // A selection that yields no favourite key is left alone.
  auto endpoint = favorite_key_of(state.selected_device);
  if (endpoint && !favorite_selectable(state, *endpoint)) state.selected_device.clear();
}

// The dialog gets the text through state.text(), while `status_text` keeps the source string.
void show_add_device_status(AppWindow& window, AppState& state, const char* text) {
  window.set_add_device_status(qt(state.text(text)));
  state.status_text = text;
}

// Also empties the code field and the pending mark, so the next opening does not show the last
// attempt.
void close_add_device_dialog(AppWindow& window) {
  window.set_show_add_device_dialog(false);
  window.set_add_device_code(QString());
  window.set_add_device_pending(false);
}

// Ends in one of four ways: refused as this device's own code, refused as invalid, merged into a
// favourite with the same endpoint, or handed to the naming dialog. Only the merge changes the
// favourites here.
void add_looked_up_device(AppWindow& window, AppState& state, const std::string& code,
                          const room::IdentityRecord& record) {
  std::string endpoint(util::trim(record.endpoint_id));
  auto own = engine::identity_endpoint_id_from_secret(state.setting("remoteReceiveSecret"));
  // When no own id can be derived from the secret, this check is skipped and the lookup goes on.
  if (own && *own == endpoint) {
    state.notice.clear();
    show_add_device_status(window, state, "不能添加本机身份码。");
    return;
  }
  auto ticket = kept_ticket(record, endpoint);
  // A missing ticket is fine for an offline device, which is added without one. An online device
  // must come with a ticket of its own endpoint, so online with a foreign ticket is refused.
  if (endpoint.empty() || (record.online && !ticket)) {
    state.append_log(fmt::format(
        "identity lookup for {} returned an invalid endpoint identity or ticket", code));
    show_add_device_status(window, state,
                           "添加远程设备失败：身份服务返回的设备身份无效，请稍后重试。");
    return;
  }
  // The caller has already turned away codes that a favourite holds, so this is a known endpoint
  // under another code. The entry keeps its name and takes over the new code and ticket.
  if (auto known = state.favorites.find(endpoint); known != state.favorites.end()) {
    known->second.code = code;
    known->second.ticket = ticket;
    known->second.needs_repair = false;
    state.persist_favorites();
    state.status_text = kAlreadyFavorite;
    close_add_device_dialog(window);
    return;
  }
  std::string name(util::trim(record.name));
  if (name.empty()) name = state.text("远程设备");
  // Parked under its code while the user picks a name; the dialog is tied to it through
  // `naming_device`, which carries the same code.
  state.paired_candidates[code] = PairedDeviceCandidate{code, endpoint, ticket};
  state.naming_device = NamingDevice{code, false};
  close_add_device_dialog(window);
  window.set_device_name_dialog_title(qt(state.text("添加常用设备")));
  window.set_device_name_dialog_value(qt(name));
  window.set_device_name_dialog_valid(true);
  window.set_show_device_name_dialog(true);
  state.status_text =
      record.online ? "身份码已验证，请设置名称。" : "身份码已验证，设备离线；请设置名称。";
}

// A u64 written in decimal with an optional "+", nothing else.
std::optional<uint64_t> read_u64(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text such as "12a", and the error check refuses a value too
  // large for 64 bits. A second "+" or a "-" fails as well, since from_chars takes no sign for an
  // unsigned type.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The limit of a "staging_source_too_large:{size}:{limit}" error: the second of the pieces after
// the marker that read as numbers.
std::optional<uint64_t> staging_size_limit(std::string_view error) {
  constexpr std::string_view marker = "staging_source_too_large:";
  auto at = error.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = error.substr(at + marker.size());
  std::vector<uint64_t> numbers;
  // Pieces that are not numbers are skipped. After the marker, "700:500:x" gives 700 and 500, so
  // the limit is 500, and "abc:700:500" gives the same. "700:500 bytes" has only one numeric piece
  // and gives none.
  while (numbers.size() < 2) {
    size_t colon = rest.find(':');
    if (auto number = read_u64(rest.substr(0, colon))) numbers.push_back(*number);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  if (numbers.size() < 2) return std::nullopt;
  return numbers[1];
}

// The needles must be written in lower case, since they are compared with a lower-cased error; a
// capital letter would never match.
struct FailureMessage {
  std::vector<std::string_view> needles;
  std::string_view message;
};

// The first row whose substring the lower-cased error contains wins, so the longer
// "sender_quota_exceeded" comes before "quota_exceeded".
const std::array<FailureMessage, 13>& staging_failure_table() {
  // The bare "not_found" has to stay below the receiver and sender rows as well, because it is
  // part of both and would hide their more exact messages.
  static const std::array<FailureMessage, 13> table = {{
      {{"receiver_not_found"}, "对方身份码未注册，无法暂存。"},
      {{"sender_not_found"}, "本机身份码尚未注册，暂时无法发送到暂存。"},
      {{"sender_quota_exceeded"}, "本设备暂存件已达上限，请等对方取件后再试。"},
      {{"quota_exceeded"}, "暂存空间已满，请稍后重试或直接发送给在线设备。"},
      {{"staging_disabled"}, "服务器暂存功能当前不可用，请稍后重试。"},
      {{"forbidden"}, "暂存身份验证失败，请稍后重试。"},
      {{"bad_size"}, "打包后的暂存内容超过服务器单件大小限制，请改为在线直传或拆分后重试。"},
      {{"storage_unavailable"}, "暂存存储服务暂时无法连接，请稍后重试。"},
      {{"missingcontentlength", "length required"},
       "暂存存储服务拒绝了上传请求，请检查网络或稍后重试。"},
      {{"upload_incomplete", "size_mismatch"}, "暂存上传未完整完成，请重新发送。"},
      {{"bad_meta", "bad_hash", "bad_code"}, "暂存请求信息无效，请检查身份设置后重试。"},
      {{"not_found"}, "暂存目标不存在，请检查对方身份码后重试。"},
      {{"internal"}, "暂存服务器发生错误，请稍后重试。"},
  }};
  return table;
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  // Changes only the ASCII letters, so the bytes of Chinese text in an error stay intact and the
  // locale plays no part.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return lower;
}

// Builds the History entry of a finished staging send. Its kind, its direction and the identity
// code in `peer_endpoint_id` are what note_collected_staging() later finds it by; if the favourite
// is gone by now, that code is not set and the entry cannot be matched.
TransferRecord staging_history_record(const AppState& state,
                                      const staging::StagingUploadReceipt& receipt,
                                      const UiEvent::StagingSendResult& event) {
  TransferRecord record;
  record.time_ms = state.now_ms();
  record.direction = TransferDirection::Sent;
  record.kind = "staging";
  record.title = state.text("暂存包");
  record.status = state.text("仅对方设备可取");
  // The ordered JSON type keeps the keys in the order written here.
  nlohmann::ordered_json location = {{"expires_at_ms", receipt.expires_at_ms},
                                     {"id", receipt.id},
                                     {"transfer_id", receipt.transfer_id}};
  record.location = location.dump();
  record.success = true;
  record.target = event.target_label;
  record.bytes = receipt.file_size;
  record.peer = state.text("暂存");
  for (const auto& item : event.items) record.item_names.push_back(item.name);
  record.items = event.items;
  // The retry finds the favourite again by its identity code, which a rename does not change.
  if (auto favorite = state.favorites.find(event.receiver_endpoint_id);
      favorite != state.favorites.end())
    record.peer_endpoint_id = favorite->second.code;
  return record;
}

// Settles the task, the attachments and the History after an upload. `sources` is what was sent,
// as taken from the state by the caller, which has already cleared it there.
void staging_send_succeeded(AppState& state, const std::optional<std::string>& task_id,
                            const std::vector<std::filesystem::path>& sources,
                            const staging::StagingUploadReceipt& receipt,
                            const UiEvent::StagingSendResult& event) {
  if (task_id) {
    // Goes through the whole list, as several tasks can share the group; each gets the size of the
    // uploaded package as both total and done.
    for (auto& task : state.send_tasks) {
      if (task.group != *task_id) continue;
      task.status = TaskStatus::Complete;
      task.total_bytes = receipt.file_size;
      task.done_bytes = receipt.file_size;
      task.speed = 0;
    }
    schedule_task_archive(state, *task_id);
  }
  // Removes just the attachments that were part of this send; those added while it ran stay for
  // the next one.
  std::erase_if(state.attachments, [&](const Attachment& item) {
    return std::find(sources.begin(), sources.end(), std::filesystem::path(item.path)) !=
           sources.end();
  });
  schedule_folder_filter_preview(state);
  state.append_record(staging_history_record(state, receipt, event));
  state.notice.clear();
  show_toast(state, "已暂存，对方设备上线后取件；只有对方设备能取走，知道身份码的人取不走。");
}

// A paired device seen online after something was staged for it has collected it: its receive
// service takes what waits for it at the heartbeat that put it online. The History stops
// counting down to the expiry then.
void note_collected_staging(AppState& state, const std::string& code,
                            const room::IdentityRecord& record) {
  const uint64_t now = state.now_ms();
  bool noted = false;
  for (auto& entry : state.history) {
    // For staging entries this field holds the identity code and not an endpoint id, hence the
    // comparison with `code`.
    if (entry.kind != "staging" || entry.direction != TransferDirection::Sent ||
        entry.peer_endpoint_id != code)
      continue;
    // A heartbeat from before the staging cannot have collected it.
    if (record.last_seen_secs != 0 && record.last_seen_secs * 1000 + 999 < entry.time_ms) continue;
    // `|=` does not short-circuit, so every matching entry is noted even after the first one
    // changed. The History is then saved once, after the loop.
    noted |= note_staging_collected(entry, now);
  }
  if (noted) state.persist_history();
}

}  // namespace

void handle_paired_device_found(AppWindow& main_window, AppState& state,
                                UiEvent::PairedDeviceFound event) {
  // The marks of a running check are taken back before any of the exits below, so none of them
  // leaves the dialog waiting.
  state.verifying_codes.erase(event.code);
  main_window.set_add_device_verifying(false);
  main_window.set_add_device_status(QString());
  // Looked at before the result: a code that is already a favourite's gets that answer even when
  // its lookup failed.
  bool already = std::any_of(state.favorites.begin(), state.favorites.end(),
                             [&](const auto& entry) { return entry.second.code == event.code; });
  if (already) {
    show_add_device_status(main_window, state, kAlreadyFavorite);
    return;
  }
  // The failure side of the variant is itself optional: without a text, the lookup ended without a
  // usable identity, and the log says so in its own words.
  if (const auto* failure = std::get_if<std::optional<std::string>>(&event.result)) {
    state.append_log(fmt::format(
        "identity code lookup failed for {}: {}", event.code,
        failure->value_or("identity was not found or returned no valid device identity")));
    state.notice.clear();
    show_add_device_status(main_window, state,
                           "添加远程设备失败：请确认对方身份码已注册，再核对身份码和网络后重试。");
    return;
  }
  add_looked_up_device(main_window, state, event.code,
                       std::get<room::IdentityRecord>(event.result));
}

// Updates the ticket and the repair mark of the favourite with this code, then checks the
// selection again, since losing the ticket can make the selected device unreachable.
void handle_favorite_status(AppState& state, UiEvent::FavoriteStatus event) {
  auto favorite = std::find_if(state.favorites.begin(), state.favorites.end(),
                               [&](const auto& entry) { return entry.second.code == event.code; });
  if (favorite != state.favorites.end()) {
    FavoriteDevice& device = favorite->second;
    // Without a record nothing is known against the pairing, so the repair mark is cleared, but
    // the old ticket is not kept.
    if (!event.record) {
      device.ticket.reset();
      device.needs_repair = false;
    } else if (event.record->endpoint_id == device.endpoint_id) {
      auto ticket = kept_ticket(*event.record, device.endpoint_id);
      // Online without a ticket of its own means the pairing needs repair; offline without one is
      // normal. Computed before the next line moves the ticket away.
      device.needs_repair = event.record->online && !ticket;
      device.ticket = std::move(ticket);
    } else {
      // The code now leads to another endpoint than the one that was paired, so its ticket must
      // not be used for this favourite.
      device.needs_repair = true;
      device.ticket.reset();
    }
    if (event.record && event.record->online && event.record->endpoint_id == device.endpoint_id)
      note_collected_staging(state, device.code, *event.record);
  }
  check_favorite_selection(state);
}

void handle_staging_capabilities(AppState& state, UiEvent::StagingCapabilitiesChecked event) {
  state.staging_capabilities_running = false;
  if (!event.capabilities) {
    // Old capabilities are not kept after a failed query, which is tried again after one minute
    // instead of ten.
    state.staging_capabilities = {};
    state.staging_capabilities_due = state.now() + seconds(60);
    if (event.error)
      state.append_log(fmt::format("staging capabilities query failed: {}", *event.error));
  } else {
    state.staging_capabilities = *event.capabilities;
    state.staging_capabilities_due = state.now() + seconds(600);
  }
  // Needed after both outcomes, as an offline favourite can stay selected only while staging can
  // take the send.
  check_favorite_selection(state);
}

void handle_staging_progress(AppState& state, const UiEvent::StagingUploadProgress& event) {
  // Drops reports of an earlier upload that were still in the queue when it ended or a new one
  // began.
  if (!state.staging_upload_active || event.upload_id != state.staging_upload_id) return;
  uint64_t sent = event.bytes_sent, total = event.total_bytes;
  uint64_t percent = 0;
  if (total != 0) {
    constexpr uint64_t max = std::numeric_limits<uint64_t>::max();
    // Saturates where the multiplication by 100 would wrap. In the usual range, 50 of 200 bytes
    // gives 5000 / 200 = 25; 300 of 200 gives 150, which the next line caps at 100. An unknown
    // total of 0 leaves the percentage at 0.
    uint64_t scaled = sent > max / 100 ? max : sent * 100;
    percent = std::min<uint64_t>(scaled / total, 100);
  }
  state.staging_percent = uint32_t(percent);
  state.staging_work_status = Wording::sentence(
      "暂存 {0}：{1} / {2}", {Wording::verbatim(event.label), Wording::verbatim(format_bytes(sent)),
                              Wording::verbatim(format_bytes(total))});
  // Once cancelling was asked for, the task row is no longer touched, so a late report cannot set
  // it back to transferring; the percentage and the status line above still follow.
  if (!state.staging_task_id || (state.staging_cancel && state.staging_cancel->load())) return;
  auto task =
      std::find_if(state.send_tasks.begin(), state.send_tasks.end(),
                   [&](const TransferTask& t) { return t.group == *state.staging_task_id; });
  if (task == state.send_tasks.end()) return;
  task->total_bytes = total;
  task->status = TaskStatus::Transferring;
  // The speed comes from the task's own sampler, which is fed the running byte count and the
  // current time.
  task->speed = task->throughput.sample_at(sent, state.now());
  task->done_bytes = sent;
}

// Ends the current upload. The state of the upload is cleared first, for every outcome, and what
// the branches still need is taken out into locals.
void handle_staging_result(AppState& state, UiEvent::StagingSendResult event) {
  // A result with another id must not clear the state of the upload that runs now.
  if (event.upload_id != state.staging_upload_id) return;
  std::optional<std::string> task_id = std::exchange(state.staging_task_id, std::nullopt);
  state.staging_cancel.reset();
  state.staging_upload_active = false;
  state.staging_percent = 0;
  state.staging_work_status.clear();
  std::vector<std::filesystem::path> sources = std::exchange(state.staging_sources, {});

  // Success is tested before the cancel mark: an upload that finished although it was cancelled
  // has a receipt and is recorded as sent.
  if (const auto* receipt = std::get_if<staging::StagingUploadReceipt>(&event.outcome)) {
    staging_send_succeeded(state, task_id, sources, *receipt, event);
  } else if (event.cancelled) {
    if (task_id) {
      append_task_group_history(state, *task_id, true, false, true, false, false, "已取消");
      schedule_task_archive(state, *task_id);
    }
  } else {
    Wording message =
        staging_failure_message(worded_detail(std::get<std::string>(event.outcome), event.parts));
    if (task_id) {
      append_task_group_history(state, *task_id, true, false, false, false, false, message);
      schedule_task_archive(state, *task_id);
    }
    // Copied here, because the next line moves the message into the toast.
    state.notice = message;
    show_toast(state, std::move(message));
  }
  // Due at once, so the capabilities are asked for again after each ended upload, whatever its
  // outcome.
  state.staging_capabilities_due = state.now();
  state.refresh_staging_capabilities(true);
}

// Tries the size limit first, then the table, and falls back to a sentence that carries the
// original wording inside it, so an unknown error still shows its detail.
Wording staging_failure_message(const Wording& worded) {
  const std::string error = worded.source_text();
  if (auto limit = staging_size_limit(error))
    return Wording::sentence("暂存功能不能超过总大小 {0}", {format_bytes(*limit)});
  // The size marker above is matched in its exact case, the table without regard to case:
  // "MissingContentLength" finds the row for "missingcontentlength".
  std::string lower = ascii_lower(error);
  for (const auto& row : staging_failure_table())
    for (auto needle : row.needles)
      if (lower.find(needle) != std::string::npos) return Wording::sentence(row.message);
  return Wording::sentence("暂存发送失败：{0}", std::vector{worded});
}

}  // namespace ui
