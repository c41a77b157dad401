#include "engine/close_reasons.h"

#include <string>

namespace engine {
namespace {

bool closed_with(const p2p::Connection& connection, std::string_view reason) {
  auto error = connection.close_reason();
  if (!error) return false;
  return close_text_has_reason(error->to_string(), reason);
}

}  // namespace

bool close_text_has_reason(std::string_view close_text, std::string_view reason) {
  std::string lower(close_text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return lower.find(reason) != std::string::npos;
}

bool connection_closed_by_sender_cancel(const p2p::Connection& c) {
  return closed_with(c, kCloseSenderCancelled);
}
bool connection_closed_by_sender_failure(const p2p::Connection& c) {
  return closed_with(c, kCloseSenderFailed);
}
bool connection_closed_by_receiver_cancel(const p2p::Connection& c) {
  return closed_with(c, kCloseReceiverCancelled);
}
bool connection_closed_by_receiver_failure(const p2p::Connection& c) {
  return closed_with(c, kCloseReceiverFailed);
}

ConnectionGuard::~ConnectionGuard() {
  if (!armed_) return;
  connection_.close(0, kCloseSessionEnd);
  task_.abort();
}

}  // namespace engine
