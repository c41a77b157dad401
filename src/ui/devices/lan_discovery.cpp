#include "ui/devices/lan_discovery.h"

#include <utility>

namespace ui {

LanDiscovery::LanDiscovery()
    : running(std::make_shared<std::atomic<bool>>(false)),
      enabled(std::make_shared<std::atomic<bool>>(false)),
      record(std::make_shared<SharedLanAnnouncement>()) {}

void LanDiscovery::set_ticket(std::string ticket) {
  std::lock_guard lock(record->mutex);
  record->value.ticket = std::move(ticket);
}

void LanDiscovery::clear_ticket() {
  std::lock_guard lock(record->mutex);
  record->value.ticket.reset();
}

void LanDiscovery::update_identity(std::string device_id, std::string device_name) {
  std::lock_guard lock(record->mutex);
  record->value.device_id = std::move(device_id);
  record->value.device_name = std::move(device_name);
}

// The discovery threads come with LAN discovery itself; until they run, no datagram was ever sent
// for this device, so there is no goodbye to send and no probe to start.
void LanDiscovery::announce_offline(SharedLanAnnouncement&) {}

bool LanDiscovery::refresh(const EventQueueHandle&) {
  return false;
}

void LanDiscovery::stop_announcing() {
  enabled->exchange(false);
  clear_ticket();
}

LanAnnouncement LanDiscovery::announcement() const {
  std::lock_guard lock(record->mutex);
  return record->value;
}

}  // namespace ui
