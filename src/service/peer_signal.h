// Peer control signals: a cancel or failure notice with a short reason, sent on a stream of its own
// ("KNS1") over the transfer connection and confirmed by a three-step handshake.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/stream_io.h"
#include "p2p/connection.h"
#include "util/asio.h"
#include "util/error.h"
#include "util/runtime.h"

namespace service {

enum class PeerSignalKind : uint8_t {
  SenderCancelled = 1,
  SenderFailed = 2,
  ReceiverCancelled = 3,
  ReceiverFailed = 4,
};

util::Result<PeerSignalKind> peer_signal_kind_from_wire(uint8_t byte);
const char* peer_signal_kind_name(PeerSignalKind kind);

struct PeerSignal {
  PeerSignalKind kind;
  uint64_t id = 0;
  std::string reason;
};

inline constexpr engine::Word kPeerSignalMagic = {'K', 'N', 'S', '1'};
inline constexpr size_t kMaxPeerReasonBytes = 512;

// The longest prefix of `reason` that fits in 512 bytes without splitting a character.
std::string bounded_peer_reason(std::string_view reason);

// Sends one signal with up to three attempts of 2 s each; the outcome is only logged.
asio::awaitable<void> send_peer_signal(p2p::Connection connection, PeerSignalKind kind,
                                       std::string reason);

// The receiving side of one signal stream whose "KNS1" header was already read. `taken` gets the
// signal once the peer has committed it and before the receipt goes out: the peer may close the
// connection as soon as it holds the receipt, and this side's program may end with that close, so
// whatever must be known of the signal by then (its status line, a failure reason) is done there.
asio::awaitable<util::Result<PeerSignal>> receive_peer_signal(
    engine::RecvHalf& in, engine::SendHalf& out,
    std::function<void(const PeerSignal&)> taken = nullptr);

// Prints the status line of a received signal.
void log_received_peer_signal(const PeerSignal& signal);

// Prints "TRANSFER_CANCELLED_BY_SENDER" unless it was printed for this connection before: the
// sender's signal and the receiver's own view of the sender's close report one and the same cancel,
// and whoever reads the line counts each one as a cancel.
void log_sender_cancelled_once(const p2p::Connection& connection);

// Accepts signal streams on `connection` for as long as it lives and prints each signal once.
rt::TaskHandle spawn_peer_signal_listener(p2p::Connection connection);

// The reason of the first failure signal (SenderFailed or ReceiverFailed) that the listener of
// `connection` received, so the side that fails because its peer went away can say why.
std::optional<std::string> received_failure_reason(const p2p::Connection& connection);

// How many entries the two functions above keep, over all connections whose state still lives.
size_t peer_signal_record_count();

}  // namespace service
