// The engine's subcommands as the command line hands them over: their parsed options and entry
// points.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/receive/approval_inputs.h"
#include "engine/relay_choice.h"
#include "util/asio.h"
#include "util/error.h"

namespace engine {

// What a host that embeds the engine on a mobile receiver knows of that receiver.
struct AndroidReceiverIdentity {
  std::string identity_code;
  std::string secret_key_hex;  // 64 hex digits; the endpoint's secret key
  std::string device_name;
  std::string app_data_dir;
  std::string announcement_language;
  std::optional<std::string> identity_edit_token;
  std::optional<std::string> machine_id_hash;
};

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
  // Only from an embedding host, never from the command line: with both, the receive runs the LAN
  // loop that the host's approval commands drive.
  std::optional<AndroidReceiverIdentity> lan_identity;
  std::shared_ptr<AndroidCommandQueue> command_feed;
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
