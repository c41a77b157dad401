// The history file "history.tsv": one line per record, 17 unpadded base64url fields joined by
// "|", and what loading does to lines written by earlier versions.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/values/transfer_record.h"

namespace ui {

inline constexpr const char* kHistoryFileName = "history.tsv";

// The compact JSON array of the items, keys in the order "kind", "name", "originalName", "path",
// "text".
std::string serialize_history_item_details(const std::vector<HistoryItemRecord>& items);
// An item from a JSON object whose "name" and "kind" are strings; nothing otherwise.
std::optional<HistoryItemRecord> parse_history_item_details(const nlohmann::json& value);
// The display-safe last component of an absolute path at which something exists.
std::optional<std::string> saved_received_filename(const std::string& path);

// One record as its line, without the line feed.
std::string history_line(const TransferRecord& record);
// The whole file: the lines joined by LF, none after the last.
std::string history_file_text(const std::vector<TransferRecord>& records);

struct LoadedHistory {
  std::vector<TransferRecord> records;
  // A received record was repaired, so the file should be written again.
  bool repaired = false;
};

// The records of a file's text, unique ids given, received records repaired, the newest 500 kept.
LoadedHistory parse_history_text(std::string_view text);

// Brings a received record from an earlier version to the names it was saved under; true when
// anything changed.
bool repair_received_record(TransferRecord& record);

}  // namespace ui
