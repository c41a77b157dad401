#include "engine/recv/receive_loops.h"

#include <algorithm>
#include <list>

#include <fmt/format.h>

#include "engine/output.h"
#include "engine/recv/stdin_commands.h"
#include "engine/ticket.h"
#include "util/runtime.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using namespace asio::experimental::awaitable_operators;

constexpr size_t kMaxConcurrentReceives = 4;

std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return text;
}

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

// Waits for the next connection, refusing those from outside the local networks in LAN-only
// mode. None when the endpoint accepts no more.
asio::awaitable<std::optional<p2p::Connection>> accept_next(p2p::Endpoint& endpoint,
                                                            bool lan_only) {
  for (;;) {
    auto connection = co_await endpoint.accept();
    if (!connection) co_return std::nullopt;
    if (lan_only && !incoming_is_on_local_lan(*connection)) {
      log_line("rejected non-local incoming connection in LAN-only mode: " +
               remote_addr_debug(*connection));
      connection->close(0, "session-end");
      continue;
    }
    co_return connection;
  }
}

// A set of running receive workers; dropping it aborts those still running.
class WorkerSet {
 public:
  ~WorkerSet() {
    for (auto& w : workers_) w.handle.abort();
  }
  void add(rt::TaskHandle handle, std::shared_ptr<std::atomic<bool>> ended_normally) {
    workers_.push_back({std::move(handle), std::move(ended_normally)});
  }
  size_t size() const { return workers_.size(); }
  bool empty() const { return workers_.empty(); }
  // Removes finished workers; returns how many of them did not end normally.
  size_t reap() {
    size_t abnormal = 0;
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (it->handle.finished()) {
        if (!it->ended_normally->load()) ++abnormal;
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
    return abnormal;
  }
  void abort_all() {
    for (auto& w : workers_) w.handle.abort();
  }

 private:
  struct Worker {
    rt::TaskHandle handle;
    std::shared_ptr<std::atomic<bool>> ended_normally;
  };
  std::list<Worker> workers_;
};

// Tells the loop that a worker has ended.
using EndSignal = WakeSignal;

}  // namespace

bool incoming_is_on_local_lan(const p2p::Connection& connection) {
  auto paths = connection.paths();
  if (paths.empty()) return false;
  const p2p::PathInfo* path = &paths.front();
  for (const auto& p : paths) {
    if (p.selected) path = &p;
  }
  const p2p::SocketAddr* remote = path->remote.ip_addr();
  if (!remote || !remote->address().is_v4()) return false;
  auto v4 = remote->address().to_v4();
  for (const auto& network : local_ipv4_networks()) {
    if (network.prefix_len < 1 || network.prefix_len > 32) continue;
    if (network_contains(network, v4)) return true;
  }
  return false;
}

std::string remote_addr_debug(const p2p::Connection& connection) {
  auto paths = connection.paths();
  if (paths.empty()) return "None";
  for (const auto& p : paths) {
    if (p.selected) return p.remote.debug();
  }
  return paths.front().remote.debug();
}

asio::awaitable<util::Result<void>> run_sequential_receive_loop(SequentialLoopInputs in) {
  uint32_t completed = 0, direct = 0;
  auto finish = [&](util::Result<void> result) -> asio::awaitable<util::Result<void>> {
    co_await room::close_room(in.room);
    co_await in.endpoint->close();
    co_return result;
  };
  for (;;) {
    if (in.loop) log_line(fmt::format("=== waiting for transfer #{} ===", completed + 1));
    auto connection = co_await accept_next(*in.endpoint, in.lan_only);
    util::Result<ReceiveOutcome> outcome = util::fail("accept returned None");
    if (connection) {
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
      co_return co_await finish(outcome->all_verified
                                    ? util::Result<void>{}
                                    : util::Result<void>(util::fail("hash mismatch")));
    }
    std::string chain = outcome.error().chain();
    std::string lower = lower_ascii(chain);
    if (lower.find("transfer cancelled by sender") != std::string::npos ||
        lower.find("sender-cancelled") != std::string::npos) {
      if (in.loop) {
        log_line("transfer cancelled; receiver remains available");
        co_await rt::sleep_for(200ms);
        continue;
      }
      co_return co_await finish({});
    }
    if (lower.find("transfer cancelled by receiver") != std::string::npos ||
        lower.find("receiver-cancelled") != std::string::npos) {
      co_return co_await finish({});
    }
    if (in.loop) {
      log_line(fmt::format("connection failed: {} (still listening)", chain));
      co_await rt::sleep_for(500ms);
      continue;
    }
    co_return co_await finish(util::fail(outcome.error()));
  }
}

namespace {

asio::awaitable<void> desktop_worker(p2p::Connection connection, ReceiveArgs args,
                                     std::shared_ptr<std::atomic<bool>> ended_normally,
                                     std::shared_ptr<EndSignal> ended) {
  auto outcome = co_await handle_connected_receiver(std::move(connection), std::move(args));
  if (!outcome) {
    log_line("DESKTOP_REQUEST_FINISHED\tERROR\t" + outcome.error().chain());
  } else if (outcome->kind == ReceiveOutcome::Kind::Declined) {
    log_line("DESKTOP_REQUEST_FINISHED\tDECLINED");
  } else {
    log_line(std::string("DESKTOP_REQUEST_FINISHED\t") + (outcome->all_verified ? "OK" : "FAIL"));
  }
  ended_normally->store(true);
  ended->notify();
}

asio::awaitable<void> lan_worker(p2p::Connection connection, ReceiveArgs args, uint64_t request_id,
                                 std::shared_ptr<std::atomic<bool>> ended_normally,
                                 std::shared_ptr<EndSignal> ended) {
  auto outcome = co_await handle_connected_receiver(std::move(connection), std::move(args));
  if (!outcome) {
    log_line("connection failed: " + outcome.error().chain() + " (listener remains active)");
  } else if (outcome->kind == ReceiveOutcome::Kind::Declined) {
    log_line("incoming connection ended without a completed transfer");
  } else {
    log_line(result_line(request_id, *outcome));
  }
  ended_normally->store(true);
  ended->notify();
}

// The loop's end-of-worker bookkeeping after a wake-up.
void report_ended_workers(WorkerSet& workers, const char* prefix) {
  size_t abnormal = workers.reap();
  for (size_t i = 0; i < abnormal; ++i) log_line(std::string(prefix) + "task was cancelled");
}

}  // namespace

namespace {

// Publishes the approval lines of standard input; marks the end of the input and wakes the loop.
asio::awaitable<void> publish_approval_lines(std::shared_ptr<DecisionLineQueue> lines,
                                             std::shared_ptr<ApprovalChannel> approvals,
                                             std::shared_ptr<std::atomic<bool>> input_closed,
                                             std::shared_ptr<EndSignal> wake) {
  for (;;) {
    // Polled: the queue's own wait miscompiles in this coroutine with GCC 12.
    while (!lines->ready()) co_await rt::sleep_for(20ms);
    auto take = lines->try_take();
    if (take.value) {
      if (auto command = parse_approval_command(*take.value)) approvals->send(*command);
    } else if (take.closed) {
      input_closed->store(true);
      wake->notify();
      co_return;
    }
  }
}

}  // namespace

asio::awaitable<util::Result<void>> run_desktop_concurrent_receive_loop(
    std::chrono::steady_clock::time_point start, std::shared_ptr<p2p::Endpoint> endpoint,
    std::shared_ptr<SharedReceiveDirectory> shared_dir, std::shared_ptr<DecisionLineQueue> lines,
    bool lan_only) {
  auto approvals = std::make_shared<ApprovalChannel>();
  WorkerSet workers;
  auto wake = std::make_shared<EndSignal>();
  auto input_closed = std::make_shared<std::atomic<bool>>(false);
  rt::TaskHandle publisher =
      rt::spawn_scoped(publish_approval_lines(lines, approvals, input_closed, wake));
  for (;;) {
    report_ended_workers(workers, "receive worker stopped unexpectedly: ");
    if (input_closed->load()) {
      // The desktop application has gone: stop every transfer and end.
      workers.abort_all();
      while (!workers.empty()) {
        workers.reap();
        if (!workers.empty()) co_await rt::sleep_for(10ms);
      }
      co_return util::Result<void>{};
    }
    std::optional<std::optional<p2p::Connection>> accepted;
    // With four transfers running, connections wait in the endpoint until one ends.
    if (workers.size() < kMaxConcurrentReceives) {
      auto accepting = accept_next(*endpoint, lan_only);
      auto woken = wake->wait();
      auto r = co_await (std::move(accepting) || std::move(woken));
      if (r.index() == 0) accepted = std::move(std::get<0>(r));
    } else {
      co_await wake->wait();
    }
    if (!accepted) continue;
    if (!*accepted) {
      publisher.abort();
      co_return util::fail("receiver endpoint closed");
    }
    uint64_t request_id = zori_transfer_request_id();
    ReceiveArgs args;
    args.receive_dir = shared_dir->get();
    args.reference_instant = start;
    args.request_id = request_id;
    args.manual_approval = true;
    args.command_broadcast = approvals->subscribe();
    args.shared_receive_dir = shared_dir;
    args.wait_for_close = false;
    args.declines_are_ordinary = true;
    auto ended_normally = std::make_shared<std::atomic<bool>>(false);
    rt::TaskLocals locals = rt::current_locals();
    locals.desktop_request_id = request_id;
    workers.add(rt::spawn_with(locals, desktop_worker(std::move(**accepted), std::move(args),
                                                      ended_normally, wake)),
                ended_normally);
  }
}

asio::awaitable<util::Result<void>> run_android_lan_receive_loop(
    std::chrono::steady_clock::time_point start, std::shared_ptr<p2p::Endpoint> endpoint,
    std::filesystem::path out_dir, std::shared_ptr<AndroidCommandQueue> feed, bool manual_accept,
    bool lan_only) {
  log_line(fmt::format("Android LAN receiver supports up to {} simultaneous incoming transfers",
                       kMaxConcurrentReceives));
  ApprovalChannel approvals;
  WorkerSet workers;
  auto ended = std::make_shared<EndSignal>();
  for (;;) {
    report_ended_workers(workers, "incoming transfer worker stopped unexpectedly: ");
    std::optional<std::optional<p2p::Connection>> accepted;
    bool feed_ready = false;
    if (workers.size() < kMaxConcurrentReceives) {
      auto accepting = accept_next(*endpoint, lan_only);
      auto feed_waiting = feed->wait_ready();
      auto worker_ended = ended->wait();
      auto r =
          co_await (std::move(accepting) || std::move(feed_waiting) || std::move(worker_ended));
      if (r.index() == 0) accepted = std::move(std::get<0>(r));
      feed_ready = r.index() == 1;
    } else {
      auto feed_waiting = feed->wait_ready();
      auto worker_ended = ended->wait();
      auto r = co_await (std::move(feed_waiting) || std::move(worker_ended));
      feed_ready = r.index() == 0;
    }
    if (accepted) {
      if (!*accepted) co_return util::fail("accept returned None");
      uint64_t request_id = zori_transfer_request_id();
      ReceiveArgs args;
      args.receive_dir = out_dir;
      args.reference_instant = start;
      args.request_id = request_id;
      args.manual_approval = manual_accept;
      args.command_broadcast = approvals.subscribe();
      auto ended_normally = std::make_shared<std::atomic<bool>>(false);
      rt::TaskLocals locals;
      locals.android_request_id = request_id;
      locals.android_transfer_id = current_android_transfer_id().value_or(0);
      workers.add(rt::spawn_with(locals, lan_worker(std::move(**accepted), std::move(args),
                                                    request_id, ended_normally, ended)),
                  ended_normally);
    } else if (feed_ready) {
      auto take = feed->try_take();
      if (take.value) {
        if (!approvals.send(*take.value)) {
          log_line(
              fmt::format("ignored response for an incoming request that is no longer active: {}",
                          take.value->request_id));
        }
      } else if (take.closed) {
        co_return util::fail("Android receive approval channel closed");
      }
    }
  }
}

}  // namespace engine
