// The `pull` command: the sender's ticket looked up by code, one connection dialled to it, and the
// receive protocol on that connection with automatic acceptance.
#include <atomic>

#include "core/identity.h"
#include "core/output.h"
#include "core/p2p_stream.h"
#include "core/ticket.h"
#include "engine/commands.h"
#include "engine/endpoint_setup.h"
#include "engine/receive/receiver.h"
#include "engine/stream/stream_words.h"
#include "service/resolve.h"
#include "service/room_code.h"
#include "util/runtime.h"

namespace engine {
namespace {

using namespace asio::experimental::awaitable_operators;

// A receiver waits to be dialled and sent to just as `pull` does: told, so that neither side
// waits for the other until a time-out.
asio::awaitable<util::Result<void>> write_pull_magic(p2p::Connection connection) {
  auto bi = co_await connection.open_bi();
  if (!bi) co_return util::fail(std::move(bi.error()));
  P2pSendHalf out(std::move(bi->send));
  KZ_CO_TRY_VOID(co_await out.write_all(kPullMagic));
  co_return co_await out.finish();
}

// A sender opens the transfer stream as soon as it has taken the connection; only a peer that
// has opened none after a while hears that this side pulls, so that a sender never gets a stream
// it did not ask for. One that refuses the stream or is slow to take it is left to the receive
// protocol, which sees its close or its transfer either way.
asio::awaitable<void> announce_pull_to_a_silent_peer(p2p::Connection connection,
                                                     std::shared_ptr<std::atomic<bool>> opened) {
  constexpr auto kSenderOpensWithin = std::chrono::seconds(2);
  constexpr auto kAnnounceWait = std::chrono::seconds(2);
  co_await (connection.closed() || rt::sleep_for(kSenderOpensWithin));
  if (opened->load() || connection.close_reason()) co_return;
  auto r = co_await (write_pull_magic(std::move(connection)) || rt::sleep_for(kAnnounceWait));
  if (r.index() == 0 && !std::get<0>(r)) {
    log_line("could not tell the peer that this side pulls: " + std::get<0>(r).error().chain());
  }
}

// The code led to a receiver: which command sends to it.
util::Error code_of_a_receiver(const std::string& code) {
  const std::string normalized = room::normalize_code(code);
  if (normalized.size() == 10) {
    return util::Error("identity code " + normalized +
                       " belongs to a receiver waiting for its senders (made by recv "
                       "--identity-code): send to it with send --room " +
                       normalized);
  }
  return util::Error("room " + normalized +
                     " belongs to a receiver waiting for its sender (made by recv --room): send "
                     "to it with send --room " +
                     normalized);
}

}  // namespace

asio::awaitable<util::Result<void>> run_pull(PullOptions o) {
  auto resolved = co_await service::resolve_code_ticket(o.rendezvous_url, o.room_code);
  if (!resolved) {
    co_return util::fail(
        std::move(resolved.error()).context("resolve sender room code or identity code"));
  }
  auto sender = decode_ticket(*resolved);
  if (!sender) {
    co_return util::fail(
        std::move(sender.error()).context("sender room contains an invalid ticket"));
  }
  log_line("resolved sender room " + room::normalize_code(o.room_code));
  EndpointSetup setup;
  setup.relay = o.relay;
  setup.bind_port = o.bind_port;
  setup.receive = true;
  setup.label = "bind receiver endpoint";
  KZ_CO_TRY(BoundEndpoint bound, co_await bind_endpoint_with_port_fallback(std::move(setup)));
  log_line("connecting to sender room...");
  auto connection = co_await bound.endpoint->connect(*sender, std::string(kTransferAlpn));
  if (!connection) {
    co_return util::fail(std::move(connection.error()).context("connect to sender room"));
  }
  const p2p::Connection dialled = *connection;
  auto opened = std::make_shared<std::atomic<bool>>(false);
  rt::TaskHandle announce = rt::spawn_scoped(announce_pull_to_a_silent_peer(dialled, opened));
  ReceiveArgs args;
  args.receive_dir = o.out_dir;
  args.reference_instant = std::chrono::steady_clock::now();
  args.request_id = zori_transfer_request_id();
  args.manual_approval = false;
  args.wait_for_close = true;
  args.declines_are_ordinary = false;
  args.peer_opened_stream = opened;
  KZ_CO_TRY(ReceiveOutcome outcome,
            co_await handle_connected_receiver(std::move(*connection), std::move(args)));
  announce.abort();
  co_await bound.endpoint->close();
  if (outcome.kind == ReceiveOutcome::Kind::Declined && connection_closed_by_a_receiver(dialled)) {
    co_return util::fail(code_of_a_receiver(o.room_code));
  }
  if (outcome.kind == ReceiveOutcome::Kind::Declined) {
    co_return util::fail(util::Error("sender closed before starting the transfer")
                             .with_kind(util::ErrorKind::Connection));
  }
  if (!outcome.all_verified) {
    co_return util::fail(outcome.mismatch_error("one or more received file hashes did not match"));
  }
  co_return util::Result<void>{};
}

}  // namespace engine
