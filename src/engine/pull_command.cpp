// The `pull` command: the sender's ticket looked up by code, one connection dialled to it, and the
// receive protocol on that connection with automatic acceptance.
#include "core/identity.h"
#include "core/output.h"
#include "core/ticket.h"
#include "engine/commands.h"
#include "engine/endpoint_setup.h"
#include "engine/receive/receiver.h"
#include "service/resolve.h"
#include "service/room_code.h"

namespace engine {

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
  ReceiveArgs args;
  args.receive_dir = o.out_dir;
  args.reference_instant = std::chrono::steady_clock::now();
  args.request_id = zori_transfer_request_id();
  args.manual_approval = false;
  args.wait_for_close = true;
  args.declines_are_ordinary = false;
  KZ_CO_TRY(ReceiveOutcome outcome,
            co_await handle_connected_receiver(std::move(*connection), std::move(args)));
  co_await bound.endpoint->close();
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
