// The History page's values: the footer and counts, the filter and search, and the rows with the
// open entry's detail blocks and image previews.
#include <climits>
#include <ctime>
#include <optional>
#include <unordered_set>

#include "ui/composer/clipboard_images.h"
#include "ui/composer/send_list.h"
#include "ui/history/history_details.h"
#include "ui/localisation/localisation.h"
#include "ui/publishing/publish.h"
#include "ui/staging_send/staging_send.h"
#include "ui/tasks/failure_kinds.h"
#include "ui/tasks/task_rows.h"
#include "ui/values/format.h"
#include "ui/values/qt_values.h"
#include "ui/windows/list_model.h"
#include "util/encoding.h"

namespace ui {
namespace {

// Turns transfer records into list rows and keeps the finished rows in a memo on the state. Both
// the summary step and the rows step ask current_history_rows for that memo, so whichever runs
// first pays for a rebuild and the other reuses it. The rebuild walks the records from last to
// first, drops those the filter and search hide, and adds group labels and times to what
// record_row makes. The rows step then refreshes only the live rows, collects the detail blocks of
// the open ones and hands everything to the models.
struct LocalDate {
  // The values come straight from std::tm and are only compared with each other. Real days of the
  // year start at 0, so the default -1 equals no date read from the calendar.
  int year = 0, yday = -1;
  bool operator==(const LocalDate&) const = default;
};

// Gives no date when the local calendar cannot express the time; the row builder then files the
// record under "older".
std::optional<LocalDate> local_date(int64_t seconds) {
  std::time_t t = std::time_t(seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return std::nullopt;
  return LocalDate{local.tm_year, local.tm_yday};
}

// The order of the tests matters. Once a collected entry has returned, a staging entry that is not
// expired has now < expiry, so the unsigned expiry - now cannot wrap. The third staging test is
// reached by expired entries alone.
std::string summary_of(const TransferRecord& record, const std::vector<HistoryItemRecord>& details,
                       const std::string& language, bool expired, uint64_t expiry, uint64_t now) {
  if (record.kind == "staging" && staging_collected_ms(record) != 0)
    return ui_text(language, "已暂存 · 对方设备上线后已取件");
  if (record.kind == "staging" && !expired)
    return translated(language, "已暂存 · 等待对方取件（剩余 {0}） · 仅对方可取",
                      {format_staging_remaining(language, expiry - now)});
  if (record.kind == "staging") return ui_text(language, "已过期 · 对方未取件");
  // A cancelled record with no items has nothing to summarise, so its stored status stands in, or
  // a fixed sentence if that is blank. A cancelled record with items gets the usual content
  // summary.
  if (record.cancelled && details.empty()) {
    std::string status(util::trim(record.status));
    return status.empty() ? ui_text(language, "已取消，未完成任何项目") : status;
  }
  return history_content_summary(language, details);
}

// Returns the source text, which the caller translates. A refusal is tested before a cancellation,
// so a record marked as both reads "接收方拒绝".
std::string status_text_of(const TransferRecord& record, bool expired) {
  if (record.kind == "staging")
    return staging_collected_ms(record) != 0 ? "已取件" : expired ? "已过期" : "等待对方取件";
  if (record.declined) return "接收方拒绝";
  if (record.cancelled)
    return record.cancelling_side == "receiver" ? "接收方取消"
           : record.cancelling_side == "sender" ? "发送方取消"
                                                : "已取消";
  return record.success ? "成功" : "失败";
}

// Returns source text for the caller to translate. A kind not listed here reads as a plain file.
std::string kind_label_of(const std::string& kind) {
  if (kind == "staging-received") return "经暂存";
  if (kind == "staging") return "暂存";
  if (kind == "batch") return "多个项目";
  if (kind == "folder" || kind == "directory") return "文件夹";
  if (kind == "text") return "文本";
  if (kind == "image" || kind == "clipboard-image") return "剪贴板图片";
  return "文件";
}

// Text, clipboard image and staging records get a fixed title whatever their own title says; the
// rest show the title stored in the record.
std::string title_of(const TransferRecord& record, const std::string& language) {
  if (record.kind == "text") return ui_text(language, "文本消息");
  if (record.kind == "clipboard-image") return ui_text(language, "剪贴板图片");
  if (record.kind == "staging") return ui_text(language, "暂存包");
  if (record.kind == "batch") return ui_text_for_display(language, record.title);
  return shown_label(language, record.title);
}

// Why a transfer failed, as its record keeps it: "" for every other outcome.
std::string failure_reason(const TransferRecord& record) {
  // An expired staging entry is shown as failed too, but its summary already says why, so it gives
  // no reason here.
  if (record.success || record.cancelled || record.declined || record.kind == "staging") return "";
  return std::string(util::trim(record.status));
}

// One item with a non-blank name, a path or a text is enough. Items without any of these would
// open to nothing.
bool can_expand(const std::vector<HistoryItemRecord>& details) {
  for (const auto& item : details)
    if (!util::trim(item.name).empty() || !item.path.empty() || !item.text.empty()) return true;
  return false;
}

// Shared by the open entries of one pass: each appends its blocks behind those of the entry
// before.
struct DetailBlocks {
  std::vector<HistoryDetailRow> details;
  std::vector<HistoryImagePreviewRow> previews;
};

// The open entry's blocks: a content block for its failure reason, texts and previews, then one
// row per item that is no text.
int add_detail_blocks(AppState& state, const TransferRecord& record, const std::string& language,
                      DetailBlocks& out) {
  const std::vector<HistoryItemRecord> items = history_item_details(record);
  // A failed entry opens with its reason, above what was sent.
  std::string texts = failure_for_display(language, failure_reason(record));
  // False when there is no failure reason, so that the first text does not start with a blank
  // line.
  bool any_text = !texts.empty();
  std::vector<HistoryDetailRow> rows;
  std::vector<HistoryImagePreviewRow> previews;
  for (const auto& item : items) {
    if (history_detail_kind(item) == "text") {
      // The separator goes before every text but the first. Reason R and texts a and b give R, a
      // and b with a blank line between neighbours. Texts make no row of their own, hence the
      // continue.
      texts += (any_text ? "\n\n" : "") + item.text;
      any_text = true;
      continue;
    }
    HistoryDetailRow row = make_history_detail_row(state, item, language);
    row.file_summary = qt(ui_text_for_display(language, row.file_summary.toStdString()));
    // An image with a preview appears twice: here as a preview, and below as its own row.
    if (row.kind == "image" && row.has_preview_image)
      previews.push_back({row.path, row.preview_image});
    rows.push_back(std::move(row));
  }
  // Only after the loop is it known whether there is any text or preview, so the content block is
  // put in front of the finished rows.
  if (any_text || !previews.empty()) {
    HistoryDetailRow content;
    content.kind = "content";
    content.name = qt(ui_text(language, "内容"));
    content.text_content = qt(texts);
    // The block is 60 taller when it has previews to hold.
    content.row_height = previews.empty() ? 106 : 166;
    rows.insert(rows.begin(), std::move(content));
  }
  // Adds the row heights plus a gap of 6 before each row but the first: a content block of 106 and
  // a row of 40 give 106 + 6 + 40 = 152. The last row has no divider.
  int height = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].show_divider = i + 1 < rows.size();
    height += rows[i].row_height + (i ? 6 : 0);
  }
  // Appends instead of assigning, since `out` may already hold the blocks of other open entries.
  // The height returned covers this entry alone.
  out.details.insert(out.details.end(), rows.begin(), rows.end());
  out.previews.insert(out.previews.end(), previews.begin(), previews.end());
  return height;
}

// One record's row, apart from its group label, its time and its detail blocks.
HistoryRow record_row(const AppState& state, const TransferRecord& record,
                      const std::string& language, uint64_t now) {
  HistoryRow row;
  row.id = qt(record.id);
  row.selected = state.selected_history.contains(record.id);
  auto details = history_item_details(record);
  // A failed entry without usable items can still be opened, because its reason is something to
  // show.
  row.can_expand = can_expand(details) || !failure_reason(record).empty();
  // An id left in expanded_history does not open a row that has nothing to show.
  row.expanded = row.can_expand && state.expanded_history.contains(record.id);
  uint64_t expiry = staging_expiry_ms(record);
  // A collected entry does not expire, and the moment now == expiry already counts as expired.
  bool expired = record.kind == "staging" && now >= expiry && staging_collected_ms(record) == 0;
  row.summary = qt(
      ui_text_for_display(language, summary_of(record, details, language, expired, expiry, now)));
  // These are fixed keys, not shown text. Expired and declined come first, so a record both
  // declined and cancelled is "failed".
  row.status = expired || record.declined || (!record.success && !record.cancelled) ? "failed"
               : record.cancelled                                                   ? "cancelled"
                                                                                    : "success";
  row.status_text = qt(ui_text(language, status_text_of(record, expired)));
  row.kind_label = qt(ui_text(language, kind_label_of(record.kind)));
  row.title = qt(title_of(record, language));
  row.direction = qt(stored_direction_word(record));
  row.direction_text = qt(translated(
      language, record.direction == TransferDirection::Sent ? "发送给 {0}" : "接收自 {0}",
      {shown_label(language, peer_name_for_id(state, record.target))}));
  // A key for the method icon, which compares it: translated, it would match no icon.
  row.method = qt(route_key(record.method));
  row.route = int(record.method);
  // Success and a refusal rule out a retry, a cancellation does not. Where this says no, the
  // staging rule gets its own say, which depends on the time and so can change between passes.
  row.can_retry =
      record.direction == TransferDirection::Sent && !record.success && !record.declined;
  if (!row.can_retry) row.can_retry = staging_history_can_retry(record, now);
  return row;
}

// The first moment after `now_ms` at which "today" or "yesterday" names another date; soon when
// the local calendar cannot be read.
uint64_t next_day_change_ms(uint64_t now_ms) {
  // Adds a day and lets mktime normalise the date, so 31 January becomes "32 January" and then 1
  // February. tm_isdst is -1 because the next day may have another daylight saving offset than
  // this one.
  auto next_midnight = [](int64_t seconds) -> std::optional<int64_t> {
    std::time_t t = std::time_t(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return std::nullopt;
    local.tm_mday += 1;
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    local.tm_isdst = -1;
    std::time_t next = std::mktime(&local);
    // -1 is how mktime reports failure. A result not after the start time is refused too, as it
    // would set an expiry that has already passed.
    if (next == std::time_t(-1) || next <= t) return std::nullopt;
    return int64_t(next);
  };
  int64_t seconds = int64_t(now_ms / 1000);
  auto today_ends = next_midnight(seconds);
  // "Yesterday" is the date 86400 seconds ago, just as the row builder computes it. On a day of 25
  // hours that point enters today at 23:00, an hour before midnight, so the earlier of the two
  // moments is taken. On ordinary days both are the same.
  auto yesterday_ends = next_midnight(seconds - 86400);
  // Without a calendar the rows hold for one second only, so the dates are soon tried again.
  if (!today_ends || !yesterday_ends) return now_ms + 1000;
  return uint64_t(std::min(*today_ends, *yesterday_ends + 86400)) * 1000;
}

}  // namespace

// Building the 500 rows of a full history is most of a pass, and between two passes the history
// rarely changes: the rows are built again when the records, the filter, the search, the selection,
// the open entries or the language changed, or the day turned under the group labels. Staging
// entries (their remaining time, and whether the files a retry needs are still there) and open
// entries (their detail blocks read the files) are built again on every pass.
struct HistoryRowsMemo {
  // A copy of the history the rows were made from; record_of_row points into this copy.
  std::vector<TransferRecord> records;
  std::string filter, search, language;
  std::unordered_set<std::string> selected, expanded;
  // Both start at 0, so a new memo fails the time test and gets built on first use.
  uint64_t built_ms = 0, valid_until_ms = 0;
  std::vector<HistoryRow> rows;
  std::vector<size_t> record_of_row;  // index into `records`
  std::vector<size_t> live_rows;      // staging and open entries, in row order
  // Stays false while no row is visible, so an empty list does not read as fully selected.
  bool all_visible_selected = false;
};

namespace {

// The cheap tests come first and the comparison of all records last, where it runs only if
// everything else matches. A clock set back before built_ms also forces a rebuild.
bool memo_is_current(const HistoryRowsMemo& memo, const AppState& state,
                     const std::string& language, uint64_t now) {
  return now >= memo.built_ms && now < memo.valid_until_ms && memo.language == language &&
         memo.filter == state.history_filter && memo.search == state.history_search &&
         memo.selected == state.selected_history && memo.expanded == state.expanded_history &&
         memo.records == state.history;
}

// The memo of this state, built again when it does not hold for the state any more.
HistoryRowsMemo& current_history_rows(AppState& state, const std::string& language) {
  uint64_t now = state.now_ms();
  if (!state.history_rows_memo) state.history_rows_memo = std::make_shared<HistoryRowsMemo>();
  HistoryRowsMemo& memo = *state.history_rows_memo;
  if (memo_is_current(memo, state, language, now)) return memo;
  // Stores every input that memo_is_current compares. An input added to one must be added to the
  // other, or rows go stale or are rebuilt at each call.
  memo.records = state.history;
  memo.filter = state.history_filter;
  memo.search = state.history_search;
  memo.language = language;
  memo.selected = state.selected_history;
  memo.expanded = state.expanded_history;
  memo.built_ms = now;
  memo.valid_until_ms = next_day_change_ms(now);
  memo.rows.clear();
  memo.record_of_row.clear();
  memo.live_rows.clear();
  memo.all_visible_selected = false;
  // Lower-cased once for the whole loop. memo.search keeps the text as typed, because that is what
  // gets compared with the state.
  std::string search = lower_case(memo.search);
  auto today = local_date(int64_t(now / 1000));
  auto yesterday = local_date(int64_t(now / 1000) - 86400);
  std::string previous_group;
  bool all_selected = true;
  const HistoryVisibility visible(memo.records, memo.filter, search);
  // Counts down from the last record. The test happens before the decrement, so index 0 is still
  // visited, an empty history does nothing and the unsigned index is not used after it wraps.
  for (size_t index = memo.records.size(); index-- > 0;) {
    const TransferRecord& record = memo.records[index];
    if (!visible(record)) continue;
    HistoryRow row = record_row(state, record, language, now);
    auto date = local_date(int64_t(record.time_ms / 1000));
    std::string group = date && today && *date == *today           ? "today"
                        : date && yesterday && *date == *yesterday ? "yesterday"
                                                                   : "older";
    // Only the first row of a run gets a label: today, today, older gives "今天", nothing, "更早".
    // previous_group starts empty, so the first visible row is labelled. Hidden records were
    // skipped above and do not break a run.
    if (group != previous_group)
      row.group_label = qt(ui_text(language, group == "today"       ? "今天"
                                             : group == "yesterday" ? "昨天"
                                                                    : "更早"));
    previous_group = group;
    row.time_with_date = group == "older";
    row.time_text = qt(format_timestamp(record.time_ms, row.time_with_date));
    all_selected = all_selected && row.selected;
    // Must come before the push_back: the current size is the index this row is about to get.
    if (record.kind == "staging" || row.expanded) memo.live_rows.push_back(memo.rows.size());
    memo.rows.push_back(std::move(row));
    // Grows in step with rows, so row k always belongs to records[record_of_row[k]].
    memo.record_of_row.push_back(index);
  }
  memo.all_visible_selected = all_selected && !memo.rows.empty();
  return memo;
}

}  // namespace

// The totals cover the whole history, whatever the filter and search hide; only the "all selected"
// flag is about visible rows.
void publish_history_summary(AppWindow& window, AppState& state, const std::string& language) {
  size_t sent = 0, received = 0;
  for (const auto& record : state.history) {
    if (record.direction == TransferDirection::Sent) ++sent;
    if (record.direction == TransferDirection::Received) ++received;
  }
  window.set_all_visible_history_selected(
      current_history_rows(state, language).all_visible_selected);
  window.set_footer_history_summary(qt(translated(
      language, "共 {0} 条历史记录，发送 {1} 条，接收 {2} 条",
      {std::to_string(state.history.size()), std::to_string(sent), std::to_string(received)})));
  window.set_history_total_count(capped(state.history.size()));
  window.set_selected_history_count(capped(state.selected_history.size()));
  window.set_history_management(state.history_management);
  const auto& pending = state.pending_history_delete;
  window.set_show_history_delete_dialog(pending.has_value());
  window.set_history_delete_all(pending && pending->all);
  // Deleting everything counts the whole history and ignores record_ids. With nothing pending the
  // dialog is hidden and the count is 0.
  window.set_history_delete_count(!pending       ? 0
                                  : pending->all ? capped(state.history.size())
                                                 : capped(pending->record_ids.size()));
}

void publish_history_query(AppWindow& window, AppState& state, const std::string&) {
  window.set_history_filter(qt(state.history_filter));
  window.set_history_search(qt(state.history_search));
}

void publish_history_rows(AppWindow&, AppState& state, const std::string& language) {
  HistoryRowsMemo& memo = current_history_rows(state, language);
  // Read afresh, since the memo may have been built passes ago and the remaining time of staging
  // entries depends on it.
  uint64_t now = state.now_ms();
  DetailBlocks built;
  for (size_t k : memo.live_rows) {
    const TransferRecord& record = memo.records[memo.record_of_row[k]];
    HistoryRow row = record_row(state, record, language, now);
    HistoryRow& kept = memo.rows[k];
    // The label and the time depend on neighbouring rows and on the day, which record_row does not
    // know, so they are carried over from the row being replaced.
    row.group_label = kept.group_label;
    row.time_with_date = kept.time_with_date;
    row.time_text = kept.time_text;
    // live_rows is in row order, so the blocks of several open entries are collected in the order
    // their rows appear.
    if (row.expanded) row.details_height = add_detail_blocks(state, record, language, built);
    kept = std::move(row);
  }
  // When no entry is open, the two detail lists are empty and the models are updated with that.
  update_model(*state.models.history_items, memo.rows);
  update_model(*state.models.history_details, built.details);
  update_model(*state.models.history_image_previews, built.previews);
}

}  // namespace ui
