// The close reasons peers exchange, the predicates that recognise the peer's reason, and the
// per-connection guard that closes with "session-end" on every exit path.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "p2p/connection.h"
#include "util/runtime.h"

namespace engine {

inline constexpr std::string_view kCloseDone = "done";
inline constexpr std::string_view kCloseSenderCancelled = "sender-cancelled";
inline constexpr std::string_view kCloseSenderFailed = "sender-failed";
inline constexpr std::string_view kCloseReceiverPreflightRejected = "receiver-preflight-rejected";
inline constexpr std::string_view kCloseReceiverDiskSpaceCheckFailed =
    "receiver-disk-space-check-failed";
inline constexpr std::string_view kCloseReceiverDeclined = "receiver-declined";
inline constexpr std::string_view kCloseReceiverCancelled = "receiver-cancelled";
inline constexpr std::string_view kCloseReceiverFailed = "receiver-failed";
inline constexpr std::string_view kCloseSessionEnd = "session-end";
inline constexpr std::string_view kCloseReceiverBusy = "receiver-busy";
inline constexpr std::string_view kCloseReceiverNotASender = "receiver-not-a-sender";
// A receiver lets a connection go on its own in two cases only, each with a reason of its own so
// that a sender still running can tell them from an ordinary end: its sender stopped answering
// before the transfer was approved, or its sender came back on a new connection.
inline constexpr std::string_view kCloseReceiverSenderSilent = "receiver-sender-silent";
inline constexpr std::string_view kCloseReceiverSenderReturned = "receiver-sender-returned";

// A receiver whose every receive slot is taken closes a new connection with "receiver-busy" and
// the seconds after which to try again. A peer that only knows the other reasons sees a close
// during its probe and dials again as it would anyway.
std::string receiver_busy_close_reason(std::chrono::seconds retry_after);
// The wait a "receiver-busy" close of the peer's application asks for; none for another close.
std::optional<std::chrono::seconds> receiver_busy_wait_of(const p2p::CloseError& close);
// The same in the text of an error, for a close that came before the connection was up.
std::optional<std::chrono::seconds> receiver_busy_wait_in(std::string_view error_text);

// The receiver's room shortage on the wire: the preflight rejection's reason followed by what the
// batch needs and what is free, in bytes. A peer that only knows the bare reason still reads a
// preflight rejection; it never recognises that reason by its text.
struct SpaceShortfall {
  uint64_t needed = 0;
  uint64_t available = 0;
  bool operator==(const SpaceShortfall&) const = default;
};
std::string insufficient_space_close_reason(const SpaceShortfall& shortfall);
// The shortfall named by a close of the peer's application; none for any other close.
std::optional<SpaceShortfall> space_shortfall_of(const p2p::CloseError& close);
// "6.00 MiB needed, 3.80 MiB free".
std::string space_shortfall_text(const SpaceShortfall& shortfall);

// Whether the ASCII-lower-cased `close_text` contains `reason`.
bool close_text_has_reason(std::string_view close_text, std::string_view reason);

bool connection_closed_by_sender_cancel(const p2p::Connection& connection);
bool connection_closed_by_sender_failure(const p2p::Connection& connection);
bool connection_closed_by_receiver_cancel(const p2p::Connection& connection);
bool connection_closed_by_receiver_failure(const p2p::Connection& connection);
// Whether the peer's application closed with one of the receiver's reasons ("receiver-…"): the
// peer is a receiver, whichever reason it gave.
bool connection_closed_by_a_receiver(const p2p::Connection& connection);
// What a sender is told when the receiver let its connection go (the two reasons above); none
// for any other close.
std::optional<std::string> receiver_let_go_text(const p2p::Connection& connection);

// Closes its connection with code 0 and "session-end" when dropped (a no-op for the peer when the
// connection was closed before), then aborts the connection's path watcher.
class ConnectionGuard {
 public:
  ConnectionGuard(p2p::Connection connection, rt::TaskHandle task)
      : connection_(std::move(connection)), task_(std::move(task)), armed_(true) {}
  ~ConnectionGuard();
  ConnectionGuard(ConnectionGuard&& other) noexcept
      : connection_(std::move(other.connection_)),
        task_(std::move(other.task_)),
        armed_(std::exchange(other.armed_, false)) {}
  ConnectionGuard& operator=(ConnectionGuard&&) = delete;
  ConnectionGuard(const ConnectionGuard&) = delete;

  const p2p::Connection& connection() const { return connection_; }

 private:
  p2p::Connection connection_;
  rt::TaskHandle task_;
  bool armed_;
};

}  // namespace engine
