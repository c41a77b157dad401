/*
 * Runs the threads by which this device is seen on the local network and sees others. The listener
 * answers probes and turns announcements and goodbyes into events, the announcer repeats the own
 * announcements, and a refresh sends probes from a socket of its own and reads the answers there.
 * The threads hold shared pointers to the run flag, the visibility switch and the mutex-guarded
 * record, so the owning object can be moved while they run. A change of ticket, identity or
 * visibility is picked up the next time a thread reads it. Clearing the run flag ends the listener
 * and the announcer, while a refresh obeys only its stop token.
 */
#include "ui/discovery/lan_discovery.h"

#include <sys/socket.h>

#include <array>
#include <chrono>
#include <mutex>
#include <stop_token>
#include <utility>
#include <variant>
#include <vector>

#include "ui/discovery/discovery_datagrams.h"
#include "ui/discovery/discovery_network.h"

namespace ui {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr size_t kBufferSize = 60'000;
constexpr auto kInterfaceRefresh = seconds(10);
constexpr int kAnnounceEveryMs = 2000;
constexpr int kRebindAfterErrorMs = 1000;
constexpr auto kRefreshLength = seconds(6);
constexpr auto kProbeEvery = milliseconds(600);

// Copied by value into each long-running thread: the threads never refer to the LanDiscovery
// itself, which may be moved or assigned to.
struct Shared {
  std::shared_ptr<RunFlag> running;
  std::shared_ptr<std::atomic<bool>> enabled;
  std::shared_ptr<SharedLanAnnouncement> record;
};

// Returns a copy, so the caller can decode or send without holding the lock.
std::string own_device_id(SharedLanAnnouncement& record) {
  std::lock_guard lock(record.mutex);
  return record.value.device_id;
}

// The two announcements while there is a ticket to announce; none otherwise.
std::optional<std::array<std::string, 2>> own_announcements(SharedLanAnnouncement& record) {
  // Held until both datagrams are built, so the id, name and ticket in them belong to the same
  // state of the record.
  std::lock_guard lock(record.mutex);
  const auto& value = record.value;
  if (!value.ticket || value.ticket->empty()) return std::nullopt;
  return discovery_announcements(value.device_id, value.device_name, *value.ticket);
}

// The interface list, read again once it is older than ten seconds.
class InterfaceList {
 public:
  InterfaceList() : interfaces_(discovery_interfaces()), due_(Clock::now() + kInterfaceRefresh) {}
  // The reference is overwritten by a later call that finds the list too old, so use it only
  // within the current round. There is no lock: each thread has a list of its own.
  const std::vector<DiscoveryInterface>& current() {
    if (Clock::now() >= due_) {
      interfaces_ = discovery_interfaces();
      due_ = Clock::now() + kInterfaceRefresh;
    }
    return interfaces_;
  }

 private:
  std::vector<DiscoveryInterface> interfaces_;
  Clock::time_point due_;
};

// A probe is answered only for a sender on one of this device's networks: the prober hears both
// announcements, and a forged source elsewhere gets nothing reflected to it.
void answer_probe(Shared& shared, const DiscoverySocket& socket, InterfaceList& interfaces,
                  const ReceivedDatagram& probe) {
  if (!shared.enabled->load()) return;
  if (!on_discovery_network(interfaces.current(), probe.source)) return;
  auto packets = own_announcements(*shared.record);
  if (!packets) return;
  for (const auto& packet : *packets) socket.send_to(packet, probe.source, probe.port);
}

// The listener's socket as its stop sees it. Stopping shuts the socket down, which ends a receive
// at once instead of after its time-out. The listener shows the socket here once it is bound and
// takes it back before closing it, so the stop never touches a descriptor that was closed.
class ListenerWake {
 public:
  // False once stopped: the socket is not to be used then.
  bool watch(const DiscoverySocket& socket) {
    // The mutex decides between a stop and a new socket. If the stop came first it found no
    // descriptor to shut down, so the listener has to learn of it here or it would wait in a
    // receive that nobody wakes.
    std::lock_guard lock(mutex_);
    if (stopped_) return false;
    fd_ = socket.fd();
    return true;
  }
  void forget() {
    std::lock_guard lock(mutex_);
    fd_ = -1;
  }
  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
  }

 private:
  std::mutex mutex_;
  int fd_ = -1;
  bool stopped_ = false;
};

// Each return leaves `wake` without a descriptor: either watch() refused it, or forget() ran
// before the socket was closed. Keep that pairing when adding an exit.
void listen(Shared shared, EventQueueHandle events, ListenerWake& wake) {
  auto socket = bind_discovery_listener(*shared.running);
  if (!socket || !wake.watch(*socket)) return;
  std::vector<char> buffer(kBufferSize);
  InterfaceList interfaces;
  while (shared.running->load()) {
    auto received = receive_datagram(*socket, buffer);
    if (auto* failure = std::get_if<ReceiveFailure>(&received)) {
      if (*failure == ReceiveFailure::timed_out) continue;
      // Must come before the reset, since the number of a closed descriptor can be reused and a
      // stop would then shut down a stranger's socket.
      wake.forget();
      socket.reset();
      // The result can be ignored: once the flag is cleared the sleep ends and the bind that
      // follows gives none, which leaves the loop.
      shared.running->sleep_while_set(kRebindAfterErrorMs);
      socket = bind_discovery_listener(*shared.running);
      if (!socket || !wake.watch(*socket)) return;
      continue;
    }
    const auto& datagram = std::get<ReceivedDatagram>(received);
    std::string_view bytes(buffer.data(), datagram.size);
    if (is_discovery_probe(bytes)) {
      answer_probe(shared, *socket, interfaces, datagram);
      continue;
    }
    // Read for each datagram, so an identity set after the start counts from the next one on.
    std::string own = own_device_id(*shared.record);
    if (auto gone = decode_discovery_bye(bytes, own)) {
      push_event(events, UiEvent::LanPeerGone{std::move(*gone)});
    } else if (auto peer = decode_discovery_peer(bytes, own)) {
      // Taken from the datagram's sender and not from its contents.
      peer->address = ipv4_text(datagram.source);
      push_event(events, UiEvent::LanPeerSeen{std::move(*peer)});
    }
  }
  wake.forget();
}

void announce(Shared shared) {
  auto socket = bind_discovery_sender(*shared.running);
  if (!socket) return;
  InterfaceList interfaces;
  while (shared.running->load()) {
    // Asked for in each round, so an interface that appears later is served without a restart.
    const auto& targets = interfaces.current();
    if (shared.enabled->load())
      if (auto packets = own_announcements(*shared.record))
        for (const auto& packet : *packets) send_to_all(*socket, packet, targets);
    // The wait follows the sending, so the first announcement goes out at once and a switched
    // `enabled` shows after two seconds at most, plus the time to send.
    shared.running->sleep_while_set(kAnnounceEveryMs);
  }
}

// Probes every 600 ms for six seconds; the listeners of the other devices answer to this
// socket's port.
void probe(std::shared_ptr<SharedLanAnnouncement> record, EventQueueHandle events,
           const std::stop_token& stop) {
  auto socket = bind_ephemeral_socket();
  if (!socket) {
    // Pushed on this early exit too, as the caller learns of the end of a refresh only through
    // this event.
    push_event(events, UiEvent::BusyCleared{});
    return;
  }
  socket->set_multicast_ttl_1();
  // Bounds how long a silent network can keep the loop from looking at the deadline, the stop
  // token and the next probe.
  socket->set_receive_timeout_ms(250);
  auto interfaces = discovery_interfaces();
  std::string own = own_device_id(*record);
  auto deadline = Clock::now() + kRefreshLength;
  auto probe_due = Clock::now();
  std::vector<char> buffer(kBufferSize);
  for (;;) {
    if (Clock::now() >= deadline || stop.stop_requested()) break;
    if (Clock::now() >= probe_due) {
      send_discovery_probe(*socket, interfaces);
      probe_due = Clock::now() + kProbeEvery;
    }
    // The probe time is looked at only between receives. With no answers the loop comes round
    // every 250 ms, so a probe due at 600 ms leaves at about 750 ms, and the six seconds hold
    // about eight probes.
    auto received = receive_datagram(*socket, buffer);
    const auto* datagram = std::get_if<ReceivedDatagram>(&received);
    if (!datagram) continue;
    if (auto peer = decode_discovery_peer(std::string_view(buffer.data(), datagram->size), own)) {
      peer->address = ipv4_text(datagram->source);
      push_event(events, UiEvent::LanPeerSeen{std::move(*peer)});
    }
  }
  push_event(events, UiEvent::BusyCleared{});
}

}  // namespace

LanDiscovery::LanDiscovery()
    : running(std::make_shared<RunFlag>()),
      enabled(std::make_shared<std::atomic<bool>>(false)),
      record(std::make_shared<SharedLanAnnouncement>()),
      threads_(std::make_unique<util::ThreadGroup>()) {}

LanDiscovery::~LanDiscovery() {
  // The pointer is null after a move, when the threads belong to the other object.
  if (threads_) threads_->stop_and_join();
}

LanDiscovery& LanDiscovery::operator=(LanDiscovery&& other) noexcept {
  if (this != &other) {
    // The old threads are joined before the members are replaced, because they work on the old
    // flag and record and nothing else would end them.
    if (threads_) threads_->stop_and_join();
    running = std::move(other.running);
    enabled = std::move(other.enabled);
    record = std::move(other.record);
    threads_ = std::move(other.threads_);
  }
  return *this;
}

void LanDiscovery::start(const EventQueueHandle& events) {
  // Tests and sets in one step, so only the first of several calls goes on to start threads.
  if (running->exchange(true)) return;
  Shared shared{running, enabled, record};
  // The listener and the announcer look at `running` between their waits, which is cleared when
  // the group is stopped as well; the listener's receive is woken then.
  threads_->start("kavri-zori-lan-listener", [shared, events](std::stop_token stop) {
    // Declared before `on_stop` and so destroyed after it. The callback's destructor waits for a
    // call in progress, which keeps `wake` alive for as long as the callback can use it.
    ListenerWake wake;
    std::stop_callback on_stop(stop, [&] {
      // Cleared before the socket is shut down: the woken receive fails as broken, and the
      // listener must then find the flag down, or it would pause and bind again.
      shared.running->store(false);
      wake.stop();
    });
    listen(shared, events, wake);
  });
  threads_->start("kavri-zori-lan-announcer", [shared](std::stop_token stop) {
    std::stop_callback on_stop(stop, [&] { shared.running->store(false); });
    announce(shared);
  });
}

void LanDiscovery::set_ticket(std::string ticket) {
  std::lock_guard lock(record->mutex);
  record->value.ticket = std::move(ticket);
}

void LanDiscovery::clear_ticket() {
  bool had_ticket = false;
  {
    // The lock ends with this block because announce_offline() takes the same mutex, which is not
    // recursive; calling it from inside would deadlock.
    std::lock_guard lock(record->mutex);
    had_ticket = record->value.ticket && !record->value.ticket->empty();
    record->value.ticket.reset();
  }
  if (had_ticket) announce_offline(*record);
}

void LanDiscovery::update_identity(std::string device_id, std::string device_name) {
  std::lock_guard lock(record->mutex);
  record->value.device_id = std::move(device_id);
  record->value.device_name = std::move(device_name);
}

void LanDiscovery::announce_offline(SharedLanAnnouncement& announcement) {
  std::string id = own_device_id(announcement);
  if (id.empty()) return;
  // A socket of its own lets the goodbye go out from the calling thread, whether or not the
  // announcer runs.
  auto socket = bind_ephemeral_socket();
  if (!socket) return;
  socket->set_broadcast();
  socket->set_multicast_ttl_1();
  send_to_all(*socket, discovery_goodbye(id), discovery_interfaces());
}

bool LanDiscovery::refresh(const EventQueueHandle& events) {
  // Captures the record and not `this`, for the same reason as the other threads.
  return threads_->start("kavri-zori-lan-refresh", [record = record, events](std::stop_token stop) {
    probe(record, events, stop);
  });
}

void LanDiscovery::stop_announcing() {
  // Wakes the announcer from its pause, but joins nothing. A refresh under way goes on to its
  // deadline or until stop() reaches its token.
  running->store(false);
  clear_ticket();
}

void LanDiscovery::stop() {
  stop_announcing();
  threads_->stop_and_join();
}

LanAnnouncement LanDiscovery::announcement() const {
  std::lock_guard lock(record->mutex);
  return record->value;
}

}  // namespace ui
