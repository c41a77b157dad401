/*
 * Carries the Settings page and the custom relay list into the settings map and applies what acts
 * at once. The page is first read into plain values, copied into the map, and only then do
 * discovery, the firewall request and the save read from that map. Both relay callbacks end in
 * save_custom_relay_list when they changed the list, so storing, showing and saving happen in one
 * place.
 */
#include "ui/state/settings_from_ui.h"

#include <QString>

#include "ui/settings/relay_settings.h"
#include "ui/settings/settings_page.h"
#include "ui/windows/list_model.h"
#include "ui/windows/windows.h"

namespace ui {

namespace {

std::string text_of(const QString& value) {
  return value.toStdString();
}

SettingsPageValues page_values(const AppWindow& window) {
  SettingsPageValues page;
  page.recv_out_dir = text_of(window.get_recv_out_dir());
  page.send_rendezvous = text_of(window.get_send_rendezvous());
  page.recv_rendezvous = text_of(window.get_recv_rendezvous());
  page.send_bind_port = text_of(window.get_send_bind_port());
  page.recv_bind_port = text_of(window.get_recv_bind_port());
  page.attempts = text_of(window.get_attempts());
  page.probe_secs = text_of(window.get_probe_secs());
  page.observe_secs = text_of(window.get_observe_secs());
  page.connection_mode = text_of(window.get_connection_mode());
  page.no_relay_send = window.get_no_relay_send();
  page.no_relay_receive = window.get_no_relay_receive();
  page.notifications = window.get_notifications();
  page.close_action = text_of(window.get_close_action());
  page.transfer_logs_enabled = window.get_transfer_logs_enabled();
  page.auto_accept_requests = window.get_auto_accept_requests();
  page.allow_lan_discovery = window.get_allow_lan_discovery();
  page.enhanced_device_discovery = window.get_enhanced_device_discovery();
  page.theme = text_of(window.get_theme());
  page.accent_theme = text_of(window.get_accent_theme());
  return page;
}

// This platform has no firewall rule for enhanced discovery: the request reports it as not in
// effect, from a thread of its own as a real request would.
void request_discovery_firewall_rule(AppState& state, bool requested) {
  // Set until the request is answered. The worker captures the event queue handle and the
  // requested value, not the state, which belongs to the UI thread.
  state.enhanced_discovery_applying = true;
  bool started = state.workers->start(
      "kavri-zori-lan-firewall-request", [events = state.events, requested](std::stop_token) {
        push_event(events, UiEvent::DiscoveryFirewallResult{requested, false});
      });
  if (started) return;
  // Without a thread no result event will come, so the flag is cleared and the switch put back to
  // off here. The caller saves afterwards, so the file gets "false" too.
  state.enhanced_discovery_applying = false;
  state.settings["enhancedDeviceDiscovery"] = "false";
  state.status_text = "增强型设备发现状态已按当前防火墙规则恢复。";
}

}  // namespace

void persist_settings_from_ui(AppState& state, AppWindow& main_window) {
  // The copy has to come first: the calls below read the map, and would otherwise act on the
  // values from before the edit.
  SettingsPageCopy copy = copy_settings_page(state.settings, page_values(main_window));
  state.lan_discovery.update_identity(state.setting("deviceId"), state.setting("deviceName"));
  bool allowed = state.setting("allowLanDiscovery") == "true";
  // exchange stores the new switch and returns the old one, so the offline announcement goes out
  // only on the step from on to off. Saving the page again with discovery already off announces
  // nothing.
  if (state.lan_discovery.enabled->exchange(allowed) && !allowed) {
    LanDiscovery::announce_offline(*state.lan_discovery.record);
  }
  // Saving other settings leaves before and after equal, so no request is started for them.
  if (copy.enhanced_discovery_after != copy.enhanced_discovery_before) {
    request_discovery_firewall_rule(state, copy.enhanced_discovery_after);
  }
  // Saved last, so that a switch put back by a failed firewall request is written as well.
  state.persist_settings();
}

void add_custom_relay(AppState& state, AppWindow& main_window, std::string_view typed) {
  RelayEdit edit = add_relay(state.settings, typed);
  std::string_view message = relay_edit_text(edit.result);
  // Only Added stores the list and clears the input field. The refusals raise a notice and leave
  // the typed text in place for correction; an invalid address is quoted in it verbatim, not
  // translated.
  switch (edit.result) {
    case RelayEditResult::Added:
      save_custom_relay_list(state, std::move(edit.relays));
      main_window.set_custom_relay_input(QString());
      main_window.set_settings_feedback(QString::fromStdString(state.text(message)));
      break;
    case RelayEditResult::InvalidUrl:
      state.notice = Wording::sentence(message, {Wording::verbatim(edit.typed)});
      break;
    case RelayEditResult::EmptyInput:
    case RelayEditResult::AlreadyListed:
      state.notice = Wording::sentence(message);
      break;
    case RelayEditResult::Removed:
    case RelayEditResult::Unchanged:
      break;
  }
}

void remove_custom_relay(AppState& state, AppWindow& main_window, int32_t index) {
  RelayEdit edit = remove_relay(state.settings, index);
  // Any other result ends here, without a save, a feedback text or a receive restart.
  if (edit.result != RelayEditResult::Removed) return;
  save_custom_relay_list(state, std::move(edit.relays));
  main_window.set_settings_feedback(
      QString::fromStdString(state.text(relay_edit_text(RelayEditResult::Removed))));
}

void save_custom_relay_list(AppState& state, std::vector<std::string> relays) {
  // Stored before the rows are built, because relay_rows reads "customRelays" back from the map.
  store_relay_list(state.settings, relays);
  update_model(*state.models.custom_relays, relay_rows(state.setting("customRelays")));
  state.persist_settings();
  // The receive service takes its relays on its command line, and only in automatic mode.
  if (state.setting("connectionMode") == "auto" && state.processes.contains("lan-recv"))
    state.receive_restart_pending = true;
}

}  // namespace ui
