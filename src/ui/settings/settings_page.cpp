/*
 * Overwrites the page's keys in the map and reports enhanced discovery as it was and as it is now,
 * so the caller can compare the two. Only the map changes; writing it to disk is left to the
 * caller.
 */
#include "ui/settings/settings_page.h"

#include "ui/values/clock_ids.h"

namespace ui {

namespace {

std::string flag(bool value) {
  return value ? "true" : "false";
}

}  // namespace

SettingsPageCopy copy_settings_page(SettingsMap& settings, const SettingsPageValues& page) {
  SettingsPageCopy copy;
  auto enhanced = settings.find("enhancedDeviceDiscovery");
  // Must be read before the assignments below replace the entry. A missing key or any text other
  // than "true" counts as off.
  copy.enhanced_discovery_before = enhanced != settings.end() && enhanced->second == "true";
  copy.enhanced_discovery_after = page.enhanced_device_discovery;
  auto relays = settings.find("customRelays");
  // Without "customRelays" both older keys become empty; the lookup does not create the entry.
  std::string relay_text = relays == settings.end() ? std::string() : relays->second;

  settings["recvOut"] = page.recv_out_dir;
  settings["sendRelay"] = relay_text;
  settings["recvRelay"] = relay_text;
  settings["sendRendezvous"] = page.send_rendezvous;
  settings["recvRendezvous"] = page.recv_rendezvous;
  settings["sendBindPort"] = page.send_bind_port;
  settings["recvBindPort"] = page.recv_bind_port;
  settings["tries"] = page.attempts;
  settings["probeSecs"] = page.probe_secs;
  settings["observeSecs"] = page.observe_secs;
  settings["connectionMode"] = page.connection_mode;
  settings["sendNoRelay"] = flag(page.no_relay_send);
  settings["recvNoRelay"] = flag(page.no_relay_receive);
  settings["notifications"] = flag(page.notifications);
  settings["closeAction"] = page.close_action;
  settings["transferLogsEnabled"] = flag(page.transfer_logs_enabled);
  settings["autoAcceptRequests"] = flag(page.auto_accept_requests);
  settings["allowLanDiscovery"] = flag(page.allow_lan_discovery);
  settings["enhancedDeviceDiscovery"] = flag(page.enhanced_device_discovery);
  settings["theme"] = page.theme;
  settings["accentTheme"] = page.accent_theme;

  // Only absence leads to a new id; an entry that exists is kept, even when empty.
  if (!settings.count("deviceId")) settings["deviceId"] = new_id();
  return copy;
}

}  // namespace ui
