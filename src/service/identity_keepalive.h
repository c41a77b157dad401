// The identity keep-alive task of a long-running receiver: registers its identity code (or
// re-announces it with a known edit token), sends a heartbeat with a fresh ticket every 60 seconds,
// reports the state in status lines, and collects staged files when a heartbeat says some wait.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "service/client.h"
#include "service/keepalive_output.h"
#include "service/staged_pickup.h"
#include "util/asio.h"
#include "util/error.h"

namespace service {

struct IdentityKeepAliveInputs {
  TicketSource ticket;
  std::optional<std::string> rendezvous_url;
  std::string identity_code;                    // normalised, 10 characters
  std::optional<std::string> known_edit_token;  // empty counts as none
  std::string device_name;
  std::string endpoint_id;  // 64 lower-case hex digits of the endpoint's public key
  bool token_channel = false;
  std::optional<std::string> machine_id_hash;  // machine_id_hash() when none
  std::string secret_key_hex;
  std::filesystem::path receive_folder;
  // Collects the staged files when a heartbeat says some wait.
  StagedPickup staged_pickup;
};

// The task itself, over the client built from the rendezvous URL (or the error of building it).
asio::awaitable<void> run_persistent_receiver_identity(util::Result<ServiceClient> client,
                                                       IdentityKeepAliveInputs inputs,
                                                       KeepAliveOutput out);

}  // namespace service
