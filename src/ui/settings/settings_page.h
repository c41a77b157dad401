// Copying the Settings page's values into the settings map: every text as shown, no checks; the
// start-up sequence repairs words it does not know, and the users of the numbers parse them.
#pragma once

#include <string>

#include "ui/settings/settings_file.h"

namespace ui {

// The Settings page's values, named after the main window's properties that hold them.
struct SettingsPageValues {
  std::string recv_out_dir;
  std::string send_rendezvous;
  std::string recv_rendezvous;
  std::string send_bind_port;
  std::string recv_bind_port;
  std::string attempts;
  std::string probe_secs;
  std::string observe_secs;
  std::string connection_mode;
  bool no_relay_send = false;
  bool no_relay_receive = false;
  bool notifications = true;
  std::string close_action;
  bool transfer_logs_enabled = false;
  bool auto_accept_requests = false;
  bool allow_lan_discovery = true;
  bool enhanced_device_discovery = false;
  std::string theme;
  std::string accent_theme;
};

// What the caller acts on after the copy.
struct SettingsPageCopy {
  bool enhanced_discovery_before = false;  // "enhancedDeviceDiscovery" was "true"
  bool enhanced_discovery_after = false;
};

// Writes the page's 21 keys (the relay keys as the current "customRelays" text) and a new
// "deviceId" when there is none. Saves nothing.
SettingsPageCopy copy_settings_page(SettingsMap& settings, const SettingsPageValues& page);

}  // namespace ui
