/*
 * Turns a decision's two flags into one word; a default-constructed command yields DECLINE.
 */
#include "engine/receive/transfer_command.h"

namespace engine {

std::string_view decision_word(const AndroidTransferCommand& command) {
  if (command.cancel) return "CANCEL";
  if (command.accept) return "ACCEPT";
  return "DECLINE";
}

}  // namespace engine
