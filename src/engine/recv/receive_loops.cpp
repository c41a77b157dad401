#include "engine/recv/receive_loops.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "core/engine_events.h"
#include "core/output.h"
#include "core/ticket.h"
#include "engine/close_reasons.h"
#include "engine/receive/live_receives.h"
#include "engine/recv/accept_line.h"
#include "engine/recv/claimed_room_watch.h"
#include "engine/recv/stdin_commands.h"
#include "util/async_queue.h"
#include "util/encoding.h"
#include "util/runtime.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

constexpr size_t kMaxConcurrentReceives = 4;
// How long the end of the desktop's input waits for the cancel notices to leave.
constexpr auto kCancelNoticeWait = std::chrono::seconds(1);

std::string first_direct_suffix(const PathObs& obs) {
  uint64_t ms = obs.direct_after_ms.load();
  if (!obs.ever_direct.load() || ms == 0) return "";
  return fmt::format(" (first DIRECT at {:.2f}s)", double(ms) / 1000.0);
}

std::string result_line(uint64_t number, const ReceiveOutcome& outcome) {
  const PathObs& obs = *outcome.observation;
  return fmt::format("transfer #{} result: hash {} | ever_direct={} current_path={}{}", number,
                     outcome.all_verified ? "OK" : "FAIL", obs.ever_direct.load(),
                     obs.current_direct.load() ? "DIRECT" : "RELAY", first_direct_suffix(obs));
}

// How a receive worker's request ended.
enum class WorkerResult { Completed, Declined, Stopped };

// What wakes a concurrent accept loop. Every event comes through one queue, so the loop never
// races waits against each other and no accepted connection or input line can be lost.
struct LoopEvent {
  enum class Kind {
    Accepted,     // `incoming`; none when the endpoint accepts no more
    Line,         // `line` from standard input
    LinesClosed,  // standard input has ended
    Command,      // `command` from an embedding host's feed
    FeedClosed,   // the host's feed has ended
    WorkerEnded,  // `normal_end` tells a worker's own end from an abort or a failure
    Deadline,     // a wait the loop set itself has run out
    Admitted,     // `connection`, which takes the place of its sender's earlier one
  };
  Kind kind = Kind::LinesClosed;
  std::optional<p2p::Incoming> incoming;
  std::optional<p2p::Connection> connection;
  std::string line;
  AndroidTransferCommand command;
  bool normal_end = false;
  WorkerResult result = WorkerResult::Stopped;  // of a worker that ended
  uint64_t request_id = 0;                      // of the worker that ended, when it has one
};
using LoopEvents = util::AsyncQueue<LoopEvent>;

std::shared_ptr<LoopEvents> make_loop_events() {
  return std::make_shared<LoopEvents>(rt::Runtime::get().executor());
}

LoopEvent event_of(LoopEvent::Kind kind) {
  LoopEvent e;
  e.kind = kind;
  return e;
}

// Accepts one connection per permit. The endpoint's accept is never raced against anything else
// and never cancelled while the loop runs, so a connection is either queued here or still waits
// in the endpoint.
asio::awaitable<void> accept_on_permit(std::shared_ptr<p2p::Endpoint> endpoint, bool lan_only,
                                       std::shared_ptr<util::AsyncQueue<bool>> permits,
                                       std::shared_ptr<LoopEvents> events) {
  for (;;) {
    auto permit = co_await permits->pop();
    if (!permit) co_return;
    auto incoming = co_await accept_next(*endpoint, lan_only);
    const bool ended = !incoming;
    LoopEvent e = event_of(LoopEvent::Kind::Accepted);
    e.incoming = std::move(incoming);
    events->push(std::move(e));
    if (ended) co_return;
  }
}

asio::awaitable<void> forward_lines(std::shared_ptr<DecisionLineQueue> lines,
                                    std::shared_ptr<LoopEvents> events) {
  for (;;) {
    auto line = co_await lines->pop();
    if (!line) break;
    LoopEvent e = event_of(LoopEvent::Kind::Line);
    e.line = std::move(*line);
    events->push(std::move(e));
  }
  events->push(event_of(LoopEvent::Kind::LinesClosed));
}

asio::awaitable<void> forward_feed(std::shared_ptr<AndroidCommandQueue> feed,
                                   std::shared_ptr<LoopEvents> events) {
  for (;;) {
    auto command = co_await feed->pop();
    if (!command) break;
    LoopEvent e = event_of(LoopEvent::Kind::Command);
    e.command = *command;
    events->push(std::move(e));
  }
  events->push(event_of(LoopEvent::Kind::FeedClosed));
}

// Tells the loop that its worker has ended, however the worker's frame goes away.
class WorkerEndReport {
 public:
  explicit WorkerEndReport(std::shared_ptr<LoopEvents> events, uint64_t request_id = 0)
      : events_(std::move(events)), request_id_(request_id) {}
  ~WorkerEndReport() {
    LoopEvent e = event_of(LoopEvent::Kind::WorkerEnded);
    e.normal_end = normal_;
    e.request_id = request_id_;
    e.result = result_;
    events_->push(std::move(e));
  }
  WorkerEndReport(const WorkerEndReport&) = delete;
  WorkerEndReport& operator=(const WorkerEndReport&) = delete;
  void ended_normally(WorkerResult result = WorkerResult::Stopped) {
    normal_ = true;
    result_ = result;
  }

 private:
  std::shared_ptr<LoopEvents> events_;
  uint64_t request_id_;
  bool normal_ = false;
  WorkerResult result_ = WorkerResult::Stopped;
};

// The running receive workers and the one outstanding accept of a concurrent loop.
class WorkerPool {
 public:
  // `answers_busy`: the loop answers connections beyond the slots itself; otherwise they wait in
  // the endpoint until a worker ends.
  WorkerPool(std::shared_ptr<p2p::Endpoint> endpoint, bool lan_only,
             std::shared_ptr<LoopEvents> events, bool answers_busy = false)
      : answers_busy_(answers_busy),
        events_(std::move(events)),
        permits_(std::make_shared<util::AsyncQueue<bool>>(rt::Runtime::get().executor())) {
    acceptor_ =
        rt::spawn_scoped(accept_on_permit(std::move(endpoint), lan_only, permits_, events_));
    grant();
  }
  // Dropping the pool aborts the workers still running and the accept.
  ~WorkerPool() {
    for (auto& w : workers_) w.abort();
    permits_->close();
    acceptor_.abort();
  }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  const std::shared_ptr<LoopEvents>& events() const { return events_; }
  // Set once the loop stops its workers instead of letting them end.
  std::shared_ptr<const std::atomic<bool>> stopping() const { return stopping_; }
  void mark_stopping() { stopping_->store(true); }

  // The accept granted earlier has delivered a connection that the loop answers itself.
  void granted() {
    accepting_ = false;
    grant();
  }
  // The accept granted earlier has delivered a connection, now a running worker.
  void started(rt::TaskHandle worker) {
    accepting_ = false;
    workers_.push_back(std::move(worker));
    ++running_;
    grant();
  }
  size_t running() const { return running_; }
  void ended() {
    if (running_ > 0) --running_;
    std::erase_if(workers_, [](const rt::TaskHandle& w) { return w.finished(); });
    grant();
  }
  // Aborts every worker and waits until each has reported its end; other events are dropped.
  asio::awaitable<void> abort_and_drain() {
    for (auto& w : workers_) w.abort();
    while (running_ > 0) {
      auto e = co_await events_->pop();
      if (!e) break;
      if (e->kind == LoopEvent::Kind::WorkerEnded) --running_;
    }
    workers_.clear();
  }

 private:
  // Connections are taken as they come, also while every slot is taken: those are answered that
  // the receiver is busy (or replace their sender's dead connection) instead of waiting unheard.
  void grant() {
    if (accepting_ || (!answers_busy_ && running_ >= kMaxConcurrentReceives)) return;
    accepting_ = true;
    permits_->push(true);
  }

  bool answers_busy_;
  std::shared_ptr<LoopEvents> events_;
  std::shared_ptr<util::AsyncQueue<bool>> permits_;
  std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
  rt::TaskHandle acceptor_;
  std::vector<rt::TaskHandle> workers_;
  size_t running_ = 0;
  bool accepting_ = false;
};

}  // namespace

bool incoming_is_on_local_lan(const p2p::Incoming& incoming) {
  const p2p::SocketAddr* remote = incoming.remote_addr().ip_addr();
  if (!remote || !remote->address().is_v4()) return false;
  auto v4 = remote->address().to_v4();
  for (const auto& network : local_ipv4_networks()) {
    if (network.prefix_len < 1 || network.prefix_len > 32) continue;
    if (network_contains(network, v4)) return true;
  }
  return false;
}

asio::awaitable<util::Result<void>> run_sequential_receive_loop(SequentialLoopInputs in) {
  uint32_t completed = 0, direct = 0;
  // Every argument below is named first: GCC 12 mislays temporaries built inside a co_await.
  auto finish = [&](util::Result<void> result) -> asio::awaitable<util::Result<void>> {
    co_await room::close_room(in.room);
    co_await in.endpoint->close();
    co_return result;
  };
  using namespace asio::experimental::awaitable_operators;
  // The sender of a claimed room comes while the room lives, or never.
  auto room_ended = std::make_shared<util::AsyncQueue<util::Error>>(rt::Runtime::get().executor());
  rt::TaskHandle room_watch;
  bool watching_room = in.room && in.room_claimed;
  if (watching_room) room_watch = watch_claimed_room(*in.room, room_ended);
  AcceptLine line(in.endpoint, in.lan_only);
  for (;;) {
    if (in.loop) log_line(fmt::format("=== waiting for transfer #{} ===", completed + 1));
    util::Result<p2p::Connection> connection = util::fail("accept returned None");
    if (watching_room) {
      auto accepted = co_await (line.next() || room_ended->pop());
      if (accepted.index() == 1) {
        auto why = std::move(std::get<1>(accepted));
        // Named: GCC 12 destroys a temporary inside a co_await expression twice.
        util::Result<void> gone = util::fail(why ? std::move(*why) : util::Error("room ended"));
        co_return co_await finish(std::move(gone));
      }
      connection = std::move(std::get<0>(accepted));
      room_watch.abort();
      watching_room = false;
    } else {
      connection = co_await line.next();
    }
    util::Result<ReceiveOutcome> outcome = util::fail("accept returned None");
    bool replaced = false;
    if (!connection) {
      outcome = util::fail(std::move(connection.error()));
    } else {
      const p2p::Connection current = *connection;
      uint64_t request_id = zori_transfer_request_id();
      ReceiveArgs args;
      args.receive_dir = in.shared_dir ? in.shared_dir->get() : in.out_dir;
      args.reference_instant = in.start;
      args.request_id = request_id;
      args.manual_approval = in.manual_accept;
      args.decision_lines = in.lines;
      if (!in.lines) args.command_queue = in.command_feed;
      args.shared_receive_dir = in.shared_dir;
      args.wait_for_close = true;
      args.declines_are_ordinary = false;
      outcome = co_await rt::with_android_request_id(
          request_id, handle_connected_receiver(std::move(*connection), std::move(args)));
      line.finished();
      replaced = line.was_replaced(current);
    }
    if (replaced && (!outcome || outcome->kind == ReceiveOutcome::Kind::Declined)) {
      // Its sender is back on the connection next in line, which resumes what this one left.
      log_line("(connection given up for its sender's new one - not counted)");
      continue;
    }
    if (outcome && outcome->kind == ReceiveOutcome::Kind::Declined && in.lines &&
        in.lines->closed_and_empty()) {
      // Nobody is left to approve the next one either.
      util::Result<void> declined = util::fail("standard input ended; the request was declined");
      co_return co_await finish(std::move(declined));
    }
    if (outcome && outcome->kind == ReceiveOutcome::Kind::Declined) {
      log_line("(probe connection closed without a transfer - not counted)");
      co_await rt::sleep_for(200ms);
      continue;
    }
    if (outcome) {
      ++completed;
      if (outcome->observation && outcome->observation->ever_direct.load()) ++direct;
      log_line(result_line(completed, *outcome));
      if (in.loop) {
        log_line(fmt::format("hit rate so far: {}/{} direct", direct, completed));
        continue;
      }
      util::Result<void> verdict =
          outcome->all_verified
              ? util::Result<void>{}
              : util::Result<void>(util::fail(outcome->mismatch_error("hash mismatch")));
      co_return co_await finish(std::move(verdict));
    }
    std::string chain = outcome.error().chain();
    std::string lower = util::lower_ascii(chain);
    if (lower.find("transfer cancelled by sender") != std::string::npos ||
        lower.find("sender-cancelled") != std::string::npos) {
      if (in.loop) {
        log_line("transfer cancelled; receiver remains available");
        co_await rt::sleep_for(200ms);
        continue;
      }
      util::Result<void> cancelled;
      co_return co_await finish(std::move(cancelled));
    }
    if (lower.find("transfer cancelled by receiver") != std::string::npos ||
        lower.find("receiver-cancelled") != std::string::npos) {
      util::Result<void> cancelled;
      co_return co_await finish(std::move(cancelled));
    }
    if (in.loop) {
      log_line(fmt::format("connection failed: {} (still listening)", chain));
      co_await rt::sleep_for(500ms);
      continue;
    }
    util::Result<void> failed = util::fail(outcome.error());
    co_return co_await finish(std::move(failed));
  }
}

namespace {

// Completes the handshake of an accepted connection and runs the receive protocol on it; a failed
// handshake fails under `handshake_context`.
asio::awaitable<util::Result<ReceiveOutcome>> receive_incoming(p2p::Incoming incoming,
                                                               ReceiveArgs args,
                                                               const char* handshake_context) {
  auto connection = co_await incoming.handshake();
  if (!connection)
    co_return util::fail(std::move(connection.error())
                             .context(handshake_context)
                             .with_kind(util::ErrorKind::Handshake));
  co_return co_await handle_connected_receiver(std::move(*connection), std::move(args));
}

// The desktop requests whose final line has been written. A desktop that closes the input right
// after the last final line it waited for may get there before that worker's end reaches the
// loop; such a request had ended before the input did, and is not counted as open at its end.
class FinalLines {
 public:
  void written(uint64_t request_id) {
    std::lock_guard lock(mutex_);
    ids_.insert(request_id);
  }
  bool was_written(uint64_t request_id) const {
    std::lock_guard lock(mutex_);
    return ids_.count(request_id) > 0;
  }
  void forget(uint64_t request_id) {
    std::lock_guard lock(mutex_);
    ids_.erase(request_id);
  }

 private:
  mutable std::mutex mutex_;
  std::set<uint64_t> ids_;
};

// The connections of the running desktop requests, by request id, so that a sender that comes
// back can be matched with the connection it left behind.
class WorkerConnections {
 public:
  void add(uint64_t request_id, p2p::Connection connection) {
    std::lock_guard lock(mutex_);
    connections_[request_id] = std::move(connection);
  }
  void remove(uint64_t request_id) {
    std::lock_guard lock(mutex_);
    connections_.erase(request_id);
  }
  // The open connections of `peer`, by request id.
  std::map<uint64_t, p2p::Connection> of_peer(const p2p::EndpointId& peer) const {
    std::lock_guard lock(mutex_);
    std::map<uint64_t, p2p::Connection> out;
    for (const auto& [id, c] : connections_) {
      if (c.remote_id() == peer && !c.close_reason()) out.emplace(id, c);
    }
    return out;
  }
  // Waits, at most `limit`, until the worker of `request_id` has ended; its destinations and
  // partial files are released by then.
  asio::awaitable<void> ended(uint64_t request_id,
                              std::chrono::steady_clock::duration limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (!connections_.count(request_id)) co_return;
      }
      if (std::chrono::steady_clock::now() >= until) co_return;
      co_await rt::sleep_for(20ms);
    }
  }

 private:
  mutable std::mutex mutex_;
  std::map<uint64_t, p2p::Connection> connections_;
};

// Registers a worker's connection for as long as the worker runs.
class RegisteredConnection {
 public:
  RegisteredConnection(std::shared_ptr<WorkerConnections> all, uint64_t request_id,
                       p2p::Connection connection)
      : all_(std::move(all)), request_id_(request_id) {
    all_->add(request_id_, std::move(connection));
  }
  ~RegisteredConnection() { all_->remove(request_id_); }
  RegisteredConnection(const RegisteredConnection&) = delete;
  RegisteredConnection& operator=(const RegisteredConnection&) = delete;

 private:
  std::shared_ptr<WorkerConnections> all_;
  uint64_t request_id_;
};

// Closes a sender's earlier connection when it has stopped answering, the sender having just
// connected again.
asio::awaitable<bool> closed_as_gone(const p2p::Connection& earlier) {
  const auto silent = co_await stopped_answering(earlier);
  if (!silent) co_return false;
  log_sender_came_back(earlier.remote_id(), *silent);
  earlier.close(0, kCloseReceiverSenderReturned);
  co_return true;
}

// A connection that came while every slot was taken. When its sender still holds one of them
// through a connection that has stopped answering (its process crashed and came back), that one
// is closed and the new one takes its slot; otherwise the sender is told that the receiver is
// busy and when to try again. Each refusal is logged once.
asio::awaitable<void> answer_beyond_slots(p2p::Incoming incoming,
                                          std::shared_ptr<WorkerConnections> workers,
                                          std::shared_ptr<LoopEvents> events) {
  auto connection = co_await incoming.handshake();
  if (!connection) co_return;
  const p2p::EndpointId peer = connection->remote_id();
  for (const auto& [id, earlier] : workers->of_peer(peer)) {
    if (!co_await closed_as_gone(earlier)) continue;
    LoopEvent e = event_of(LoopEvent::Kind::Admitted);
    e.connection = std::move(*connection);
    events->push(std::move(e));
    co_return;
  }
  refuse_as_busy(*connection,
                 fmt::format("all {} receive slots are taken", kMaxConcurrentReceives));
}

// A sender that connects again while a slot is free: an earlier connection of it that has stopped
// answering (its process crashed and came back) is closed, and its worker's end waited for, so
// that the new request resumes the partial files that one held instead of storing copies.
asio::awaitable<void> give_way_to_returning_sender(const WorkerConnections& workers,
                                                   const p2p::EndpointId& peer) {
  constexpr auto kWorkerEndWait = std::chrono::seconds(5);
  for (const auto& [id, earlier] : workers.of_peer(peer)) {
    if (!co_await closed_as_gone(earlier)) continue;
    co_await workers.ended(id, kWorkerEndWait);
  }
}

// A request's connection: still to be handshaken, or one that already is.
using WorkerLink = std::variant<p2p::Incoming, p2p::Connection>;

asio::awaitable<void> desktop_worker(WorkerLink link, ReceiveArgs args,
                                     std::shared_ptr<LoopEvents> events,
                                     std::shared_ptr<const std::atomic<bool>> stopping,
                                     std::shared_ptr<FinalLines> final_lines,
                                     std::shared_ptr<WorkerConnections> workers) {
  const uint64_t request_id = args.request_id;
  WorkerEndReport report(std::move(events), request_id);
  util::Result<p2p::Connection> connection = util::fail("no connection");
  if (auto* incoming = std::get_if<p2p::Incoming>(&link)) {
    connection = co_await incoming->handshake();
    if (!connection) {
      connection =
          util::fail(std::move(connection.error()).context("incoming connection handshake"));
    }
  } else {
    connection = std::get<p2p::Connection>(link);
  }
  util::Result<ReceiveOutcome> outcome = util::fail("no connection");
  if (!connection) {
    outcome = util::fail(std::move(connection.error()));
  } else {
    co_await give_way_to_returning_sender(*workers, connection->remote_id());
    RegisteredConnection registered(workers, request_id, *connection);
    outcome = co_await handle_connected_receiver(std::move(*connection), std::move(args));
  }
  WorkerResult result = !outcome                                          ? WorkerResult::Stopped
                        : outcome->kind == ReceiveOutcome::Kind::Declined ? WorkerResult::Declined
                        : outcome->all_verified                           ? WorkerResult::Completed
                                                                          : WorkerResult::Stopped;
  // Marked before the line goes out, so that the loop knows it by the time the desktop can react.
  if (!stopping->load()) final_lines->written(request_id);
  if (stopping->load()) {
    // The desktop has gone: nobody reads a final line, and the request was stopped, not ended.
  } else if (!outcome) {
    log_line("DESKTOP_REQUEST_FINISHED\tERROR\t" + outcome.error().chain());
    events::print(events::RequestFinished{events::RequestFinished::Outcome::Error,
                                          outcome.error().kind(), outcome.error().chain(),
                                          events::detail_parts(outcome.error())});
  } else if (outcome->kind == ReceiveOutcome::Kind::Declined) {
    log_line("DESKTOP_REQUEST_FINISHED\tDECLINED");
    events::print(events::RequestFinished{events::RequestFinished::Outcome::Declined});
  } else {
    log_line(std::string("DESKTOP_REQUEST_FINISHED\t") + (outcome->all_verified ? "OK" : "FAIL"));
    events::print(events::RequestFinished{outcome->all_verified
                                              ? events::RequestFinished::Outcome::Ok
                                              : events::RequestFinished::Outcome::Failed});
  }
  report.ended_normally(result);
}

asio::awaitable<void> lan_worker(p2p::Incoming incoming, ReceiveArgs args, uint64_t request_id,
                                 std::shared_ptr<LoopEvents> events) {
  WorkerEndReport report(std::move(events));
  auto outcome = co_await receive_incoming(std::move(incoming), std::move(args),
                                           "complete incoming QUIC handshake");
  if (!outcome) {
    log_line("connection failed: " + outcome.error().chain() + " (listener remains active)");
  } else if (outcome->kind == ReceiveOutcome::Kind::Declined) {
    log_line("incoming connection ended without a completed transfer");
  } else {
    log_line(result_line(request_id, *outcome));
  }
  report.ended_normally();
}

void report_worker_end(WorkerPool& pool, const LoopEvent& e, const char* prefix) {
  pool.ended();
  if (!e.normal_end) log_line(std::string(prefix) + "task was cancelled");
}

}  // namespace

asio::awaitable<util::Result<void>> run_desktop_concurrent_receive_loop(
    std::chrono::steady_clock::time_point start, std::shared_ptr<p2p::Endpoint> endpoint,
    std::shared_ptr<SharedReceiveDirectory> shared_dir, std::shared_ptr<DecisionLineQueue> lines,
    bool lan_only) {
  ApprovalChannel approvals;
  WorkerPool pool(endpoint, lan_only, make_loop_events(), true);
  rt::TaskHandle line_reader = rt::spawn_scoped(forward_lines(lines, pool.events()));
  // Requests with a running worker, and those of them the desktop has cancelled.
  std::set<uint64_t> running, cancelled;
  // Those running when the input ended that had not written their final line yet.
  std::set<uint64_t> open_at_end;
  auto final_lines = std::make_shared<FinalLines>();
  bool input_ended = false;
  // How the requests that were open when the input ended have gone.
  struct {
    size_t open = 0, completed = 0, declined = 0, stopped = 0;
    // Cancelled by a CANCEL line: ended as the desktop asked, not lost to the end of the input.
    size_t cancelled_as_asked = 0;
  } after_end;
  rt::TaskHandle grace;
  bool grace_started = false;
  auto stop_all = [&]() -> asio::awaitable<void> {
    // Only cancelled requests are left, and their cancel notices have had their time: whatever
    // still runs is stopped without a final line, and each sender is told at once.
    pool.mark_stopping();
    grace.abort();
    co_await cancel_live_receives(kCancelNoticeWait);
    co_await pool.abort_and_drain();
    after_end.cancelled_as_asked += open_at_end.size();
    open_at_end.clear();
    running.clear();
  };
  // The end of the input under manual approval: requests waiting for a decision were declined,
  // accepted ones ran to their end. One line says how they went; a request declined by the end
  // of the input or one that failed makes the command fail, while one that the desktop itself
  // cancelled (as it does when it quits) ended as asked.
  auto end_of_input = [&]() -> util::Result<void> {
    if (after_end.completed + after_end.cancelled_as_asked == after_end.open) {
      if (after_end.cancelled_as_asked == 0) {
        log_line(fmt::format("standard input ended; {} open request(s) completed", after_end.open));
      } else {
        log_line(fmt::format(
            "standard input ended; {} open request(s): {} completed, {} cancelled as asked",
            after_end.open, after_end.completed, after_end.cancelled_as_asked));
      }
      return {};
    }
    return util::fail(fmt::format(
        "standard input ended with {} open request(s): {} completed, {} declined, {} cancelled or "
        "failed",
        after_end.open, after_end.completed, after_end.declined, after_end.stopped));
  };
  // A desktop that quits cancels its requests and then closes the input. Once only cancelled
  // requests are left, they are given a moment to cancel themselves, so their senders hear why,
  // before they are stopped.
  auto only_cancelled_left = [&] {
    return std::all_of(running.begin(), running.end(),
                       [&](uint64_t id) { return cancelled.count(id) > 0; });
  };
  auto start_grace = [&] {
    if (grace_started) return;
    grace_started = true;
    grace = rt::spawn_scoped([](std::shared_ptr<LoopEvents> events) -> asio::awaitable<void> {
      co_await rt::sleep_for(kCancelNoticeWait);
      events->push(event_of(LoopEvent::Kind::Deadline));
    }(pool.events()));
  };
  auto workers = std::make_shared<WorkerConnections>();
  // Connections that replace their sender's dead one, waiting for its slot to be given back.
  std::deque<p2p::Connection> admitted;
  auto start_worker = [&](WorkerLink link) {
    uint64_t request_id = zori_transfer_request_id();
    ReceiveArgs args;
    args.receive_dir = shared_dir->get();
    args.reference_instant = start;
    args.request_id = request_id;
    args.manual_approval = true;
    args.command_broadcast = approvals.subscribe();
    args.shared_receive_dir = shared_dir;
    args.wait_for_close = false;
    args.declines_are_ordinary = true;
    rt::TaskLocals locals = rt::current_locals();
    locals.desktop_request_id = request_id;
    running.insert(request_id);
    pool.started(
        rt::spawn_with(locals, desktop_worker(std::move(link), std::move(args), pool.events(),
                                              pool.stopping(), final_lines, workers)));
  };
  auto start_admitted = [&] {
    while (!admitted.empty() && running.size() < kMaxConcurrentReceives && !input_ended) {
      p2p::Connection next = std::move(admitted.front());
      admitted.pop_front();
      if (next.close_reason()) continue;
      start_worker(std::move(next));
    }
  };
  for (;;) {
    auto event = co_await pool.events()->pop();
    if (!event)
      co_return util::fail(
          util::Error("receiver endpoint closed").with_kind(util::ErrorKind::Connection));
    switch (event->kind) {
      case LoopEvent::Kind::Line:
        if (auto command = parse_approval_command(event->line)) {
          if (command->cancel && running.count(command->request_id)) {
            cancelled.insert(command->request_id);
          }
          approvals.send(*command);
        }
        break;
      case LoopEvent::Kind::LinesClosed:
        input_ended = true;
        for (uint64_t id : running) {
          if (!final_lines->was_written(id)) open_at_end.insert(id);
        }
        after_end.open = open_at_end.size();
        // Waiting requests hear that no decision comes: they decline themselves.
        approvals.close();
        if (running.empty()) co_return end_of_input();
        if (only_cancelled_left()) start_grace();
        break;
      case LoopEvent::Kind::Deadline:
        if (input_ended && !running.empty() && only_cancelled_left()) {
          co_await stop_all();
          co_return end_of_input();
        }
        break;
      case LoopEvent::Kind::WorkerEnded:
        report_worker_end(pool, *event, "receive worker stopped unexpectedly: ");
        if (open_at_end.count(event->request_id) && cancelled.count(event->request_id)) {
          ++after_end.cancelled_as_asked;
        } else if (open_at_end.count(event->request_id)) {
          switch (event->result) {
            case WorkerResult::Completed:
              ++after_end.completed;
              break;
            case WorkerResult::Declined:
              ++after_end.declined;
              break;
            case WorkerResult::Stopped:
              ++after_end.stopped;
              break;
          }
        }
        running.erase(event->request_id);
        cancelled.erase(event->request_id);
        open_at_end.erase(event->request_id);
        final_lines->forget(event->request_id);
        if (input_ended && running.empty()) co_return end_of_input();
        if (input_ended && only_cancelled_left()) start_grace();
        start_admitted();
        break;
      case LoopEvent::Kind::Accepted: {
        if (!event->incoming) {
          line_reader.abort();
          co_return util::fail(
              util::Error("receiver endpoint closed").with_kind(util::ErrorKind::Connection));
        }
        if (input_ended) {
          // Nobody is left to approve it.
          event->incoming->refuse();
          break;
        }
        if (running.size() >= kMaxConcurrentReceives) {
          pool.granted();
          rt::spawn_scoped(answer_beyond_slots(std::move(*event->incoming), workers, pool.events()))
              .detach();
          break;
        }
        start_worker(std::move(*event->incoming));
        break;
      }
      case LoopEvent::Kind::Admitted:
        if (input_ended) {
          event->connection->close(0, kCloseSessionEnd);
        } else {
          admitted.push_back(std::move(*event->connection));
          start_admitted();
        }
        break;
      case LoopEvent::Kind::Command:
      case LoopEvent::Kind::FeedClosed:
        break;
    }
  }
}

asio::awaitable<util::Result<void>> run_android_lan_receive_loop(
    std::chrono::steady_clock::time_point start, std::shared_ptr<p2p::Endpoint> endpoint,
    std::filesystem::path out_dir, std::shared_ptr<AndroidCommandQueue> feed, bool manual_accept,
    bool lan_only) {
  log_line(fmt::format("Android LAN receiver supports up to {} simultaneous incoming transfers",
                       kMaxConcurrentReceives));
  ApprovalChannel approvals;
  WorkerPool pool(endpoint, lan_only, make_loop_events());
  rt::TaskHandle feed_reader = rt::spawn_scoped(forward_feed(feed, pool.events()));
  for (;;) {
    auto event = co_await pool.events()->pop();
    if (!event) co_return util::fail("accept returned None");
    switch (event->kind) {
      case LoopEvent::Kind::Command:
        if (!approvals.send(event->command)) {
          log_line(
              fmt::format("ignored response for an incoming request that is no longer active: {}",
                          event->command.request_id));
        }
        break;
      case LoopEvent::Kind::FeedClosed:
        co_return util::fail("Android receive approval channel closed");
      case LoopEvent::Kind::WorkerEnded:
        report_worker_end(pool, *event, "incoming transfer worker stopped unexpectedly: ");
        break;
      case LoopEvent::Kind::Accepted: {
        if (!event->incoming) {
          feed_reader.abort();
          co_return util::fail("accept returned None");
        }
        uint64_t request_id = zori_transfer_request_id();
        ReceiveArgs args;
        args.receive_dir = out_dir;
        args.reference_instant = start;
        args.request_id = request_id;
        args.manual_approval = manual_accept;
        args.command_broadcast = approvals.subscribe();
        rt::TaskLocals locals;
        locals.android_request_id = request_id;
        locals.android_transfer_id = current_android_transfer_id().value_or(0);
        pool.started(rt::spawn_with(locals, lan_worker(std::move(*event->incoming), std::move(args),
                                                       request_id, pool.events())));
        break;
      }
      case LoopEvent::Kind::Line:
      case LoopEvent::Kind::LinesClosed:
      case LoopEvent::Kind::Deadline:
      case LoopEvent::Kind::Admitted:
        break;
    }
  }
}

}  // namespace engine
