// One entry of the transfer history and what deleting entries waits for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/values/history_item_record.h"
#include "ui/values/transfer_direction.h"
#include "ui/values/transfer_route.h"

namespace ui {

struct TransferRecord {
  std::string id;
  uint64_t time_ms = 0;
  TransferDirection direction = TransferDirection::Other;
  // The stored word of an `Other` direction, written back as it was read.
  std::string other_direction_word{};
  std::string kind;
  std::string title;
  std::string status;
  std::string location;
  bool success = false;
  std::string target;
  uint64_t bytes = 0;
  std::string peer;
  std::vector<std::string> item_names;
  std::vector<HistoryItemRecord> items;
  bool cancelled = false;
  bool declined = false;
  std::string peer_endpoint_id;
  std::string cancelling_side;
  // The connection of a transfer that ended in this run; not kept in the file.
  TransferRoute method = TransferRoute::Unknown;
  bool operator==(const TransferRecord&) const = default;
};

// The word the history file and the History rows key the record's direction by.
inline std::string stored_direction_word(const TransferRecord& record) {
  return record.direction == TransferDirection::Other ? record.other_direction_word
                                                      : direction_word(record.direction);
}

// The deletion the History page asks to confirm: everything, or the listed record ids.
struct HistoryDeleteRequest {
  bool all = false;
  std::vector<std::string> record_ids;
};

inline constexpr size_t kHistoryLimit = 500;

}  // namespace ui
