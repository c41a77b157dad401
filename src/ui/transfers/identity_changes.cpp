/*
 * Replaces identity settings and brings the rest of the state in line with them. Both functions
 * change the settings, persist them and then update the window if there is one. The code change
 * also gets the receive service going again under the new code.
 */
#include "ui/transfers/identity_changes.h"

#include <QString>

#include <string>

#include "core/identity.h"
#include "ui/devices/codes.h"
#include "ui/transfers/process_control.h"
#include "ui/values/clock_ids.h"
#include "ui/windows/windows.h"

namespace ui {

void regenerate_occupied_identity_code(AppState& state, AppWindow* main_window) {
  std::string old_code = state.setting("remoteReceiveCode");
  std::string code;
  // Draws again while the new code equals the refused one.
  do code = new_identity_code();
  while (code == old_code);
  state.settings["remoteReceiveCode"] = code;
  // child_environment hands this token to the next receive service, so the old one must not stay
  // beside a new code.
  state.settings["remoteReceiveToken"] = "";
  state.persist_settings();
  state.remote_online = false;
  state.receive_service_stopped = false;
  state.status_text = "身份码无法继续使用，正在自动获取新码。";
  if (main_window) main_window->set_remote_receive_code(QString::fromStdString(code));
  // A running child keeps the environment it was started with, so it has to be replaced.
  // stop_process does not wait for its end, hence the flag that asks for a later restart.
  if (state.processes.contains("lan-recv")) {
    state.receive_restart_after_stop = true;
    stop_process(state, "lan-recv");
  } else {
    start_lan_receive_service(state, main_window);
  }
}

// A new device id and endpoint key: other devices see a new device, and favourites paired with
// the old endpoint learn of the change when they look the code up again.
void reset_cloned_device_identity(AppState& state, AppWindow* main_window) {
  std::string name = engine::default_device_name();
  std::string device_id = new_id();
  state.settings["deviceName"] = name;
  state.settings["deviceId"] = device_id;
  state.settings["remoteReceiveCode"] = "";
  state.settings["remoteReceiveToken"] = "";
  state.settings["remoteReceiveSecret"] = engine::generate_secret_key_hex();
  state.lan_discovery.update_identity(device_id, name);
  state.persist_settings();
  if (!main_window) return;
  auto shown = QString::fromStdString(name);
  main_window->set_device_name(shown);
  main_window->set_saved_device_name(shown);
  main_window->set_device_name_valid(true);
  main_window->set_remote_receive_code(QString());
}

}  // namespace ui
