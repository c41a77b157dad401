// The decision for one incoming transfer, as the desktop's approval commands carry it.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// The decision for one incoming transfer.
struct AndroidTransferCommand {
  uint64_t request_id = 0;
  bool accept = false;
  bool cancel = false;
  friend bool operator==(const AndroidTransferCommand&, const AndroidTransferCommand&) = default;
};

// The decision word a command stands for: "CANCEL" when cancel is set, else "ACCEPT" when accept
// is set, else "DECLINE".
std::string_view decision_word(const AndroidTransferCommand& command);

}  // namespace engine
