// The state one receive keeps from the manifest on, and the phases that share it; internal to the
// receive protocol.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/p2p_stream.h"
#include "core/throughput.h"
#include "engine/receive/batch.h"
#include "engine/receive/close_watch.h"
#include "engine/receive/receiver.h"
#include "engine/storage/allocation.h"
#include "engine/storage/reservations.h"
#include "engine/storage/space.h"
#include "p2p/connection.h"
#include "util/asio.h"
#include "util/error.h"

namespace engine::receive_detail {

using Clock = std::chrono::steady_clock;

struct Session {
  p2p::Connection connection;
  CloseWatch& closes;
  ReceiveArgs& args;
  P2pRecvHalf& in;
  P2pSendHalf& out;
  ReceivedBatch batch;
  std::filesystem::path receive_root;
  storage::DestinationAllocation allocation;
  storage::ReceivePathLease lease;

  // Item phase.
  bool all_verified = true;
  // Indices of the items whose digest did not match, in the order their file work ended.
  std::vector<uint32_t> mismatched;
  uint64_t received_bytes = 0;
  throughput::ThroughputWindow window;
  Clock::time_point payload_start;
  // Claimed once, by the verdict or by the desktop's cancel, whichever comes first.
  std::shared_ptr<std::atomic<bool>> settled = std::make_shared<std::atomic<bool>>(false);
};

inline double mib(uint64_t bytes) {
  return static_cast<double>(bytes) / 1048576.0;
}

// Writes "DECL" (versions 2 and 3) and finishes the reply direction, closes with `reason` and
// prints `line`.
asio::awaitable<util::Result<void>> decline_batch(Session& s, std::string_view reason,
                                                  std::string_view line);

// Declines a batch that does not fit, telling the sender how much room it lacks.
asio::awaitable<util::Result<void>> decline_for_space(Session& s,
                                                      const storage::SpaceShortage& shortage,
                                                      std::string_view line);

// Allocates and reserves the batch's destinations below `root` under RECEIVE_ALLOCATION_LOCK.
asio::awaitable<util::Result<void>> allocate_and_reserve(Session& s,
                                                         const std::filesystem::path& root);

// The receive-folder change after approval: re-allocation and the space re-check in the new
// folder. False when the batch was declined there.
asio::awaitable<util::Result<bool>> adopt_changed_receive_directory(Session& s,
                                                                    std::filesystem::path dir);

// Every item of the batch, in manifest order.
asio::awaitable<util::Result<void>> receive_items(Session& s);

// "RSM3" and "PRG3". They are queued without waiting for the connection: the receiving task goes
// on reading while they leave, in order with every other write (the verdict comes after them), and
// a stream that can no longer take them fails the next awaited write.
void send_resume_offset(P2pSendHalf& out, uint32_t index, uint64_t offset);
void send_receiver_progress(P2pSendHalf& out, uint32_t index, uint64_t bytes);

}  // namespace engine::receive_detail
