#include "port_mapping/service.h"

// GCC 12 reports a false mismatched-new-delete on the frames of large coroutines.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <sodium.h>

#include <array>
#include <vector>

#include "port_mapping/current_mapping.h"
#include "port_mapping/log.h"
#include "port_mapping/mapping.h"
#include "util/runtime.h"

namespace port_mapping {

std::string debug(const Message& m) {
  if (std::holds_alternative<message::ProcureMapping>(m)) return "ProcureMapping";
  if (const auto* u = std::get_if<message::UpdateLocalPort>(&m)) {
    return "UpdateLocalPort { local_port: " + port_mapping::debug(u->local_port) + " }";
  }
  return "Probe";
}

namespace detail {

std::optional<std::string> Inbox::post(Message m) {
  {
    std::lock_guard lock(mutex);
    if (service_ended || shutdown) return "channel closed";
    if (messages.size() >= kInboxCapacity) return "no available capacity";
    messages.push_back(std::move(m));
  }
  signal();
  return std::nullopt;
}

SenderToken::~SenderToken() {
  {
    std::lock_guard lock(inbox->mutex);
    inbox->senders_gone = true;
  }
  inbox->signal();
}

namespace {

using Clock = std::chrono::steady_clock;
using current_mapping::CurrentMapping;

// A strand of its own for each task: the branches of an `a || b` race inside it then never run
// at the same time on two worker threads, where the winner's completion cleared the cancellation
// slot that the loser's was still using (asio's slots are not thread-safe).
asio::any_io_executor co_spawn_executor() {
  return asio::make_strand(rt::Runtime::get().io());
}

// A task whose result the service collects. Stopping it asks the attempt to end: its UPnP steps
// end at once; a PCP or NAT-PMP exchange in flight (one wait of at most 500 ms) is still finished,
// so a mapping the gateway grants there is seen and released.
template <typename T>
struct Task {
  std::mutex mutex;
  std::optional<T> result;
  bool panicked = false;
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<Wake> done;

  bool finished() {
    std::lock_guard lock(mutex);
    return result || panicked;
  }
};

template <typename T>
std::shared_ptr<Task<T>> spawn_task(asio::awaitable<T> body, std::shared_ptr<Wake> wake) {
  auto ex = co_spawn_executor();
  auto task = std::make_shared<Task<T>>();
  task->done = std::make_shared<Wake>(ex, 1);
  auto run = [](std::shared_ptr<Task<T>> t, asio::awaitable<T> b) -> asio::awaitable<void> {
    T value = co_await std::move(b);
    std::lock_guard lock(t->mutex);
    t->result = std::move(value);
  };
  asio::co_spawn(ex, run(task, std::move(body)), [task, wake](std::exception_ptr e) {
    if (e) {
      std::lock_guard lock(task->mutex);
      task->panicked = true;
    }
    task->done->close();
    wake->try_send(asio::error_code{}, true);
  });
  return task;
}

class Service {
 public:
  Service(Config config, std::shared_ptr<Metrics> metrics, std::shared_ptr<Inbox> inbox,
          asio::any_io_executor ex)
      : config_(std::move(config)),
        metrics_(std::move(metrics)),
        inbox_(std::move(inbox)),
        timer_(ex),
        probe_(Probe::initial()),
        current_(metrics_, config_.min_half_lifetime, config_.max_half_lifetime) {}

  AddressWatch& address() { return current_.address(); }

  asio::awaitable<void> run();

 private:
  enum class Source { Message, MappingTask, ProbeTask, HolderEvent };

  void arm_timer();
  std::optional<Source> ready_source();
  asio::awaitable<void> handle_msg(Message m);
  asio::awaitable<void> update_local_port(std::optional<uint16_t> next);
  asio::awaitable<void> get_mapping(std::optional<ExternalAddress> preferred);
  tl::expected<std::pair<asio::ip::address_v4, asio::ip::address_v4>, ProbeError> ip_and_gateway();
  asio::awaitable<void> on_mapping_result(std::shared_ptr<Task<MappingResult>> task);
  asio::awaitable<void> stop_mapping_task();
  asio::awaitable<void> release(const Mapping& m);
  // Answers the waiting probe requests as cancelled and waits for the probe task to end.
  asio::awaitable<void> stop_probe_task();
  void probe_request(ProbeReply reply);
  void on_probe_result();
  asio::awaitable<void> finish();

  Config config_;
  std::shared_ptr<Metrics> metrics_;
  std::shared_ptr<Inbox> inbox_;
  asio::steady_timer timer_;
  std::optional<Clock::time_point> armed_;
  Probe probe_;
  std::optional<std::pair<std::shared_ptr<Task<Probe>>, std::vector<ProbeReply>>> probe_task_;
  CurrentMapping current_;
  std::shared_ptr<Task<MappingResult>> mapping_task_;
  std::optional<uint16_t> local_port_;
};

void Service::arm_timer() {
  auto deadline = current_.deadline();
  if (deadline == armed_) return;
  armed_ = deadline;
  if (!deadline) {
    timer_.cancel();
    return;
  }
  timer_.expires_at(*deadline);
  timer_.async_wait([wake = inbox_->wake](asio::error_code ec) {
    if (!ec) wake->try_send(asio::error_code{}, true);
  });
}

std::optional<Service::Source> Service::ready_source() {
  std::array<bool, 4> ready{};
  {
    std::lock_guard lock(inbox_->mutex);
    ready[0] = !inbox_->messages.empty() || inbox_->senders_gone || inbox_->shutdown;
  }
  ready[1] = mapping_task_ && mapping_task_->finished();
  ready[2] = probe_task_ && probe_task_->first->finished();
  auto deadline = current_.deadline();
  ready[3] = deadline && Clock::now() >= *deadline;
  // Each wait starts at a random source so that none starves the others.
  uint32_t start = randombytes_uniform(4);
  for (uint32_t i = 0; i < 4; ++i) {
    uint32_t s = (start + i) % 4;
    if (ready[s]) return Source(s);
  }
  return std::nullopt;
}

asio::awaitable<void> Service::run() {
  log().debug("portmap starting");
  for (;;) {
    arm_timer();
    auto source = ready_source();
    if (!source) {
      co_await inbox_->wake->async_receive(rt::use_tuple);
      continue;
    }
    switch (*source) {
      case Source::Message: {
        std::optional<Message> m;
        {
          std::lock_guard lock(inbox_->mutex);
          if (!inbox_->shutdown && !inbox_->messages.empty()) {
            m = std::move(inbox_->messages.front());
            inbox_->messages.pop_front();
          }
        }
        if (!m) {
          log().debug("portmap service channel dropped. Likely shutting down.");
          co_await finish();
          co_return;
        }
        log().trace("tick: msg Some({})", debug(*m));
        co_await handle_msg(std::move(*m));
        break;
      }
      case Source::MappingTask: {
        log().trace("tick: mapping ready");
        auto task = std::move(mapping_task_);
        co_await on_mapping_result(std::move(task));
        break;
      }
      case Source::ProbeTask:
        log().trace("tick: probe ready");
        on_probe_result();
        break;
      case Source::HolderEvent: {
        auto event = current_.poll_next();
        if (!event) break;
        log().trace("tick: mapping event {}", event->debug());
        if (event->removed) co_await release(*event->removed);
        co_await get_mapping(event->external);
        break;
      }
    }
  }
}

asio::awaitable<void> Service::handle_msg(Message m) {
  if (std::holds_alternative<message::ProcureMapping>(m)) {
    co_await update_local_port(local_port_);
  } else if (auto* u = std::get_if<message::UpdateLocalPort>(&m)) {
    co_await update_local_port(u->local_port);
  } else {
    probe_request(std::move(std::get<message::Probe>(m).result_tx));
  }
}

asio::awaitable<void> Service::release(const Mapping& m) {
  auto released = co_await m.release();
  if (!released) log().debug("failed to release mapping {}", released.error().text());
}

asio::awaitable<void> Service::stop_mapping_task() {
  auto task = std::move(mapping_task_);
  if (!task) co_return;
  task->stop->store(true);
  co_await task->done->async_receive(rt::use_tuple);
  std::optional<Mapping> granted;
  {
    std::lock_guard lock(task->mutex);
    if (task->result && *task->result) granted = **task->result;
  }
  // A mapping the stopped attempt obtained is removed, unless it is the entry still held.
  if (granted && !(current_.mapping() && current_.mapping()->same_entry(*granted))) {
    co_await release(*granted);
  }
}

asio::awaitable<void> Service::stop_probe_task() {
  if (!probe_task_) co_return;
  auto task = std::move(probe_task_->first);
  auto waiting = std::move(probe_task_->second);
  probe_task_.reset();
  for (auto& reply : waiting) reply(tl::unexpected(ProbeError::join(false, true)));
  // A probe has no point to stop at: its exchanges run at once and each waits only once.
  co_await task->done->async_receive(rt::use_tuple);
}

asio::awaitable<void> Service::update_local_port(std::optional<uint16_t> next) {
  if (next == local_port_) {
    if (!current_.mapping()) co_await get_mapping(std::nullopt);
    co_return;
  }
  raise(metrics_->local_port_changes);
  auto old = local_port_;
  local_port_ = next;
  if (mapping_task_) {
    if (!mapping_task_->finished()) {
      log().debug("canceled mapping task due to local port update. Old: {} New: {}", debug(old),
                  debug(next));
    }
    co_await stop_mapping_task();
  }
  if (current_.mapping()) {
    ExternalAddress external = current_.mapping()->external();
    auto held = current_.update(std::nullopt);
    co_await release(*held);
    co_await get_mapping(external);
  } else {
    co_await get_mapping(std::nullopt);
  }
}

tl::expected<std::pair<asio::ip::address_v4, asio::ip::address_v4>, ProbeError>
Service::ip_and_gateway() {
  auto route = config_.network.default_route ? config_.network.default_route() : std::nullopt;
  if (!route) return tl::unexpected(ProbeError(ProbeError::Kind::NoGateway));
  asio::ip::address_v4 local = asio::ip::address_v4::loopback();
  const auto& own = route->own;
  if (own && own->is_v4() && !own->is_unspecified() && !own->is_loopback() &&
      !own->is_multicast()) {
    local = own->to_v4();
  } else {
    log().debug("no address suitable for port mapping found ({}), using localhost",
                own ? "Some(" + own->to_string() + ")" : std::string("None"));
  }
  if (!route->gateway.is_v4()) return tl::unexpected(ProbeError(ProbeError::Kind::Ipv6Gateway));
  return std::make_pair(local, route->gateway.to_v4());
}

asio::awaitable<void> Service::get_mapping(std::optional<ExternalAddress> preferred) {
  if (!local_port_) co_return;
  raise(metrics_->mapping_starts);
  auto addrs = ip_and_gateway();
  if (!addrs) {
    log().debug("can't get mapping: {}", addrs.error().text());
    co_return;
  }
  auto [local_ip, gateway] = *addrs;
  auto output = probe_.output();
  log().debug("getting a port mapping for {}:{} -> {}", local_ip.to_string(), *local_port_,
              debug(preferred));
  bool recently = probe_.recently_probed();
  AttemptTarget target{local_ip, *local_port_, gateway, preferred, config_.mapping_protocol};
  std::optional<asio::awaitable<MappingResult>> attempt;
  uint16_t port = config_.network.gateway_port;
  // The previous attempt, if any, ends before the next one talks to the gateway.
  if (mapping_task_) co_await stop_mapping_task();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  if (output.pcp) {
    attempt = new_pcp(target, port);
  } else if (output.nat_pmp) {
    attempt = new_nat_pmp(target, port);
  } else if (output.upnp || config_.upnp_enabled) {
    std::optional<upnp::Gateway> known;
    if (probe_.upnp_gateway) known = probe_.upnp_gateway->first;
    attempt = upnp_attempt(target, known, config_, stop);
  } else if (!recently && config_.pcp_enabled) {
    attempt = new_pcp(target, port);
  } else if (!recently && config_.nat_pmp_enabled) {
    attempt = new_nat_pmp(target, port);
  }
  if (!attempt) co_return;
  mapping_task_ = spawn_task(std::move(*attempt), inbox_->wake);
  mapping_task_->stop = stop;
}

asio::awaitable<void> Service::on_mapping_result(std::shared_ptr<Task<MappingResult>> task) {
  std::optional<MappingResult> result;
  {
    std::lock_guard lock(task->mutex);
    result = std::move(task->result);
  }
  if (result && *result) {
    Mapping granted = **result;
    auto previous = current_.update(granted);
    // A renewal of the same entry replaces it in place; a different entry is removed.
    if (previous && previous->same_entry(granted)) raise(metrics_->renewed_mappings);
    if (previous && !previous->same_entry(granted)) co_await release(*previous);
    co_return;
  }
  std::string error = result ? result->error().alternate() : "task panicked";
  log().debug("failed to get a port mapping error={}", error);
  raise(metrics_->failed_mappings);
}

void Service::probe_request(ProbeReply reply) {
  if (probe_task_) {
    probe_task_->second.push_back(std::move(reply));
    return;
  }
  auto output = probe_.output();
  if (output.all_available()) {
    reply(output);
    return;
  }
  raise(metrics_->probe_starts);
  auto addrs = ip_and_gateway();
  if (!addrs) {
    log().debug("could not start probe: {}", addrs.error().text());
    reply(tl::unexpected(addrs.error()));
    return;
  }
  auto task =
      spawn_task(run_probe(config_, output, addrs->first, addrs->second, metrics_), inbox_->wake);
  probe_task_.emplace(std::move(task), std::vector<ProbeReply>{});
  probe_task_->second.push_back(std::move(reply));
}

void Service::on_probe_result() {
  auto [task, waiting] = std::move(*probe_task_);
  probe_task_.reset();
  std::optional<Probe> fresh;
  {
    std::lock_guard lock(task->mutex);
    fresh = std::move(task->result);
  }
  if (!fresh) {
    for (auto& reply : waiting) reply(tl::unexpected(ProbeError::join(true, false)));
    return;
  }
  probe_.merge(std::move(*fresh), *metrics_);
  auto output = probe_.output();
  log().trace("probe output output={}", output.debug());
  for (auto& reply : waiting) reply(output);
}

asio::awaitable<void> Service::finish() {
  std::deque<Message> unread;
  {
    std::lock_guard lock(inbox_->mutex);
    inbox_->service_ended = true;
    unread.swap(inbox_->messages);
  }
  // A probe asked for but never started still has a caller waiting for its answer.
  for (auto& m : unread) {
    if (auto* probe = std::get_if<message::Probe>(&m)) {
      probe->result_tx(tl::unexpected(ProbeError(ProbeError::Kind::ChannelClosed)));
    }
  }
  // The release is the last request this service sends: a probe or an attempt still talking to
  // the gateway ends before it.
  co_await stop_probe_task();
  co_await stop_mapping_task();
  if (current_.mapping()) {
    auto held = current_.update(std::nullopt);
    co_await release(*held);
  }
  timer_.cancel();
  current_.address().close();
}

}  // namespace

std::shared_ptr<Shared> start_service(Config config, std::shared_ptr<Metrics> metrics) {
  auto ex = co_spawn_executor();
  auto shared = std::make_shared<Shared>();
  shared->inbox = std::make_shared<Inbox>();
  shared->inbox->wake = std::make_shared<Wake>(ex, 1);
  shared->metrics = metrics;
  shared->ended = std::make_shared<Wake>(ex, 1);
  auto service = std::make_shared<Service>(std::move(config), metrics, shared->inbox, ex);
  shared->address = service->address();
  rt::Runtime::get().start();
  asio::co_spawn(
      ex, [](std::shared_ptr<Service> s) -> asio::awaitable<void> { co_await s->run(); }(service),
      [ended = shared->ended](std::exception_ptr) { ended->close(); });
  return shared;
}

}  // namespace detail
}  // namespace port_mapping
