// Starting the keep-alive tasks of a long-running receiver from its bound endpoint: the room of a
// fixed pairing code and the identity code. Both run detached under the caller's request ids until
// the process ends (or their own fatal conditions).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "service/keepalive_output.h"
#include "service/staged_pickup.h"

namespace p2p {
class Endpoint;
}

namespace service {

// The endpoint's current address with the manual forward candidates of `bind_port`, as a ticket.
TicketSource endpoint_ticket_source(std::shared_ptr<p2p::Endpoint> endpoint, uint16_t bind_port);

void spawn_persistent_receiver_room(std::shared_ptr<p2p::Endpoint> endpoint,
                                    std::optional<std::string> rendezvous_url,
                                    std::string room_code,
                                    std::optional<std::string> known_room_token,
                                    uint16_t bind_port);

struct IdentityKeepAliveArgs {
  std::shared_ptr<p2p::Endpoint> endpoint;
  std::optional<std::string> base_url;
  std::string identity_code;              // normalised, 10 characters
  std::optional<std::string> edit_token;  // the effective identity token; empty counts as none
  std::string device_name;
  uint16_t bind_port = 0;
  bool token_channel = false;
  std::optional<std::string> machine_id_hash;
  std::string secret_key_hex;
  std::filesystem::path receive_dir;
  StagedPickup staged_pickup;
};

void spawn_persistent_receiver_identity(IdentityKeepAliveArgs args);

}  // namespace service
