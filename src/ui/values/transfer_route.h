// The connection a transfer runs over, and the key the windows' method icons compare.
#pragma once

#include <cstdint>
#include <string_view>

namespace ui {

// `Unknown` is a history record's route when the transfer did not end in this run; `Connecting`
// a sender's before its path is chosen.
enum class TransferRoute : uint8_t { Unknown, Direct, Relay, Staging, Connecting };

// The icon key of a route: also the Chinese source text where the key is shown as a word.
constexpr const char* route_key(TransferRoute route) {
  switch (route) {
    case TransferRoute::Direct:
      return "P2P";
    case TransferRoute::Relay:
      return "中继";
    case TransferRoute::Staging:
      return "staging";
    case TransferRoute::Connecting:
      return "连接中";
    case TransferRoute::Unknown:
      break;
  }
  return "未知";
}

}  // namespace ui
