#include "engine/receive/receiver.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <random>
#include <unordered_set>

#include "core/engine_events.h"
#include "core/output.h"
#include "engine/receive/live_receives.h"
#include "engine/receive/request_description.h"
#include "engine/receive/session.h"
#include "engine/receive/silence_watch.h"
#include "engine/storage/folder_file_system.h"
#include "engine/storage/space.h"
#include "engine/stream/stream_format.h"
#include "fs/safe_fs.h"
#include "service/peer_signal.h"
#include "util/encoding.h"
#include "util/memory.h"
#include "util/runtime.h"

namespace engine {

using receive_detail::Clock;
using receive_detail::mib;
using receive_detail::Session;
namespace fs = std::filesystem;
using namespace asio::experimental::awaitable_operators;

namespace {

constexpr auto kHeaderWait = std::chrono::seconds(2);
constexpr auto kPeerSignalWait = std::chrono::seconds(2);
constexpr auto kKeepAlivePeriod = std::chrono::seconds(10);
constexpr auto kAcknowledgementWait = std::chrono::seconds(30);
constexpr auto kSenderCloseWait = std::chrono::seconds(600);
constexpr Word kPeerSignalHeader = {'K', 'N', 'S', '1'};

// `op`'s result, or none when `limit` passed first.
template <typename T>
asio::awaitable<std::optional<T>> within(asio::awaitable<T> op, Clock::duration limit) {
  asio::steady_timer timer(co_await asio::this_coro::executor, limit);
  auto r = co_await (std::move(op) || timer.async_wait(rt::use_tuple));
  if (r.index() == 0) co_return std::get<0>(std::move(r));
  co_return std::nullopt;
}

std::minstd_rand& coin() {
  static thread_local std::minstd_rand rng{std::random_device{}()};
  return rng;
}

asio::awaitable<util::Result<void>> write_word(SendHalf& out, ReplyWord word) {
  const Word bytes = reply_word_bytes(word);
  co_return co_await out.write_all(bytes);
}

std::string close_text(const std::optional<p2p::CloseError>& e) {
  return e ? e->to_string() : "None";
}

// The end of a connection on which no transfer header arrived.
util::Result<ReceiveOutcome> connection_ended_before_transfer(const p2p::Connection& conn,
                                                              std::optional<std::string> error) {
  if (connection_closed_by_sender_cancel(conn)) {
    return util::fail(util::Error(error ? "transfer cancelled by sender: " + *error
                                        : std::string("transfer cancelled by sender"))
                          .with_kind(util::ErrorKind::CancelledBySender));
  }
  if (connection_closed_by_sender_failure(conn)) {
    return util::fail(error ? "sender failed before starting transfer: " + *error
                            : std::string("sender failed before starting transfer"));
  }
  log_line(fmt::format("probe closed: conn={} reason={}", conn.stable_id(),
                       error ? *error : close_text(conn.close_reason())));
  return ReceiveOutcome::declined();
}

// Streams until one starts with "KAVR"; peer signals before the transfer are logged once each.
// None: the connection ended without a transfer (the outcome is then in `ended`).
asio::awaitable<std::optional<p2p::BiStream>> accept_transfer_stream(
    const p2p::Connection& conn, CloseWatch& closes, util::Result<ReceiveOutcome>& ended,
    const std::shared_ptr<std::atomic<bool>>& opened) {
  std::unordered_set<uint64_t> seen_signals;
  for (;;) {
    auto next = co_await (conn.accept_bi() || closes.wait());
    if (next.index() == 1) {
      ended = connection_ended_before_transfer(conn, std::get<1>(next).to_string());
      co_return std::nullopt;
    }
    auto stream = std::get<0>(std::move(next));
    if (!stream) {
      ended = connection_ended_before_transfer(conn, std::nullopt);
      co_return std::nullopt;
    }
    if (opened) opened->store(true);
    P2pRecvHalf in(std::move(stream->recv));
    P2pSendHalf out(std::move(stream->send));
    auto header = co_await within(read_word(in), kHeaderWait);
    if (!header || !*header) {
      log_line("stream closed before transfer header");
      continue;
    }
    if (**header == kPeerSignalHeader) {
      auto signal = co_await within(service::receive_peer_signal(in, out), kPeerSignalWait);
      if (!signal) {
        log_line("timed out receiving peer signal before transfer");
      } else if (!*signal) {
        log_line("invalid peer signal before transfer: " + signal->error().chain());
      } else if (seen_signals.insert((*signal)->id).second) {
        service::log_received_peer_signal(**signal);
      }
      continue;
    }
    if (**header == kTransferMagic) {
      co_return p2p::BiStream{std::move(out.stream()), std::move(in.stream())};
    }
    if (**header == kPullMagic) {
      log_line(
          fmt::format("receiver {} dialled this receiver to be sent to (pull); told it this "
                      "side receives too",
                      conn.remote_id().to_hex()));
      conn.close(0, kCloseReceiverNotASender);
      ended = ReceiveOutcome::declined();
      co_return std::nullopt;
    }
    ended = util::fail("unsupported transfer batch header");
    co_return std::nullopt;
  }
}

// The size limit and the free-space check; false when the batch was declined.
asio::awaitable<util::Result<bool>> preflight(Session& s) {
  const ReceivedBatch& b = s.batch;
  if (b.total_bytes > kReceiveBatchSizeLimit) {
    log_line(
        fmt::format("RECEIVE_REJECTED_SIZE_LIMIT\t{}\t{}", b.total_bytes, kReceiveBatchSizeLimit));
    events::print(events::RequestRefused{events::RequestRefused::Why::SizeLimit, b.total_bytes,
                                         kReceiveBatchSizeLimit});
    KZ_CO_TRY_VOID(co_await receive_detail::decline_batch(s, kCloseReceiverPreflightRejected,
                                                          "receiver declined incoming transfer"));
    co_return false;
  }
  auto space = co_await storage::destination_space_failure(
      s.receive_root, b.kinds, b.sizes, s.allocation.needs_no_room(), s.allocation.partial_bytes);
  if (!space) {
    log_line("could not check destination disk space: " + space.error().message());
    log_line("RECEIVE_REJECTED_DISK_SPACE_CHECK_FAILED");
    events::print(events::RequestRefused{events::RequestRefused::Why::SpaceCheckFailed});
    KZ_CO_TRY_VOID(co_await receive_detail::decline_batch(s, kCloseReceiverDiskSpaceCheckFailed,
                                                          "receiver declined incoming transfer"));
    co_return false;
  }
  if (*space) {
    KZ_CO_TRY_VOID(co_await receive_detail::decline_for_space(
        s, **space, "receiver declined incoming transfer"));
    co_return false;
  }
  co_return true;
}

// The decision word from the first approval input present, if one has arrived.
struct Decision {
  std::optional<std::string> word;
  bool input_ended = false;  // the approval input has ended: no decision can come any more
};

util::Result<Decision> take_decision(ReceiveArgs& args) {
  auto from_commands = [&](auto&& next, bool end_is_failure) -> util::Result<Decision> {
    for (;;) {
      auto [command, closed] = next();
      if (command) {
        if (command->request_id == args.request_id) {
          return Decision{std::string(decision_word(*command))};
        }
        continue;
      }
      if (closed && end_is_failure) return util::fail("Android receive approval channel closed");
      return Decision{std::nullopt, closed};
    }
  };
  if (args.command_broadcast) {
    return from_commands(
        [&] {
          for (;;) {
            auto r = args.command_broadcast->try_recv();
            // A lagged subscription just goes on with what is left.
            if (r.command || r.closed || !r.lagged) {
              return std::pair<std::optional<AndroidTransferCommand>, bool>(r.command, r.closed);
            }
          }
        },
        false);
  }
  if (args.command_queue) {
    return from_commands(
        [&] {
          auto command = args.command_queue->try_pop();
          return std::pair<std::optional<AndroidTransferCommand>, bool>(
              command, !command && args.command_queue->closed_and_empty());
        },
        true);
  }
  if (args.decision_lines) {
    if (auto line = args.decision_lines->try_pop()) return Decision{std::string(util::trim(*line))};
    return Decision{std::nullopt, args.decision_lines->closed_and_empty()};
  }
  return util::fail("manual approval input is not available");
}

bool decision_ready(ReceiveArgs& args) {
  if (args.command_broadcast) return args.command_broadcast->ready();
  if (args.command_queue) return args.command_queue->ready();
  if (args.decision_lines) return args.decision_lines->ready();
  return true;
}

asio::awaitable<void> wait_for_decision_input(ReceiveArgs& args) {
  if (args.command_broadcast) {
    co_await args.command_broadcast->wait_ready();
  } else if (args.command_queue) {
    co_await args.command_queue->wait_ready();
  } else if (args.decision_lines) {
    co_await args.decision_lines->wait_ready();
  }
}

// The failure of an approval wait whose sender closed the connection; a sender that withdrew its
// request is told to the UI.
util::Error sender_gone_while_waiting(const Session& s) {
  std::string text = close_text(s.connection.close_reason());
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.find(kCloseSenderCancelled) != std::string::npos) {
    log_line("INCOMING_REQUEST_CANCELLED_BY_SENDER");
    events::print(events::RequestWithdrawn{});
  }
  return util::Error("sender disconnected while waiting for receive approval: " + text);
}

// The manual approval wait. Returns the decision word, or none when the approval input has ended.
// (No switch with co_await in its cases: GCC 12 crashed on this coroutine at -O2 -g in some build
// folders.)
asio::awaitable<util::Result<std::optional<std::string>>> await_manual_decision(
    Session& s, Clock::time_point started) {
  const ReceivedBatch& b = s.batch;
  const std::string peer_id = s.connection.remote_id().to_hex();
  std::string description = encode_incoming_request(b, peer_id, s.args.request_id);
  log_line(fmt::format("incoming request ready for UI after {:.2f}s; awaiting receiver decision",
                       std::chrono::duration<double>(Clock::now() - started).count()));
  log_line("INCOMING_REQUEST\t" + description);
  if (events::event_lines_wanted())
    events::print(
        events::request_incoming_of(incoming_request_json(b, peer_id, s.args.request_id)));
  description.clear();

  const bool keep_alive = b.version >= 2;
  // The first tick is taken at once; the next is due one period after the request line.
  Clock::time_point next_tick = Clock::now() + kKeepAlivePeriod;
  enum Event { Input, Tick, Closed };
  for (;;) {
    std::optional<Event> event;
    // Events already there are taken in a random order so none is favoured.
    const int first = static_cast<int>(coin()() % 3);
    for (int k = 0; k < 3 && !event; ++k) {
      switch ((first + k) % 3) {
        case Input:
          if (decision_ready(s.args)) event = Input;
          break;
        case Tick:
          if (keep_alive && Clock::now() >= next_tick) event = Tick;
          break;
        case Closed:
          if (s.connection.close_reason()) event = Closed;
          break;
      }
    }
    if (!event) {
      asio::steady_timer timer(
          co_await asio::this_coro::executor,
          keep_alive ? next_tick : Clock::now() + std::chrono::hours(24 * 365));
      auto r = co_await (wait_for_decision_input(s.args) || timer.async_wait(rt::use_tuple) ||
                         s.closes.wait());
      event = r.index() == 0 ? Input : r.index() == 1 ? Tick : Closed;
      if (*event == Tick && Clock::now() < next_tick) continue;
    }
    if (*event == Closed) co_return util::fail(sender_gone_while_waiting(s));
    if (*event == Tick) {
      auto pended = co_await write_word(s.out, ReplyWord::Pend);
      KZ_CO_TRY_VOID(util::with_context(std::move(pended), "keep approval request alive"));
      next_tick += kKeepAlivePeriod;
      continue;
    }
    util::Result<Decision> taken = take_decision(s.args);
    if (!taken) co_return util::fail(std::move(taken.error()));
    if (taken->word) co_return std::move(taken->word);
    if (taken->input_ended) co_return std::nullopt;
  }
}

// Approval: false when the batch was declined without a failure.
asio::awaitable<util::Result<bool>> approve(Session& s, Clock::time_point started) {
  if (s.args.manual_approval) {
    KZ_CO_TRY(std::optional<std::string> decided, co_await await_manual_decision(s, started));
    if (!decided) {
      // Nobody is left to decide: the sender hears a decline instead of waiting on.
      KZ_CO_TRY_VOID(co_await receive_detail::decline_batch(s, kCloseReceiverDeclined,
                                                            "receiver declined incoming transfer"));
      co_return false;
    }
    const std::string& word = *decided;
    if (word == "ACCEPT") {
      log_line("receiver approved incoming transfer");
      events::print(events::DecisionTaken{events::DecisionTaken::What::Approved});
    } else if (word == "DECLINE") {
      KZ_CO_TRY_VOID(co_await receive_detail::decline_batch(s, kCloseReceiverDeclined,
                                                            "receiver declined incoming transfer"));
      // Only a host's own queue of commands hears of its user's decline as a failure.
      if (s.args.command_queue && !s.args.declines_are_ordinary) {
        co_return util::fail("Android user declined incoming transfer");
      }
      co_return false;
    } else if (word == "CANCEL") {
      log_line("TRANSFER_CANCELLED");
      events::print(events::Cancelled{events::Cancelled::By::ThisReceiver});
      co_await service::send_peer_signal(s.connection, service::PeerSignalKind::ReceiverCancelled,
                                         "receiver canceled before approval");
      s.connection.close(0, kCloseReceiverCancelled);
      co_return util::fail(util::Error("transfer cancelled by receiver")
                               .with_kind(util::ErrorKind::CancelledByReceiver));
    } else {
      co_return util::fail("invalid receive approval response: " + util::quoted(word));
    }
  }
  if (auto changed = changed_receive_directory(s.args.shared_receive_dir.get(), s.receive_root)) {
    KZ_CO_TRY(bool kept,
              co_await receive_detail::adopt_changed_receive_directory(s, std::move(*changed)));
    if (!kept) co_return false;
  }
  if (s.args.command_broadcast) {
    rt::spawn_scoped(watch_receiver_cancel(s.connection, std::move(s.args.command_broadcast),
                                           s.args.request_id, s.settled))
        .detach();
  }
  const ReceivedBatch& b = s.batch;
  if (b.version >= 2) {
    ReplyWord word = b.resume_capable     ? ReplyWord::Cap3
                     : b.feedback_capable ? ReplyWord::Cap4
                                          : ReplyWord::Acpt;
    KZ_CO_TRY_VOID(util::with_context(co_await write_word(s.out, word), "send approval to sender"));
  }
  log_line("receiver decision processed; starting payload transfer");
  events::print(events::DecisionTaken{events::DecisionTaken::What::Started});
  s.payload_start = Clock::now();
  log_line(fmt::format("batch manifest: {} files, {} payloads, {} entries, {} bytes", b.file_count,
                       std::count_if(b.kinds.begin(), b.kinds.end(),
                                     [](ItemKind k) { return k != ItemKind::Directory; }),
                       b.item_count, b.total_bytes));
  events::print(events::BatchCounted{b.file_count, b.total_bytes});
  co_return true;
}

// The manifest paths of the items whose digest did not match, in manifest order.
std::vector<std::string> mismatched_paths(const Session& s) {
  // Items end their file work side by side, so their mismatches come in any order.
  std::vector<uint32_t> indices = s.mismatched;
  std::sort(indices.begin(), indices.end());
  std::vector<std::string> paths;
  for (uint32_t index : indices) paths.push_back(s.batch.paths[index]);
  return paths;
}

// The verdict acknowledged and the sender's stream read to its end. A sender ends its stream
// before it waits for the verdict, so this costs nothing but the verdict's round trip. Bytes after
// the last item are not the sender's to send; they are dropped.
asio::awaitable<util::Result<void>> settled_by_sender(Session& s) {
  KZ_CO_TRY_VOID(co_await s.out.stream().wait_acknowledged());
  std::array<uint8_t, 512> rest{};
  for (;;) {
    KZ_CO_TRY(size_t n, co_await s.in.stream().read(rest));
    if (n == 0) co_return util::Result<void>{};
  }
}

asio::awaitable<util::Result<void>> send_verdict(Session& s) {
  // The desktop's cancel came first; its watcher closes the connection.
  if (s.settled->exchange(true))
    co_return util::fail(util::Error("transfer cancelled by receiver")
                             .with_kind(util::ErrorKind::CancelledByReceiver));
  const bool ok = s.all_verified;
  if (!ok) {
    // The verdict word cannot name the items; the failure signal, acknowledged before the verdict
    // goes out, lets the sender name them to its user.
    const std::string reason =
        mismatch_error(mismatched_paths(s), "received file hash did not match").chain();
    co_await service::send_peer_signal(s.connection, service::PeerSignalKind::ReceiverFailed,
                                       reason);
  }
  // The sender stops reading as soon as it has the verdict, then closes with "done". Queued
  // apart, the end of stream could come after that stop had reached this side, and fail.
  const Word verdict = reply_word_bytes(ok ? ReplyWord::Okay : ReplyWord::Fail);
  auto sent = co_await s.out.stream().write_all_and_finish(verdict);
  KZ_CO_TRY_VOID(util::with_context(std::move(sent), "send verdict to sender"));
  uint64_t declared = 0;
  for (uint64_t size : s.batch.sizes) declared = saturating_add(declared, size);
  const double secs = std::chrono::duration<double>(Clock::now() - s.payload_start).count();
  const double rate = throughput::average_rate(declared, secs);
  log_line(fmt::format("done: {:.2f} MiB in {:.1f}s (avg {:.2f} MiB/s) {} -> {}", mib(declared),
                       secs, rate / 1048576.0,
                       ok ? "all item hashes match" : "one or more item hashes failed",
                       ok ? "OK (hash matches)" : "FAIL (hash mismatch)"));
  events::print(events::ReceiveFinished{ok});
  if (s.args.wait_for_close) {
    log_line("verdict sent; waiting for sender close (up to 600s, permits --observe-secs)");
    auto closed = co_await within(s.closes.wait(), kSenderCloseWait);
    if (closed) {
      log_line(fmt::format("sender closed: conn={} reason={}", s.connection.stable_id(),
                           closed->to_string()));
    } else {
      log_line(fmt::format("receiver observation safety limit reached: conn={}",
                           s.connection.stable_id()));
    }
  } else {
    log_line("verdict sent; waiting for acknowledgement before closing the completed transfer");
    // Once the sender's stack has the verdict and the sender has ended its own stream, the batch
    // is settled; a sender that keeps the connection open after that holds nothing up. Closing
    // before the sender's end arrived would fail a sender that is still about to end its stream
    // (all of its items were already here, or it is slow), and it would report a verified batch
    // as failed. The outcome of the wait does not matter either way.
    (void)co_await within(settled_by_sender(s), kAcknowledgementWait);
  }
  co_return util::Result<void>{};
}

// The phases after the header: manifest, destinations, preflight, approval, items, verdict.
asio::awaitable<util::Result<ReceiveOutcome>> receive_batch(Session& s, uint8_t version,
                                                            Clock::time_point started,
                                                            std::shared_ptr<PathObs> obs,
                                                            SilenceWatch& silence) {
  KZ_CO_TRY(s.batch, co_await read_batch_manifest(s.in, version));
  s.receive_root = s.args.receive_dir;
  KZ_CO_TRY_VOID(co_await receive_detail::allocate_and_reserve(s, s.receive_root));
  KZ_CO_TRY(bool fits, co_await preflight(s));
  if (!fits) co_return ReceiveOutcome::declined();
  KZ_CO_TRY(bool accepted, co_await approve(s, started));
  if (!accepted) co_return ReceiveOutcome::declined();
  // From here on the data flows; a stall is the connection's idle time-out's to judge.
  silence.stop();
  s.window = throughput::ThroughputWindow::started();
  KZ_CO_TRY_VOID(co_await receive_detail::receive_items(s));
  KZ_CO_TRY_VOID(co_await send_verdict(s));
  co_return ReceiveOutcome::finished(s.all_verified, std::move(obs), mismatched_paths(s));
}

}  // namespace

namespace receive_detail {

asio::awaitable<util::Result<void>> decline_batch(Session& s, std::string_view reason,
                                                  std::string_view line) {
  if (s.batch.version >= 2) {
    KZ_CO_TRY_VOID(
        util::with_context(co_await write_word(s.out, ReplyWord::Decl), "send decline to sender"));
    // The sender closes the connection as soon as it reads the decline, which can come before
    // the stream's end is out: the decline stands whether or not the end gets through.
    (void)co_await s.out.finish();
  }
  s.connection.close(0, reason);
  log_line(line);
  events::print(events::DecisionTaken{events::DecisionTaken::What::Declined});
  co_return util::Result<void>{};
}

asio::awaitable<util::Result<void>> decline_for_space(Session& s,
                                                      const storage::SpaceShortage& shortage,
                                                      std::string_view line) {
  log_line(fmt::format("RECEIVE_REJECTED_INSUFFICIENT_SPACE\t{}\t{}", shortage.needed,
                       shortage.available));
  events::print(events::RequestRefused{events::RequestRefused::Why::NoSpace, shortage.needed,
                                       shortage.available});
  const SpaceShortfall shortfall{shortage.needed, shortage.available};
  log_line("not enough free space to receive the incoming transfer: " +
           space_shortfall_text(shortfall));
  const std::string reason = insufficient_space_close_reason(shortfall);
  co_return co_await decline_batch(s, reason, line);
}

// Names the receive folder's file system refuses are received under mended names: each is told.
void log_mended_names(const storage::DestinationAllocation& allocation) {
  for (const auto& [name, mended] : allocation.mended_names) {
    log_line("WARNING: the receive folder's file system does not allow the name " +
             util::quoted(name) + "; receiving it as " + util::quoted(mended));
  }
}

asio::awaitable<util::Result<void>> allocate_and_reserve(Session& s, const fs::path& root) {
  co_await storage::learn_receive_folder_file_system(root);
  KZ_CO_TRY(auto lock, co_await storage::lock_receive_allocation());
  const ReceivedBatch& b = s.batch;
  KZ_CO_TRY(s.allocation, co_await storage::allocate_destination_paths(
                              root, b.paths, b.kinds, b.sizes, b.hashes, b.feedback_capable));
  s.lease = storage::ReceivePathLease::reserve(s.allocation.final_path_keys);
  log_mended_names(s.allocation);
  // The manifest's reading and the allocation freed about as much as the batch keeps.
  util::release_freed_memory();
  co_return util::Result<void>{};
}

asio::awaitable<util::Result<bool>> adopt_changed_receive_directory(Session& s, fs::path dir) {
  co_await storage::learn_receive_folder_file_system(dir);
  {
    KZ_CO_TRY(auto lock, co_await storage::lock_receive_allocation());
    s.lease = storage::ReceivePathLease();
    const ReceivedBatch& b = s.batch;
    KZ_CO_TRY(s.allocation, co_await storage::allocate_destination_paths(
                                dir, b.paths, b.kinds, b.sizes, b.hashes, b.feedback_capable));
    s.lease = storage::ReceivePathLease::reserve(s.allocation.final_path_keys);
  }
  log_mended_names(s.allocation);
  constexpr std::string_view declined =
      "receiver declined incoming transfer after receive directory changed";
  auto space = co_await storage::destination_space_failure(
      dir, s.batch.kinds, s.batch.sizes, s.allocation.needs_no_room(), s.allocation.partial_bytes);
  if (!space) {
    log_line("could not check updated receive directory: " + space.error().chain());
    log_line("RECEIVE_REJECTED_DISK_SPACE_CHECK_FAILED");
    events::print(events::RequestRefused{events::RequestRefused::Why::SpaceCheckFailed});
    KZ_CO_TRY_VOID(co_await decline_batch(s, kCloseReceiverDiskSpaceCheckFailed, declined));
    co_return false;
  }
  if (*space) {
    KZ_CO_TRY_VOID(co_await decline_for_space(s, **space, declined));
    co_return false;
  }
  s.receive_root = dir;
  log_line("receive directory changed while awaiting approval; using " +
           storage::display_path(dir));
  co_return true;
}

}  // namespace receive_detail

util::Error mismatch_error(const std::vector<std::string>& mismatched, std::string message) {
  if (mismatched.empty()) return util::Error(std::move(message));
  std::string items = mismatched.front();
  if (mismatched.size() > 1) items += fmt::format(" and {} more", mismatched.size() - 1);
  return util::Error(std::move(items)).context(std::move(message));
}

util::Error ReceiveOutcome::mismatch_error(std::string message) const {
  return engine::mismatch_error(mismatched, std::move(message));
}

asio::awaitable<ReceiveProtocolResult> handle_connected_receiver_inner(p2p::Connection connection,
                                                                       ReceiveArgs args) {
  ReceiveProtocolResult result;
  log_line(fmt::format("[{:7.2f}s] connected from {}",
                       std::chrono::duration<double>(Clock::now() - args.reference_instant).count(),
                       connection.remote_id().to_hex()));
  events::print(events::PeerConnected{connection.remote_id().to_hex()});
  const Clock::time_point started = Clock::now();
  auto obs = std::make_shared<PathObs>();
  result.guard =
      std::make_unique<ConnectionGuard>(connection, spawn_path_watcher(connection, started, obs));

  CloseWatch closes(connection);
  SilenceWatch silence(connection);
  util::Result<ReceiveOutcome> ended = ReceiveOutcome::declined();
  auto stream = co_await accept_transfer_stream(connection, closes, ended, args.peer_opened_stream);
  if (!stream) {
    result.outcome = std::move(ended);
    co_return result;
  }
  P2pRecvHalf in(std::move(stream->recv));
  P2pSendHalf out(std::move(stream->send));
  auto version = co_await read_batch_version(in);
  if (!version) {
    result.outcome = util::fail(std::move(version.error()));
    co_return result;
  }
  // Runs on its own for the rest of the connection.
  service::spawn_peer_signal_listener(connection).detach();
  if (auto checked = check_batch_version(*version); !checked) {
    result.outcome = util::fail(std::move(checked.error()));
    co_return result;
  }
  Session s{connection, closes, args, in, out, {}, {}, {}, {}, true, {}, 0, {}, {}};
  result.outcome = co_await receive_batch(s, *version, started, obs, silence);
  co_return result;
}

asio::awaitable<util::Result<ReceiveOutcome>> handle_connected_receiver(p2p::Connection connection,
                                                                        ReceiveArgs args) {
  LiveReceive live(connection);
  ReceiveProtocolResult r = co_await handle_connected_receiver_inner(connection, std::move(args));
  bool sender_cancelled = connection_closed_by_sender_cancel(connection);
  if (!sender_cancelled && !r.outcome) {
    sender_cancelled = util::lower_ascii(r.outcome.error().chain()).find(kCloseSenderCancelled) !=
                       std::string::npos;
  }
  if (!r.outcome && !sender_cancelled && !connection_closed_by_sender_failure(connection) &&
      !connection.close_reason()) {
    co_await service::send_peer_signal(connection, service::PeerSignalKind::ReceiverFailed,
                                       r.outcome.error().chain());
    connection.close(0, kCloseReceiverFailed);
  }
  r.guard.reset();
  if (sender_cancelled && (!r.outcome || r.outcome->kind == ReceiveOutcome::Kind::Declined)) {
    service::log_sender_cancelled_once(connection);
    co_return util::fail(
        util::Error("transfer cancelled by sender").with_kind(util::ErrorKind::CancelledBySender));
  }
  co_return std::move(r.outcome);
}

asio::awaitable<void> watch_receiver_cancel(p2p::Connection connection,
                                            std::unique_ptr<ApprovalChannel::Subscription> commands,
                                            uint64_t request_id,
                                            std::shared_ptr<std::atomic<bool>> settled) {
  // Looked at a few times a second: cheap, and a cancel reaches the connection within that time.
  constexpr auto kLook = std::chrono::milliseconds(200);
  for (;;) {
    if (connection.close_reason() || settled->load()) co_return;
    auto r = commands->try_recv();
    if (r.command) {
      if (r.command->request_id == request_id && r.command->cancel) {
        // After the verdict a cancel would report a cancelled receive of files already committed.
        if (settled->exchange(true)) co_return;
        log_line("TRANSFER_CANCELLED");
        events::print(events::Cancelled{events::Cancelled::By::ThisReceiver});
        connection.close(0, kCloseReceiverCancelled);
        co_return;
      }
      continue;
    }
    if (r.lagged) continue;
    if (r.closed) co_return;
    co_await rt::sleep_for(kLook);
  }
}

}  // namespace engine
