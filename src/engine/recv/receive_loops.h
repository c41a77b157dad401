// The receive command's accept loops: the sequential loop (one connection at a time), the desktop
// receive service's concurrent loop with request ids and approval lines, and the LAN loop fed by
// an embedding host's approval commands.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/receive/approval_inputs.h"
#include "engine/receive/receiver.h"
#include "p2p/endpoint.h"
#include "service/room_client.h"
#include "util/asio.h"
#include "util/error.h"

namespace engine {

// Whether the connection comes straight from an IPv4 address of a local IPv4 network.
bool incoming_is_on_local_lan(const p2p::Incoming& incoming);

struct SequentialLoopInputs {
  std::shared_ptr<p2p::Endpoint> endpoint;
  std::filesystem::path out_dir;
  std::chrono::steady_clock::time_point start;
  bool loop = false;
  bool manual_accept = false;
  bool lan_only = false;
  std::shared_ptr<SharedReceiveDirectory> shared_dir;
  std::shared_ptr<DecisionLineQueue> lines;           // with --manual-accept
  std::shared_ptr<AndroidCommandQueue> command_feed;  // from an embedding host
  std::optional<room::RoomHandle> room;
  bool room_claimed = false;  // `room` is a sender's room this receiver claimed
};

asio::awaitable<util::Result<void>> run_sequential_receive_loop(SequentialLoopInputs in);

asio::awaitable<util::Result<void>> run_desktop_concurrent_receive_loop(
    std::chrono::steady_clock::time_point start, std::shared_ptr<p2p::Endpoint> endpoint,
    std::shared_ptr<SharedReceiveDirectory> shared_dir, std::shared_ptr<DecisionLineQueue> lines,
    bool lan_only);

asio::awaitable<util::Result<void>> run_android_lan_receive_loop(
    std::chrono::steady_clock::time_point start, std::shared_ptr<p2p::Endpoint> endpoint,
    std::filesystem::path out_dir, std::shared_ptr<AndroidCommandQueue> feed, bool manual_accept,
    bool lan_only);

}  // namespace engine
