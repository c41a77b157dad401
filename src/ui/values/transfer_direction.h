// Which way a transfer went, and the word the history file and the windows' rows key it by.
#pragma once

#include <cstdint>
#include <string_view>

namespace ui {

// `Other` is a stored word this version does not know: it is neither way, shows as incoming and
// is written back as it was read.
enum class TransferDirection : uint8_t { Other, Sent, Received };

constexpr const char* direction_word(TransferDirection direction) {
  switch (direction) {
    case TransferDirection::Sent:
      return "sent";
    case TransferDirection::Received:
      return "received";
    case TransferDirection::Other:
      break;
  }
  return "";
}

// Compared exactly: any word but "sent" and "received" is `Other`.
constexpr TransferDirection direction_from_word(std::string_view word) {
  if (word == direction_word(TransferDirection::Sent)) return TransferDirection::Sent;
  if (word == direction_word(TransferDirection::Received)) return TransferDirection::Received;
  return TransferDirection::Other;
}

}  // namespace ui
