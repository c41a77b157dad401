// The engine's subcommands as the command line hands them over: their parsed options and entry
// points.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/relay_choice.h"
#include "util/asio.h"
#include "util/error.h"

namespace engine {

struct RecvOptions {
  std::string out_dir = ".";
  bool loop = false;
  bool room = false;
  bool manual_accept = false;
  std::optional<std::string> claim_code;
  std::optional<std::string> room_code;
  std::optional<std::string> room_token;
  std::optional<std::string> identity_code;
  std::optional<std::string> identity_token;
  std::optional<std::string> rendezvous_url;
  uint16_t bind_port = 0;
  RelayChoice relay;
};

struct HostOptions {
  std::string room_code;  // normalised, 6 to 8 characters
  uint32_t tries = 4;
  uint64_t probe_secs = 8;
  uint64_t observe_secs = 0;
  uint16_t bind_port = 0;
  std::optional<std::string> rendezvous_url;
  RelayChoice relay;
};

struct PullOptions {
  std::string room_code;  // as typed
  std::string out_dir = ".";
  uint16_t bind_port = 0;
  std::optional<std::string> rendezvous_url;
  RelayChoice relay;
};

// One thing named on the send command line.
struct CliSource {
  enum class Kind { FileOrFolder, TextFile, Image };
  Kind kind;
  std::string path;
  friend bool operator==(const CliSource&, const CliSource&) = default;
};

struct SendCommandOptions {
  // The subcommand's argument words ("send" first) and which of them relay and room options took.
  std::vector<std::string> args;
  std::vector<bool> consumed;
  std::optional<std::string> room_code;
  std::optional<std::string> rendezvous_url;
  std::optional<std::string> expected_peer_id;
  RelayChoice relay;
  std::vector<CliSource> sources;
  uint16_t bind_port = 0;
  uint32_t tries = 4;
  uint64_t probe_secs = 8;
  uint64_t observe_secs = 0;
  bool plan_stdin = false;
  bool cancel_stdin = false;
};

asio::awaitable<util::Result<void>> run_recv(RecvOptions options);
asio::awaitable<util::Result<void>> run_host(HostOptions options);
asio::awaitable<util::Result<void>> run_pull(PullOptions options);
asio::awaitable<util::Result<void>> run_send_command(SendCommandOptions options);

}  // namespace engine
