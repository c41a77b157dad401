// The receiving side of one transfer connection: header and manifest, destinations and the
// preflight checks, approval, item data with resume and progress feedback, the verdict, and the
// failure rule that tells the sender why a receive ended.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/path_watch.h"
#include "engine/close_reasons.h"
#include "engine/receive/approval_inputs.h"
#include "p2p/connection.h"
#include "util/asio.h"
#include "util/error.h"

namespace engine {

// What the accept loops hand over with each connection.
struct ReceiveArgs {
  // The receive root of this batch.
  std::filesystem::path receive_dir;
  // Only for the "connected from" line.
  std::chrono::steady_clock::time_point reference_instant = std::chrono::steady_clock::now();
  uint64_t request_id = 0;
  bool manual_approval = false;
  // The approval inputs; the first one present is the one used.
  std::unique_ptr<ApprovalChannel::Subscription> command_broadcast;
  std::shared_ptr<AndroidCommandQueue> command_queue;
  std::shared_ptr<DecisionLineQueue> decision_lines;
  // Replaced by "SET_OUT"; read again when the request is approved.
  std::shared_ptr<SharedReceiveDirectory> shared_receive_dir;
  // After the verdict, wait (up to 600 s) for the sender to close instead of only for it to take
  // the verdict.
  bool wait_for_close = false;
  // A decline ends without a transfer even when the approval came over the command broadcast.
  bool declines_are_ordinary = false;
  // Set once the peer has opened a stream of its own (`pull` learns from it that its peer sends).
  std::shared_ptr<std::atomic<bool>> peer_opened_stream;
};

// How a receive ended when it did not fail.
struct ReceiveOutcome {
  enum class Kind {
    Declined,  // no transfer took place: a probe, a decline or a preflight rejection
    Finished,  // the verdict was sent
  };
  Kind kind = Kind::Declined;
  bool all_verified = false;
  std::shared_ptr<PathObs> observation;
  // The manifest paths of the items whose digest did not match, in manifest order.
  std::vector<std::string> mismatched;

  static ReceiveOutcome declined() { return {}; }
  static ReceiveOutcome finished(bool verified, std::shared_ptr<PathObs> obs,
                                 std::vector<std::string> mismatched) {
    return {Kind::Finished, verified, std::move(obs), std::move(mismatched)};
  }

  // `message` over the items that did not match, so the error names them.
  util::Error mismatch_error(std::string message) const;
};

// `message` over the items named in `mismatched`: the first, and how many more.
util::Error mismatch_error(const std::vector<std::string>& mismatched, std::string message);

// The protocol's outcome and the guard of its connection, which the caller releases only after it
// has applied the failure rule, so the guard's "session-end" never overtakes a failure close.
struct ReceiveProtocolResult {
  util::Result<ReceiveOutcome> outcome;
  std::unique_ptr<ConnectionGuard> guard;
};

// The receive protocol of one connection.
asio::awaitable<ReceiveProtocolResult> handle_connected_receiver_inner(p2p::Connection connection,
                                                                       ReceiveArgs args);

// Runs the protocol and applies the failure rule: a failure on a connection that is still open and
// that the sender did not end sends the ReceiverFailed signal and closes with "receiver-failed"; a
// sender's cancel turns a failure or a decline into "transfer cancelled by sender".
asio::awaitable<util::Result<ReceiveOutcome>> handle_connected_receiver(p2p::Connection connection,
                                                                        ReceiveArgs args);

// Closes the connection with "receiver-cancelled" when the desktop cancels this request before
// `settled` has been claimed by the verdict, claiming it itself; ends when the connection closes,
// the broadcast does or the verdict has claimed `settled`.
asio::awaitable<void> watch_receiver_cancel(p2p::Connection connection,
                                            std::unique_ptr<ApprovalChannel::Subscription> commands,
                                            uint64_t request_id,
                                            std::shared_ptr<std::atomic<bool>> settled);

}  // namespace engine
