// Sending the send list and the Send page's text to an offline favourite through the staging
// area: the checks, the package items, the task and the upload thread; and the small rules the
// rest of the desktop applies to staging history records.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "staging/package.h"
#include "ui/state/app_state.h"
#include "ui/values/transfer_record.h"
#include "util/error.h"

namespace ui {

// True when the upload thread was started; false after a refusal (its reason in the notice) or
// while a staging send already runs (nothing set). The send list is not changed here.
bool start_staging_send(AppState& state, const std::string& text);

// What a staging send packs, in package order, and the history's records of its items.
struct StagingContent {
  std::vector<staging::StagingPackageInput> items;
  std::vector<HistoryItemRecord> records;
};

// The Send page's text and the (deduplicated) send list as package items, or the text of the
// first refusal.
std::variant<StagingContent, Wording> build_staging_content(const AppState& state,
                                                            const std::string& text,
                                                            const std::vector<Attachment>& list);

// Appends the folder's contents below `prefix`, entries sorted by their lower-cased names,
// symbolic links and special files left out.
util::Result<void> collect_staging_folder(const std::filesystem::path& folder,
                                          const std::string& prefix,
                                          std::vector<staging::StagingPackageInput>& items);

// The record's expiry in milliseconds since the Unix epoch; 0 when it carries none.
uint64_t staging_expiry_ms(const TransferRecord& record);
// When the recipient's device was first seen online after the record was staged: its receive
// service collects what waits for it at that heartbeat. 0 while it has not been seen.
uint64_t staging_collected_ms(const TransferRecord& record);
// Notes on a staging record that its recipient came online at `now_ms`; false when the record
// is no staging record, had expired or was noted before.
bool note_staging_collected(TransferRecord& record, uint64_t now_ms);
// "3 小时 5 分", "12 分钟" or "40 秒", a started second counted whole, in the language.
std::string format_staging_remaining(std::string_view language, uint64_t remaining_ms);
// A staging record may be sent again once it expired, while every non-text item still exists.
bool staging_history_can_retry(const TransferRecord& record, uint64_t now_ms);

}  // namespace ui
