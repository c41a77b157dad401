// What a history record shows: its items, their detail rows and summary, and whether it is listed
// under the page's filter and search.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/values/row_records.h"
#include "ui/values/transfer_record.h"

namespace ui {

struct AppState;
class AppWindow;

// The record's items; for records written before items existed, one per listed name.
std::vector<HistoryItemRecord> history_item_details(const TransferRecord& record);
// "text", "image", "folder" or "file".
std::string history_detail_kind(const HistoryItemRecord& item);
std::string history_content_summary(std::string_view language,
                                    const std::vector<HistoryItemRecord>& items);
// One item's detail row; fills the state's preview and folder-count caches.
HistoryDetailRow make_history_detail_row(AppState& state, const HistoryItemRecord& item,
                                         std::string_view language);
// `search` is already in lower case.
bool history_record_is_visible(const std::vector<TransferRecord>& records, std::string_view filter,
                               std::string_view search, const TransferRecord& record);
// The same answer for many records of one list: the received folders, which may hide the files
// received into them, are found once instead of once per record.
class HistoryVisibility {
 public:
  HistoryVisibility(const std::vector<TransferRecord>& records, std::string_view filter,
                    std::string_view search);
  bool operator()(const TransferRecord& record) const;

 private:
  std::vector<const TransferRecord*> received_folders_;
  std::string_view filter_, search_;
};
// The ids of the listed records, newest first.
std::vector<std::string> visible_history_ids(const AppState& state);
// The pairing code a target label "配对码 …" names, or "".
std::string history_pairing_code(std::string_view target);

// Unicode lower case, as the search compares.
std::string lower_case(std::string_view text);

}  // namespace ui
