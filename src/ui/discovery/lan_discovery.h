// LAN discovery: this device announces itself to the other instances on the local network and
// lists what they announce, without any server. A listener and an announcer thread run from start
// to shutdown, a refresher thread per refresh; the discovery owns them and joins them when it is
// stopped. They share with the UI thread only the records below and report through the event
// queue.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ui/discovery/discovery_network.h"
#include "ui/events/event_queue.h"
#include "util/thread_group.h"

namespace ui {

struct LanAnnouncement {
  std::string device_id;
  std::string device_name;
  std::optional<std::string> ticket;  // this device's own LAN ticket; nothing is announced without
};

struct SharedLanAnnouncement {
  std::mutex mutex;
  LanAnnouncement value;
};

class LanDiscovery {
 public:
  LanDiscovery();
  // Ends and joins the threads, without the goodbye of stop().
  ~LanDiscovery();
  LanDiscovery(LanDiscovery&&) = default;
  LanDiscovery& operator=(LanDiscovery&& other) noexcept;

  // Starts the listener and the announcer once; later calls do nothing.
  void start(const EventQueueHandle& events);
  // The own LAN ticket that later announcements carry.
  void set_ticket(std::string ticket);
  // Forgets the own LAN ticket; when there was one, the other devices are told goodbye.
  void clear_ticket();
  void update_identity(std::string device_id, std::string device_name);
  // One goodbye to all, from a socket of its own; nothing while the device id is empty.
  static void announce_offline(SharedLanAnnouncement& announcement);
  // Starts a six-second active probe; whether its thread started. Its end comes as BusyCleared.
  bool refresh(const EventQueueHandle& events);
  // At shutdown: the threads are told to end and the own ticket is withdrawn.
  void stop_announcing();
  // As stop_announcing(), then waits for every thread to end (at most one receive timeout).
  void stop();
  LanAnnouncement announcement() const;

  std::shared_ptr<RunFlag> running;
  // Whether this device makes itself visible (announcements and probe answers); listening and
  // refreshing go on either way.
  std::shared_ptr<std::atomic<bool>> enabled;
  std::shared_ptr<SharedLanAnnouncement> record;

 private:
  std::unique_ptr<util::ThreadGroup> threads_;
};

}  // namespace ui
