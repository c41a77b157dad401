// LAN discovery as the state holds it: three records shared with the discovery threads (whether
// they run, whether this device announces itself, and what it announces).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ui/shell/event_queue.h"

namespace ui {

struct LanAnnouncement {
  std::string device_id;
  std::string device_name;
  std::optional<std::string> ticket;  // this device's own LAN ticket
};

struct SharedLanAnnouncement {
  std::mutex mutex;
  LanAnnouncement value;
};

class LanDiscovery {
 public:
  LanDiscovery();

  // The own LAN ticket that later announcements carry.
  void set_ticket(std::string ticket);
  // Forgets the own LAN ticket, so that no later announcement carries it.
  void clear_ticket();
  void update_identity(std::string device_id, std::string device_name);
  // The goodbye datagram for this device.
  static void announce_offline(SharedLanAnnouncement& announcement);
  // Starts active probing; whether it could be started.
  bool refresh(const EventQueueHandle& events);
  // Clears the announcing flag and the own ticket.
  void stop_announcing();
  LanAnnouncement announcement() const;

  std::shared_ptr<std::atomic<bool>> running;
  // The announcing flag: false stops announcing.
  std::shared_ptr<std::atomic<bool>> enabled;
  std::shared_ptr<SharedLanAnnouncement> record;
};

}  // namespace ui
