// The `recv` command: option checks, the receive endpoint, the ticket, room and identity
// registration, the background tasks of a long-running receiver, and the choice of accept loop.
#include <fmt/format.h>

#include "core/engine_events.h"
#include "core/identity.h"
#include "core/output.h"
#include "core/path_watch.h"
#include "core/ticket.h"
#include "engine/commands.h"
#include "engine/diagnostics.h"
#include "engine/endpoint_port_mapping.h"
#include "engine/endpoint_setup.h"
#include "engine/recv/receive_loops.h"
#include "engine/recv/recv_checks.h"
#include "engine/recv/stdin_commands.h"
#include "engine/recv/ticket_refresh.h"
#include "engine/storage/folder_file_system.h"
#include "service/keepalive.h"
#include "service/room_client.h"
#include "staging/pickup.h"
#include "update/announcement_poller.h"
#include "util/encoding.h"
#include "util/runtime.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// False for an address list that is empty or holds relay entries only.
bool has_ip_addr(const p2p::EndpointAddr& addr) {
  return std::any_of(addr.addrs.begin(), addr.addrs.end(),
                     [](const p2p::TransportAddr& a) { return a.is_ip(); });
}

// Waits up to 10 s for a direct address and lists what the endpoint knows.
asio::awaitable<void> report_discovered_addresses(const p2p::Endpoint& endpoint) {
  // The address is read before the deadline is tested, so the endpoint is looked at once more
  // after the final sleep. Running out of time is not an error: the caller goes on to build a
  // ticket from whatever is known.
  auto deadline = Clock::now() + 10s;
  for (;;) {
    p2p::EndpointAddr addr = endpoint.addr();
    if (has_ip_addr(addr)) {
      log_line("discovered addresses:");
      for (const auto& a : addr.addrs) log_line("  " + a.debug());
      co_return;
    }
    if (Clock::now() >= deadline) {
      log_line("note: no direct IP address discovered after 10s; ticket will carry relay only");
      co_return;
    }
    co_await rt::sleep_for(500ms);
  }
}

// Polls four times a second for about five seconds. False means only that no mapping has shown up
// yet; run_recv then leaves the longer wait to refresh_ticket_on_port_mapping, so the first ticket
// is not held back.
asio::awaitable<bool> wait_for_mapped_addr(const p2p::Endpoint& endpoint) {
  auto deadline = Clock::now() + 5s;
  for (;;) {
    if (carries_port_mapping(endpoint, endpoint.addr())) co_return true;
    if (Clock::now() >= deadline) co_return false;
    co_await rt::sleep_for(250ms);
  }
}

}  // namespace

// Runs the steps in dependency order: the endpoint must be bound before its addresses can make a
// ticket, the ticket must exist before a room can hold it, and the room handle must be settled
// before the background tasks copy it. A failure in any KZ_CO_TRY step returns at once, before an
// accept loop starts.
asio::awaitable<util::Result<void>> run_recv(RecvOptions o) {
  KZ_CO_TRY(RecvDerived d, check_recv_options(o));
  co_await storage::learn_receive_folder_file_system(o.out_dir);
  // Nothing below reads this again; the local keeps the poller object for as long as the command
  // runs.
  std::optional<update::AnnouncementPoller> announcements =
      update::start_recv_announcement_poller(o.loop, d.lan_only, o.rendezvous_url);
  // Taken before the endpoint is bound, so times the loops measure from it include the setup and
  // the waits below.
  Clock::time_point start = Clock::now();
  log_line("starting endpoint...");
  log_line(o.bind_port == 0 ? std::string("local IPv4 UDP bind port: automatic")
                            : fmt::format("local IPv4 UDP bind port: {}", o.bind_port));
  if (o.relay.kind == RelayChoice::Kind::NoRelay) {
    log_line("relay disabled (--no-relay): ticket will carry direct addresses only");
  } else if (d.lan_only) {
    log_line(
        "LAN-only mode: relay and address lookup disabled; no internet services will be "
        "contacted");
  }
  EndpointSetup setup;
  setup.relay = o.relay;
  setup.bind_port = o.bind_port;
  setup.receive = true;
  setup.label = "bind endpoint";
  // With an identity the endpoint gets that identity's key, and so the same endpoint id on each
  // run. A secret that does not decode to 32 bytes ends the command before anything is bound.
  if (o.lan_identity) {
    KZ_CO_TRY(auto seed, util::with_context(hex_decode_32(o.lan_identity->secret_key_hex),
                                            "Android receiver identity secret"));
    setup.secret_key = p2p::SecretKey(seed);
  }
  KZ_CO_TRY(BoundEndpoint bound, co_await bind_endpoint_with_port_fallback(std::move(setup)));
  std::shared_ptr<p2p::Endpoint> endpoint = bound.endpoint;
  // Read back from the endpoint instead of the options, so that it is also filled in when no
  // identity supplied a key.
  std::string secret_hex = util::hex(endpoint->secret_key().seed());
  // A mapping can only come when the port mapper runs for this endpoint: with port mapping
  // switched off, or no IPv4 port to map, waiting for one would only delay the ticket.
  bool mapping_possible = bound.port_mapping.has_value();
  bool mapped = false;
  // Only relay modes wait here, for roughly 15 s at worst: 10 s for a direct address, then 5 s for
  // a mapping. In the other modes `mapped` stays false without anything having been checked.
  if (o.relay.uses_relays()) {
    co_await report_discovered_addresses(*endpoint);
    if (mapping_possible) mapped = co_await wait_for_mapped_addr(*endpoint);
  }
  // The order of these cases matters. `mapped` is also false when nobody waited, so the modes
  // without relays must be sorted out before the later branches speak of a missing mapping. For
  // example, relays on, mapping possible, none after 5 s and bind port 0 reaches the last branch,
  // while a fixed port gets the manual-forward note.
  if (d.lan_only) {
    log_line("LAN-only receiver ready; only same-subnet devices can connect");
  } else if (mapped) {
    log_line("ticket carries a port-mapped address (fast direct expected)");
  } else if (!o.relay.uses_relays()) {
    // Nothing waited for a mapping: the relay line above already said what the ticket carries.
  } else if (!mapping_possible) {
    log_line("note: port mapping off; ticket carries QAD addresses only (direct may take longer)");
  } else if (o.bind_port != 0) {
    log_line(
        fmt::format("note: no automatic {} address after 5s; ticket carries QAD candidates; a "
                    "same-port manual UDP forward for {} may still allow direct",
                    kPortMapperName, o.bind_port));
  } else {
    log_line(
        "note: no port-mapped address after 5s; ticket carries QAD addresses only (direct "
        "may take longer; a late mapping will re-print the ticket)");
  }

  log_line("endpoint id: " + endpoint->id().to_hex());
  p2p::EndpointAddr ticket_addr;
  // A LAN-only ticket takes its address from local_lan_ticket_addr, and failing to get one ends
  // the command. Otherwise the endpoint's current address is used, with the manual-forward
  // candidates added before it is encoded.
  if (d.lan_only) {
    KZ_CO_TRY(ticket_addr, local_lan_ticket_addr(*endpoint));
  } else {
    ticket_addr = endpoint->addr();
    for (const auto& candidate : add_manual_forward_candidates(ticket_addr, o.bind_port)) {
      log_line(fmt::format(
          "ticket includes same-port manual-forward candidate {} (requires router UDP forwarding)",
          p2p::to_string(candidate)));
    }
  }
  // This string is a snapshot: the claim or create call below sends exactly this text, and
  // addresses found later do not change it.
  std::string ticket = encode_ticket(ticket_addr);
  log_line("ticket (send this to the sender):");
  log_line(ticket);
  events::print(events::LanTicket{ticket});

  if (o.room_code) {
    std::string code = room::normalize_code(*o.room_code);
    // The length is measured after normalization: 6 to 8 characters pass, 5 or 9 fail with the
    // CodeFormat kind. By then the ticket has already been printed.
    if (code.size() < 6 || code.size() > 8) {
      co_return util::fail(util::Error("bad --room-code (expected 6–8 letters or digits)")
                               .with_kind(util::ErrorKind::CodeFormat));
    }
    // This room is not put into `room_handle`, so the ticket refresh and the Ctrl-C task below do
    // not act on it.
    service::spawn_persistent_receiver_room(endpoint, o.rendezvous_url, code, o.room_token,
                                            o.bind_port);
  }
  if (d.identity_code) {
    std::string code = room::normalize_code(*d.identity_code);
    // Identity codes have one fixed length, so an 8-character code that would do for a room is
    // refused here.
    if (code.size() != 10) {
      co_return util::fail("bad --identity-code (expected exactly 10 letters or digits)");
    }
    service::IdentityKeepAliveArgs args;
    args.endpoint = endpoint;
    args.base_url = o.rendezvous_url;
    args.identity_code = code;
    args.edit_token = d.identity_token;
    args.device_name = o.lan_identity ? o.lan_identity->device_name : local_device_name();
    args.bind_port = o.bind_port;
    args.token_channel = d.token_channel;
    if (o.lan_identity) args.machine_id_hash = o.lan_identity->machine_id_hash;
    args.secret_key_hex = secret_hex;
    args.receive_dir = o.out_dir;
    // Captures nothing, so it stays valid after this coroutine's frame is gone; everything it
    // needs arrives in the request.
    args.staged_pickup = [](service::StagedPickupRequest r) {
      return staging::receive_pending(std::move(r.rendezvous_url), std::move(r.identity_code),
                                      std::move(r.edit_token), std::move(r.secret_key_hex),
                                      std::move(r.receive_folder));
    };
    service::spawn_persistent_receiver_identity(std::move(args));
  }
  // Stays empty unless a room is claimed or created below. A claim code takes precedence when
  // `room` is set as well.
  std::optional<room::RoomHandle> room_handle;
  if (o.claim_code || o.room) {
    KZ_CO_TRY(room::RoomClient client, room::RoomClient::build(o.rendezvous_url));
    if (o.claim_code) {
      // The handle keeps the edit token from the reply, because later updates and the early close
      // of the room must present it.
      KZ_CO_TRY(room::ClaimedRoom claimed, co_await client.claim(*o.claim_code, ticket));
      log_line("room code: " + claimed.code);
      events::print(events::RoomCode{claimed.code});
      log_line("room claimed; expiry remains 10 minutes from sender creation");
      events::print(events::RoomClaimed{});
      room_handle = room::RoomHandle{client, claimed.code, claimed.edit_token};
    } else {
      KZ_CO_TRY(room::CreatedRoom created, co_await client.create(ticket));
      log_line("room code: " + created.code);
      events::print(events::RoomCode{created.code});
      log_line(
          "note: room code valid 10 minutes from creation; after that a sender must use a "
          "fresh code (anyone who already fetched the ticket can still dial it)");
      room_handle = room::RoomHandle{client, created.code, created.edit_token};
    }
  }
  // Worth starting only if a mapping can still arrive and the printed ticket lacks one. Like the
  // interrupt task, it copies `room_handle`, so starting either above the room block would leave
  // it without a room.
  if (o.relay.uses_relays() && mapping_possible && !mapped) {
    rt::spawn_scoped(refresh_ticket_on_port_mapping(endpoint, room_handle, o.bind_port)).detach();
  }
  rt::spawn_scoped(end_receiver_on_interrupt(room_handle)).detach();
  log_line(o.loop ? "loop mode: this endpoint stays alive for repeated transfers. (Ctrl-C to quit)"
                  : "waiting for a connection... (Ctrl-C to quit)");

  auto shared_dir = std::make_shared<SharedReceiveDirectory>(o.out_dir);
  std::shared_ptr<DecisionLineQueue> lines;
  // Stdin is read only when decisions are made by hand and no command feed supplies them.
  // Otherwise `lines` stays null, which also steers the choice of loop below.
  if (o.manual_accept && !o.command_feed) {
    lines = std::make_shared<DecisionLineQueue>(rt::Runtime::get().executor());
    auto input = sender_input::SenderInput::start(0, kMaxReceiverInputLine);
    if (!input)
      co_return util::fail(std::move(input.error()).context("start receiver input reader"));
    // The detached reader shares ownership of the directory and the queue, so neither disappears
    // under it when this function returns.
    rt::spawn_scoped(read_receiver_stdin(*input, shared_dir, lines)).detach();
  }
  // A request that ended just before the loop did has only asked for its close packet; closing
  // the endpoint sends it, so that its sender hears why at once instead of after the idle time-out.
  if (o.lan_identity && o.command_feed) {
    util::Result<void> ended = co_await run_android_lan_receive_loop(
        start, endpoint, o.out_dir, o.command_feed, o.manual_accept, d.lan_only);
    // The loop's result is held in `ended` so that the close also happens after a failed loop.
    co_await endpoint->close();
    co_return ended;
  }
  // Repeated transfers with typed decisions may overlap, hence the concurrent loop. Loop mode
  // without manual acceptance has no `lines` and falls through to the sequential loop, as does a
  // single receive.
  if (o.loop && lines) {
    util::Result<void> ended = co_await run_desktop_concurrent_receive_loop(
        start, endpoint, shared_dir, lines, d.lan_only);
    co_await endpoint->close();
    co_return ended;
  }
  SequentialLoopInputs in;
  in.endpoint = endpoint;
  in.out_dir = o.out_dir;
  in.start = start;
  in.loop = o.loop;
  in.manual_accept = o.manual_accept;
  in.lan_only = d.lan_only;
  in.shared_dir = shared_dir;
  in.lines = lines;
  in.command_feed = o.command_feed;
  in.room = room_handle;
  // Needed beside the handle, which looks the same for a claimed room and a created one.
  in.room_claimed = o.claim_code.has_value();
  co_return co_await run_sequential_receive_loop(std::move(in));
}

}  // namespace engine
