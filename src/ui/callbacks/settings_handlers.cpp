#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/callbacks/handler_steps.h"
#include "ui/callbacks/handlers.h"
#include "ui/callbacks/native_dialogs.h"
#include "ui/desktop_services/open_locations.h"
#include "ui/devices/codes.h"
#include "ui/localisation/localisation.h"
#include "ui/logs/lifecycle_log.h"
#include "ui/state/settings_from_ui.h"
#include "ui/transfers/process_control.h"
#include "ui/tray/shell_actions.h"
#include "ui/values/qt_values.h"
#include "ui/windows/window_language.h"

namespace ui {
namespace {

bool receive_service_runs(const AppState& state) {
  return state.processes.contains("lan-recv");
}

void settings_changed(AppWindow& main, AppState& state) {
  std::string folder_before = state.setting("recvOut");
  bool no_relay_before = state.setting("recvNoRelay") == "true";
  std::string mode_before = state.setting("connectionMode");
  bool logs = main.get_transfer_logs_enabled();
  if (state.transfer_logs_enabled->exchange(logs) != logs && receive_service_runs(state))
    state.receive_restart_pending = true;
  persist_settings_from_ui(state, main);
  if (main.get_no_relay_receive() != no_relay_before && receive_service_runs(state))
    state.receive_restart_pending = true;
  if (main.get_connection_mode().toStdString() != mode_before && receive_service_runs(state))
    state.receive_restart_pending = true;
  std::string folder = state.setting("recvOut");
  if (folder != folder_before) update_running_receive_directories(state, folder);
}

void close_action_changed(AppWindow& main, AppState& state, const std::string& action) {
  if (action == "tray" && state.tray_fallback_applied) {
    state.tray_fallback_applied = false;
    if (!state.menu_bar_icon) {
      auto icon = ensure_tray_icon(state);
      if (!icon) {
        std::string error = icon.error().chain();
        ui_lifecycle_log("user re-enabled tray close action but icon creation failed: " + error);
        fallback_to_exit_when_tray_unavailable(main, state, error);
      }
    }
  }
  if (state.setting("closeAction") == action) return;
  state.settings["closeAction"] = main.get_close_action().toStdString();
  state.persist_settings();
}

void commit_device_name(AppWindow& main, AppState& state, const QString& name) {
  std::string device_name = name.toStdString();
  main.set_device_name(name);
  main.set_device_name_valid(true);
  // The name in effect once more: nothing to store, and no reason to disturb the service.
  if (device_name == state.setting("deviceName")) return;
  state.settings["deviceName"] = device_name;
  state.lan_discovery.update_identity(state.setting("deviceId"), device_name);
  state.persist_settings();
  main.set_saved_device_name(name);
  main.set_settings_feedback(qt(state.text("设备名称已更新。")));
  state.receive_service_stopped = false;
  // The service is given the device name when it starts; a running one is restarted once it
  // is idle, so that a transfer it carries is not cut off.
  if (receive_service_runs(state)) {
    state.receive_restart_pending = true;
  } else {
    start_lan_receive_service(state, &main);
  }
}

// A folder name that is not UTF-8 reaches the window with replacement characters: stored so,
// it would name another folder than the one chosen.
bool folder_name_lost_in_decoding(const QString& folder) {
  return folder.contains(QChar::ReplacementCharacter) && !QFileInfo(folder).isDir();
}

// Whether this user may create entries in the folder: what every receive into it must do. Asked
// of the system, so read-only mounts, permissions and ACLs all count.
bool folder_is_writable(const QString& folder) {
  return QFileInfo(folder).isDir() &&
         ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

void choose_receive_directory(const WeakWindow<AppWindow>& handle, const SharedState& shared) {
  DialogRequest request;
  {
    auto state = shared->borrow();
    request.kind = DialogRequest::Kind::OpenFolder;
    request.start_folder = qt(state->setting("recvOut"));
    request.title = qt(state->text("选择接收目录"));
  }
  auto main = handle.upgrade();
  if (!main || !main->window()->handle()) {
    refresh(handle, shared);
    return;
  }
  open_native_dialog(*main->window(), request, [handle, shared](std::vector<QString> chosen) {
    auto window = handle.upgrade();
    if (window && !chosen.empty()) {
      QString folder = chosen.front();
      auto state = shared->borrow();
      if (folder_name_lost_in_decoding(folder)) {
        state->notice = "所选文件夹的名称不是有效的 UTF-8 文本，请选择其他文件夹。";
      } else if (!folder_is_writable(folder)) {
        // Kept out of the settings: every transfer into it would fail.
        const char* text = "所选文件夹无法写入，接收目录未更改。请选择有写入权限的文件夹。";
        window->set_settings_feedback(qt(state->text(text)));
        state->notice = text;
      } else {
        window->set_recv_out_dir(folder);
        persist_settings_from_ui(*state, *window);
        update_running_receive_directories(*state, folder.toStdString());
      }
    }
    refresh(handle, shared);
  });
}

}  // namespace

void bind_settings_callbacks(AppWindow& window, const SharedState& shared) {
  auto handle = window.as_weak();
  window.on_choose_receive_directory(
      [handle, shared] { choose_receive_directory(handle, shared); });
  window.on_open_receive_directory([handle, shared] {
    {
      auto state = shared->borrow();
      auto main = handle.upgrade();
      open_path(main ? main->get_recv_out_dir() : qt(state->setting("recvOut")));
    }
    refresh(handle, shared);
  });
  window.on_validate_device_name(
      [](const QString& text) { return is_valid_device_name(text.toStdString()); });
  window.on_commit_device_name([handle, shared](const QString& typed) {
    QString name = typed.trimmed();
    if (!is_valid_device_name(name.toStdString())) return;
    sync_handler(handle, shared,
                 [&](AppWindow& main, AppState& state) { commit_device_name(main, state, name); });
  });
  window.on_settings_changed([handle, shared] { sync_handler(handle, shared, settings_changed); });
  window.on_close_action_changed([handle, shared](const QString& value) {
    std::string action = value.toStdString();
    if (action != "exit" && action != "tray") return;
    sync_handler(handle, shared, [&](AppWindow& main, AppState& state) {
      close_action_changed(main, state, action);
    });
  });
  window.on_add_custom_relay([handle, shared](const QString& text) {
    sync_handler(handle, shared, [&](AppWindow& main, AppState& state) {
      add_custom_relay(state, main, text.toStdString());
    });
  });
  window.on_remove_custom_relay([handle, shared](int index) {
    sync_handler(handle, shared, [&](AppWindow& main, AppState& state) {
      remove_custom_relay(state, main, index);
    });
  });
  window.on_change_language([handle, shared](const QString& key) {
    std::string preference = normalized_language_preference(key.toStdString());
    std::string language = normalized_language(preference);
    if (!select_window_language(language)) return;
    sync_handler(handle, shared, [&](AppWindow& main, AppState& state) {
      state.settings["language"] = preference;
      state.persist_settings();
      retranslate_tray_menu(state);
      main.set_language(qt(language));
      main.set_language_preference(qt(preference));
      main.set_settings_feedback(qt(ui_text(language, "设备名称用于让其他设备识别这台设备。")));
    });
  });
}

}  // namespace ui
