// The Settings page values that follow changes made elsewhere, rewritten on every pass from the
// settings and the state.
#include "ui/publishing/publish_steps.h"
#include "ui/publishing/sync_ui.h"
#include "ui/values/format.h"

namespace ui {
namespace {

// Converts on the way out: QString::fromStdString reads the stored bytes as UTF-8.
QString setting_text(const AppState& state, std::string_view key) {
  return QString::fromStdString(state.setting(key));
}

}  // namespace

void publish_connection_settings(AppWindow& window, AppState& state, const std::string&) {
  window.set_connection_mode(setting_text(state, "connectionMode"));
  // The sum is taken afresh from the per-process counters in each pass and stops at the 64-bit
  // maximum instead of wrapping; the month's figure is read ready-made from the state.
  window.set_relay_traffic_current(
      QString::fromStdString(format_bytes(relay_traffic_total(state))));
  window.set_relay_traffic_month(
      QString::fromStdString(format_bytes(state.relay_usage_month_bytes)));
  // Only the exact text "true" switches this on: "True", "1" or an empty value shows it as off.
  window.set_enhanced_device_discovery(state.setting("enhancedDeviceDiscovery") == "true");
  window.set_enhanced_discovery_applying(state.enhanced_discovery_applying);
}

void publish_close_action(AppWindow& window, AppState& state, const std::string&) {
  window.set_close_action(setting_text(state, "closeAction"));
}

void publish_remote_receive_code(AppWindow& window, AppState& state, const std::string&) {
  window.set_remote_receive_code(setting_text(state, "remoteReceiveCode"));
}

}  // namespace ui
