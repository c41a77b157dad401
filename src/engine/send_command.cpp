// The `send` command: the receiver's ticket (given, or resolved from a code), the sender plan from
// standard input, item preparation, the endpoint, one send attempt, the result lines, and the
// cancel and failure notices to the receiver.
#include <fmt/format.h>
#include <atomic>

#include "core/engine_events.h"
#include "core/identity.h"
#include "core/output.h"
#include "core/ticket.h"
#include "engine/cli.h"
#include "engine/commands.h"
#include "engine/diagnostics.h"
#include "engine/endpoint_setup.h"
#include "engine/send/manifest_summary.h"
#include "engine/send/send_sources.h"
#include "engine/send/sender_plan.h"
#include "engine/send_attempt.h"
#include "engine/send_command.h"
#include "engine/sender_input.h"
#include "engine/stop_signals.h"
#include "service/peer_signal.h"
#include "service/resolve.h"
#include "util/async_queue.h"
#include "util/runtime.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using namespace asio::experimental::awaitable_operators;
using Clock = std::chrono::steady_clock;

// File and folder sources share one kind upstream and both come out as ItemKind::File, so nothing
// after this mapping can tell them apart by kind.
SendSource to_send_source(const CliSource& source) {
  SendSource out;
  out.path = source.path;
  switch (source.kind) {
    case CliSource::Kind::FileOrFolder:
      out.kind = ItemKind::File;
      break;
    case CliSource::Kind::TextFile:
      out.kind = ItemKind::Text;
      break;
    case CliSource::Kind::Image:
      out.kind = ItemKind::Image;
      break;
  }
  return out;
}

// Without a room code the ticket is simply the second argument, returned as text and not decoded
// here. With a code, the ticket comes from the rendezvous service, and a failed lookup ends the
// command before any connection exists.
asio::awaitable<util::Result<std::string>> find_ticket(const SendCommandOptions& o) {
  if (!o.room_code) {
    if (o.args.size() < 2) usage("send needs a ticket");
    co_return o.args[1];
  }
  // A second argument counts as a stray ticket only if no option consumed it and it doesn't start
  // with "-". So "send --room CODE file" passes because args[1] is "--room", while "send TICKET
  // --room CODE" is refused.
  if (o.args.size() >= 2 && !o.consumed[1] && !o.args[1].starts_with("-")) {
    co_return util::fail("send --room takes no ticket; use: send --room <CODE> <file> ...");
  }
  KZ_CO_TRY(std::string ticket,
            co_await service::resolve_code_ticket(o.rendezvous_url, *o.room_code));
  // The ticket is decoded here only to compare identities. The comparison is on the exact hex
  // text, so the expected id must be written in the form to_hex() produces. It runs before
  // anything is dialed, and the original ticket string is what gets returned.
  if (o.expected_peer_id) {
    KZ_CO_TRY(p2p::EndpointAddr addr, decode_ticket(ticket));
    if (addr.id.to_hex() != *o.expected_peer_id) {
      co_return util::fail("paired device identity changed; verify the receive code again");
    }
  }
  co_return ticket;
}

// The ticket first, resolved through the rendezvous service when a code was given, then the send.
// Both run inside the race against the user's cancel, so a slow service cannot hold a cancel back.
asio::awaitable<util::Result<void>> find_ticket_and_send(SendCommandOptions o, SendOpts opts,
                                                         std::vector<SendSource> sources,
                                                         std::shared_ptr<ConnectionSlot> slot,
                                                         std::optional<CancelFlag::Reader> cancel) {
  // A failure here leaves the slot empty, so the failure handling further out finds no receiver to
  // notify.
  KZ_CO_TRY(std::string ticket, co_await find_ticket(o));
  co_return co_await run_send(std::move(opts), std::move(ticket), std::move(sources),
                              std::move(slot), std::move(cancel));
}

// A sender stopped by a signal tells its receiver that it cancelled, as a cancel on its input does,
// so the receiver does not wait out the connection; the signal then ends it as it always did.
// The stop signal once one arrived. The notice closes the connection under the running send,
// which then fails on its own; that failure must not end the process with status 1 before the
// signal does.
struct SignalStop {
  // Zero means no signal has arrived; signal numbers are positive, so a nonzero value is the
  // signal itself.
  std::atomic<int> signal{0};
};

// Both shared pointers are taken by value because the task is detached: it may still be waiting
// for a signal after the function that spawned it has returned.
asio::awaitable<void> end_sender_on_signal(std::shared_ptr<ConnectionSlot> slot,
                                           std::shared_ptr<SignalStop> stop) {
  asio::signal_set signals(co_await asio::this_coro::executor);
  // If the signals can't be registered, this task ends quietly and the stop value stays 0, so the
  // send runs on without a notice for signals.
  if (!add_stop_signals(signals)) co_return;
  auto [wait_ec, signal] = co_await signals.async_wait(rt::use_tuple);
  if (wait_ec) co_return;
  // The signal must be recorded before the notice goes out. Closing the connection makes the
  // running send fail, and run_sender_operation reads this value right afterwards to tell a stop
  // from an ordinary failure.
  stop->signal.store(signal);
  // With no connection yet, or one that is already closed, there is nobody to tell and the process
  // ends at once.
  if (auto connection = slot->get(); connection && !connection->close_reason()) {
    log_line(fmt::format("sender stopped by {}; telling the receiver the transfer is cancelled",
                         stop_signal_name(signal)));
    // The notice races a one second timer, so a receiver that doesn't respond cannot keep the
    // process alive.
    co_await (service::send_peer_signal(*connection, service::PeerSignalKind::SenderCancelled,
                                        "sender canceled the transfer") ||
              rt::sleep_for(1s));
    connection->close(0, kCloseSenderCancelled);
    // The close counts once its packet is out.
    co_await (connection->closed() || rt::sleep_for(1s));
  }
  end_by_signal(signal);
}

}  // namespace

// Decodes the ticket, binds an endpoint, runs one batch over it and turns the outcome into log
// lines and events. The early returns all come before the endpoint is bound. After that, success
// and failure both run down to the same cleanup at the end.
asio::awaitable<util::Result<void>> run_send_prepared(PreparedBatch batch, SendOpts opts,
                                                      std::string ticket,
                                                      std::shared_ptr<ConnectionSlot> slot,
                                                      std::optional<CancelFlag::Reader> cancel) {
  KZ_CO_TRY(p2p::EndpointAddr receiver, decode_ticket(ticket));
  // In LAN-only mode the receiver's address is narrowed before it is logged or dialed, and an
  // error from that step ends the send before a socket is bound.
  if (opts.relay.kind == RelayChoice::Kind::LanOnly) {
    KZ_CO_TRY_VOID(restrict_ticket_to_local_lan(receiver));
  }
  log_line("connecting to remote device");
  events::print(events::StageReached{events::SenderStage::Connecting});
  log_line("ticket peer candidates: " + receiver.debug());
  log_line(opts.bind_port == 0 ? std::string("local IPv4 UDP bind port: automatic")
                               : fmt::format("local IPv4 UDP bind port: {}", opts.bind_port));
  EndpointSetup setup;
  setup.relay = opts.relay;
  setup.bind_port = opts.bind_port;
  setup.receive = false;
  setup.label = "bind endpoint";
  KZ_CO_TRY(BoundEndpoint bound, co_await bind_endpoint_with_port_fallback(std::move(setup)));
  std::shared_ptr<p2p::Endpoint> endpoint = bound.endpoint;
  log_line("endpoint id: " + endpoint->id().to_hex());
  log_line(
      fmt::format("probe mode: up to {} dials per batch, {}s each, until a DIRECT path is "
                  "selected",
                  opts.tries, opts.probe_secs));
  // Only the items are moved out of the batch. The two flags are separate members, so they can be
  // read in the same call whatever order the arguments are evaluated in.
  auto result =
      co_await send_batch(endpoint, receiver, std::move(batch.items), batch.streamed_hashes,
                          batch.digests_pending, opts, slot, cancel);
  // Left untouched on the success path, so the default value is what reports success to the
  // caller.
  util::Result<void> outcome;
  if (result.outcome) {
    const auto& ok = *result.outcome;
    // The two values are independent: a batch that had a direct path and later fell back logs
    // ever_direct=true with current_path=RELAY.
    log_line(fmt::format("batch result: receiver verdict OK | ever_direct={} current_path={}",
                         ok.observation->ever_direct.load(),
                         ok.observation->current_direct.load() ? "DIRECT" : "RELAY"));
    events::print(events::SendFinished{});
    std::string matrix;
    for (const auto& record : ok.dials) {
      if (!matrix.empty()) matrix += ' ';
      matrix += record.summary();
    }
    log_line("batch dial matrix: " + matrix);
    log_line(fmt::format("batch summary: {} entries sent", ok.entries));
  } else {
    const util::Error& e = result.outcome.error();
    log_line("batch failed: " + e.chain());
    events::print(events::failure_of(e, false));
    // The slot is empty if the attempt failed before a connection was stored. A receiver that
    // cancelled, failed or already closed gets no notice. Otherwise the notice is sent before the
    // close, since nothing can be sent on a closed connection.
    if (auto connection = slot->get()) {
      if (!connection_closed_by_receiver_cancel(*connection) &&
          !connection_closed_by_receiver_failure(*connection) && !connection->close_reason()) {
        co_await service::send_peer_signal(*connection, service::PeerSignalKind::SenderFailed,
                                           e.chain());
        connection->close(0, "sender-failed");
      }
    }
    outcome = util::fail(e);
  }
  // The guard is released only now, after the failure notice above has used the connection, and
  // the endpoint closes last because the connection runs over it.
  result.guard.reset();
  co_await endpoint->close();
  co_return outcome;
}

asio::awaitable<util::Result<void>> run_send(SendOpts opts, std::string ticket,
                                             std::vector<SendSource> sources,
                                             std::shared_ptr<ConnectionSlot> slot,
                                             std::optional<CancelFlag::Reader> cancel) {
  // The decoded value is dropped; this is an early check, so that a malformed ticket fails before
  // time is spent preparing items. run_send_prepared decodes the ticket again for use.
  KZ_CO_TRY_VOID(decode_ticket(ticket));
  auto start = Clock::now();
  log_line("preparing sender manifest");
  events::print(events::StageReached{events::SenderStage::Preparing});
  KZ_CO_TRY(PreparedBatch batch, co_await prepare_send_items_hashing_later(std::move(sources)));
  log_sender_manifest_summary(batch.items);
  log_line(fmt::format("sender manifest prepared: {} entries in {:.2f}s", batch.items.size(),
                       std::chrono::duration<double>(Clock::now() - start).count()));
  events::print(events::StageReached{events::SenderStage::Prepared});
  co_return co_await run_send_prepared(std::move(batch), std::move(opts), std::move(ticket),
                                       std::move(slot), std::move(cancel));
}

namespace {

// The operation to its end, or to the user's cancel on the input, which tells the receiver first;
// a failure of the sender's own is told to the receiver too.
asio::awaitable<util::Result<void>> run_until_cancel_or_end(
    asio::awaitable<util::Result<void>> operation, std::optional<CancelFlag::Reader> cancel,
    std::shared_ptr<ConnectionSlot> slot) {
  util::Result<void> result;
  // Without a cancel flag there is nothing to race, so the operation is awaited directly in this
  // coroutine.
  if (!cancel) {
    result = co_await std::move(operation);
  } else {
    // The operation runs as a child task so that a cancel can let it wind down for a moment.
    auto done =
        std::make_shared<util::AsyncQueue<util::Result<void>>>(co_await asio::this_coro::executor);
    // The operation and the queue are passed as parameters, not captured. Parameters are kept in
    // the coroutine's own frame, while captures would live in the lambda object, which is gone
    // once this block ends.
    auto runner =
        [](asio::awaitable<util::Result<void>> op,
           std::shared_ptr<util::AsyncQueue<util::Result<void>>> out) -> asio::awaitable<void> {
      out->push(co_await std::move(op));
      out->close();
    };
    rt::TaskHandle task = rt::spawn_scoped(runner(std::move(operation), done));
    // Index 0 means the operation delivered its result, index 1 that the user cancelled first.
    auto first = co_await (done->pop() || wait_for_sender_cancel(*cancel));
    if (first.index() == 1) {
      // After the notice and close, the operation gets up to one second to wind down. Whatever it
      // returns then is ignored, because this branch reports a cancel in any case.
      if (auto connection = slot->get()) {
        co_await service::send_peer_signal(*connection, service::PeerSignalKind::SenderCancelled,
                                           "sender canceled the transfer");
        connection->close(0, "sender-cancelled");
        co_await (done->pop() || rt::sleep_for(1s));
      }
      task.abort();
      log_line("TRANSFER_CANCELLED_BY_SENDER");
      events::print(events::Cancelled{events::Cancelled::By::Sender});
      // The error kind lets callers tell a cancel from a failure. Returning here also skips the
      // SenderFailed notice below.
      co_return util::fail(util::Error("transfer cancelled by sender")
                               .with_kind(util::ErrorKind::CancelledBySender));
    }
    auto finished = std::move(std::get<0>(first));
    // The queue can end without a value if the runner stopped before pushing one; that becomes an
    // error instead of an access to an empty optional.
    result =
        finished ? std::move(*finished) : util::Result<void>(util::fail("send operation ended"));
  }
  if (result) co_return result;
  // Failures before a connection was stored, such as a failed code lookup or item preparation,
  // return from here with only the error.
  auto connection = slot->get();
  if (!connection) co_return result;
  if (connection_closed_by_receiver_cancel(*connection) ||
      connection_closed_by_receiver_failure(*connection) || connection->close_reason()) {
    co_return result;
  }
  co_await service::send_peer_signal(*connection, service::PeerSignalKind::SenderFailed,
                                     result.error().chain());
  connection->close(0, "sender-failed");
  co_return result;
}

}  // namespace

asio::awaitable<util::Result<void>> run_sender_operation(
    asio::awaitable<util::Result<void>> operation, std::optional<CancelFlag::Reader> cancel,
    std::shared_ptr<ConnectionSlot> slot) {
  auto stop = std::make_shared<SignalStop>();
  // The watcher is spawned before the operation is awaited. An asio awaitable starts only when
  // awaited, so ticket lookup and preparation are covered by it too.
  rt::spawn_scoped(end_sender_on_signal(slot, stop)).detach();
  util::Result<void> result = co_await run_until_cancel_or_end(std::move(operation), cancel, slot);
  // Once a signal was recorded, the operation's own result is not returned. The three second wait
  // outlasts the notice's two limits of one second each, leaving the watcher time to end the
  // process itself.
  if (const int signal = stop->signal.load()) {
    // The notice takes at most two seconds; the signal ends the process here if it has not yet.
    co_await rt::sleep_for(3s);
    end_by_signal(signal);
  }
  co_return result;
}

asio::awaitable<util::Result<void>> run_send_command(SendCommandOptions o) {
  std::vector<SendSource> sources;
  for (const auto& s : o.sources) sources.push_back(to_send_source(s));

  std::shared_ptr<sender_input::SenderInput> input;
  // The plan and the cancel commands share one reader of standard input, so it is started once if
  // either option is set.
  if (o.plan_stdin || o.cancel_stdin) {
    auto started = sender_input::SenderInput::start();
    if (!started)
      co_return util::fail(std::move(started.error()).context("start sender input reader"));
    input = *started;
  }
  // The plan's sources replace those from the command line. The plan must be read to its end
  // before the cancel reader starts below, since both take their lines from the same input.
  if (o.plan_stdin) {
    KZ_CO_TRY(sources, co_await read_sender_plan_from_lines(*input));
  }
  std::optional<CancelFlag::Reader> cancel;
  rt::TaskHandle cancel_reader;
  if (o.cancel_stdin) {
    auto [writer, reader] = CancelFlag::make();
    cancel = reader;
    cancel_reader = rt::spawn_scoped(read_sender_cancel_commands(input, std::move(writer)));
  }
  SendOpts opts;
  opts.relay = o.relay;
  // A probe time of 0 is raised to 1, and larger values pass unchanged.
  opts.probe_secs = std::max<uint64_t>(o.probe_secs, 1);
  opts.observe_secs = o.observe_secs;
  opts.tries = o.tries;
  opts.bind_port = o.bind_port;
  auto slot = std::make_shared<ConnectionSlot>();
  // The options are moved away here, so every field needed for opts has to be copied above. The
  // cancel reader goes in twice: the send attempt uses it to decide about redialing, and the outer
  // race uses it to stop the whole operation.
  auto result = co_await run_sender_operation(
      find_ticket_and_send(std::move(o), opts, std::move(sources), slot, cancel), cancel, slot);
  // Once the send is over, no further cancel command matters, so the task reading them is stopped
  // before the result is returned.
  cancel_reader.abort();
  co_return result;
}

}  // namespace engine
