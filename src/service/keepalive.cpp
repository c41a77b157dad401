#include "service/keepalive.h"

#include "core/path_watch.h"
#include "core/ticket.h"
#include "p2p/endpoint.h"
#include "service/identity_keepalive.h"
#include "service/room_keepalive.h"
#include "util/runtime.h"

namespace service {

TicketSource endpoint_ticket_source(std::shared_ptr<p2p::Endpoint> endpoint, uint16_t bind_port) {
  return [endpoint = std::move(endpoint), bind_port] {
    p2p::EndpointAddr addr = endpoint->addr();
    engine::add_manual_forward_candidates(addr, bind_port);
    return engine::encode_ticket(addr);
  };
}

void spawn_persistent_receiver_room(std::shared_ptr<p2p::Endpoint> endpoint,
                                    std::optional<std::string> rendezvous_url,
                                    std::string room_code,
                                    std::optional<std::string> known_room_token,
                                    uint16_t bind_port) {
  RoomKeepAliveInputs in{endpoint_ticket_source(std::move(endpoint), bind_port),
                         std::move(rendezvous_url), std::move(room_code),
                         std::move(known_room_token)};
  rt::spawn_scoped([](RoomKeepAliveInputs in) -> asio::awaitable<void> {
    auto client = ServiceClient::build(in.rendezvous_url);
    co_await run_persistent_receiver_room(std::move(client), std::move(in),
                                          KeepAliveOutput::engine());
  }(std::move(in)))
      .detach();
}

void spawn_persistent_receiver_identity(IdentityKeepAliveArgs args) {
  IdentityKeepAliveInputs in;
  in.endpoint_id = args.endpoint->id().to_hex();
  in.ticket = endpoint_ticket_source(std::move(args.endpoint), args.bind_port);
  in.rendezvous_url = std::move(args.base_url);
  in.identity_code = std::move(args.identity_code);
  in.known_edit_token = std::move(args.edit_token);
  in.device_name = std::move(args.device_name);
  in.token_channel = args.token_channel;
  in.machine_id_hash = std::move(args.machine_id_hash);
  in.secret_key_hex = std::move(args.secret_key_hex);
  in.receive_folder = std::move(args.receive_dir);
  in.staged_pickup = std::move(args.staged_pickup);
  rt::spawn_scoped([](IdentityKeepAliveInputs in) -> asio::awaitable<void> {
    auto client = ServiceClient::build(in.rendezvous_url);
    co_await run_persistent_receiver_identity(std::move(client), std::move(in),
                                              KeepAliveOutput::engine());
  }(std::move(in)))
      .detach();
}

}  // namespace service
