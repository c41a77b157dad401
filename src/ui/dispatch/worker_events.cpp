/*
 * Applies the events reported by worker threads to the UI's state and windows, one event per call.
 * dispatch_event visits the event's variant and either does the small work in place or hands the
 * payload to a handler. The handlers change the shared AppState without taking a lock, so they
 * must run on the thread that owns the window. Payloads are moved along, so a handler has to
 * finish reading a value before it passes it on. The update and firewall results clear their
 * running flag before looking at the outcome, so a failure cannot leave the operation marked as
 * running.
 */
#include <QQuickWindow>
#include <QString>

#include <filesystem>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "ui/children/own_program.h"
#include "ui/composer/send_list.h"
#include "ui/dispatch/poll_events.h"
#include "ui/logs/lifecycle_log.h"
#include "ui/shutdown/shutdown.h"
#include "ui/transfers/send_starter.h"
#include "ui/tray/shell_actions.h"
#include "ui/values/format.h"
#include "ui/windows/windows.h"
#include "update/installer_launch.h"

namespace ui {
namespace {

QString qt_text(const std::string& text) {
  return QString::fromStdString(text);
}

const char* flag(bool value) {
  return value ? "true" : "false";
}

// The choice rests on the application's own hidden flag and the minimized bit. With
// main_window_hidden false but the window minimized, a toggle shows it; only a window that is
// neither hidden nor minimized goes to the tray.
void handle_toggle(AppWindow& main_window, AppState& state) {
  QQuickWindow* window = main_window.window();
  bool visible = window->isVisible();
  // windowStates() is a set of flags, so the bit is masked out: a window both minimized and
  // maximized still counts as minimized.
  bool minimized = (window->windowStates() & Qt::WindowMinimized) != 0;
  ui_lifecycle_log(std::string("tray toggle event polled; framework_visible=") + flag(visible) +
                   "; main_window_hidden=" + flag(state.main_window_hidden) +
                   "; minimized=" + flag(minimized));
  // What the window system says about visibility is only logged: a window hidden to the menu bar
  // may still be reported visible for a moment.
  if (!state.main_window_hidden && !minimized)
    hide_main_window_to_tray(main_window, state);
  else
    show_main_window(main_window, state);
}

// The state keeps a handle that must be upgraded before use. No handle, an upgrade that yields
// nothing and a window that is not visible all count as no prompt.
bool quit_confirmation_visible(const AppState& state) {
  if (!state.quit_window) return false;
  auto window = state.quit_window->upgrade();
  return window && window->window()->isVisible();
}

// Shuts down at once when no task is active and otherwise asks first. The early return keeps the
// prompt from opening once the shutdown has begun.
void handle_quit_request(AppWindow& main_window, AppState& state) {
  if (active_application_task_count(state) == 0) {
    ui_lifecycle_log("tray exit event found no active tasks; requesting shutdown");
    begin_application_shutdown(state);
    defer_window_action(main_window);
    return;
  }
  ui_lifecycle_log("tray exit event found active tasks; showing quit confirmation");
  // A repeated quit request stops here while the prompt is visible, so it neither opens the prompt
  // again nor overwrites hidden_before_quit_prompt, which has to hold the state from before the
  // prompt.
  if (quit_confirmation_visible(state)) return;
  state.hidden_before_quit_prompt = state.main_window_hidden;
  show_quit_confirmation_window(main_window, state);
}

void handle_output_closed(AppState& state, std::string key) {
  // The relay traffic of a finished child goes to disk now rather than with some later save.
  if (state.relay_bytes_by_process.erase(key) > 0) {
    // erase returns how many entries it removed, so a child without relay traffic, or a second
    // close for the same key, causes no write.
    state.persist_settings();
    state.relay_usage_saved_at = state.now();
  }
  // Moved last, because the erase above still reads the key.
  state.closed_outputs.insert(std::move(key));
}

void handle_folder_scanned(AppState& state, UiEvent::FolderScanned event) {
  apply_folder_scan(state, event.scan_id, event.stats);
}

// The map also holds this device's pairing-code cards, keyed by their host process key: a
// datagram that names one must neither turn it into a stranger's ticket nor remove it.
bool is_pairing_code_card(const AppState& state, const std::string& key) {
  // room_process_key alone tells a card from a discovered device. An unknown key counts as no
  // card, so a device seen for the first time passes.
  auto entry = state.lan_peers.find(key);
  return entry != state.lan_peers.end() && entry->second.room_process_key;
}

void handle_lan_peer_seen(AppState& state, PeerDevice device) {
  if (is_pairing_code_card(state, device.device_id)) return;
  // Both pairing fields are dropped from what the network reported. Were room_process_key kept,
  // is_pairing_code_card would take this entry for a card, and later sightings and departures of
  // the device would be ignored.
  device.room_code.reset();
  device.room_process_key.reset();
  device.last_seen_ms = state.now_ms();
  // The key is copied out first because the device, its id included, is moved into the map in the
  // same call. A device seen again replaces its earlier entry, so there is one entry per id.
  std::string id = device.device_id;
  state.lan_peers.insert_or_assign(std::move(id), std::move(device));
}

// The selection is cleared together with the entry, so it cannot go on naming a device that has
// left the list. An id that is not in the map erases nothing.
void handle_lan_peer_gone(AppState& state, const std::string& device_id) {
  if (is_pairing_code_card(state, device_id)) return;
  state.lan_peers.erase(device_id);
  if (state.selected_device == device_id) state.selected_device.clear();
}

// Three outcomes arrive here: an update, an error, or neither, which means the program is up to
// date. An update is looked at first, and the error is read only when there is none.
void handle_update_checked(AppWindow& main_window, AppState& state, UiEvent::UpdateChecked event) {
  state.update_check_running = false;
  main_window.set_update_checking(false);
  main_window.set_update_error(QString());
  // A download from an earlier check is given up whatever this check found, so the window never
  // offers to install a file that belongs to a previous result.
  state.downloaded_update.reset();
  main_window.set_update_ready(false);
  if (!event.update) {
    state.update_info.reset();
    main_window.set_update_available(false);
    main_window.set_update_version(QString());
    main_window.set_update_size(QString());
    main_window.set_update_sha256(QString());
    if (event.error) {
      // The details go to the log only; the window gets a general sentence in the user's language.
      state.append_log("update check failed: " + *event.error);
      main_window.set_update_status(qt_text(state.text("检查更新失败，请稍后重试。")));
    } else {
      main_window.set_update_status(qt_text(state.text("已是最新版本")));
    }
    return;
  }
  // A reference into the event, not a copy. The event's update may be moved into the state only
  // after the last use of `info`, which is why that assignment ends the function.
  const update::UpdateInfo& info = *event.update;
  main_window.set_update_status(qt_text(state.format("发现新版本 {0}", {info.version})));
  main_window.set_update_available(true);
  main_window.set_update_version(qt_text(info.version));
  main_window.set_update_size(qt_text(format_bytes(info.size)));
  main_window.set_update_sha256(qt_text(info.sha256));
  const auto& own = own_program();
  // True only when the own program is known and its folder cannot be written. The test of `own`
  // comes first because own->path() may not be reached without it.
  main_window.set_update_by_package(own && !update::install_folder_writable(own->path()));
  state.update_info = std::move(event.update);
}

void handle_update_download(AppWindow& main_window, AppState& state,
                            UiEvent::UpdateDownload event) {
  state.update_download_running = false;
  main_window.set_update_downloading(false);
  // The variant's second alternative means failure, even when the optional in it is empty; the log
  // then says "unknown failure". The check is therefore on the alternative, not on whether there
  // is a text.
  if (auto* error = std::get_if<std::optional<std::string>>(&event.result)) {
    state.downloaded_update.reset();
    main_window.set_update_ready(false);
    state.append_log("update download failed: " + error->value_or("unknown failure"));
    QString text = qt_text(state.text("下载更新失败，请检查网络后重试。"));
    main_window.set_update_error(text);
    main_window.set_update_status(text);
    return;
  }
  // The failure branch has returned, so the variant must hold the path here; std::get would throw
  // on the other alternative.
  state.downloaded_update = std::get<std::filesystem::path>(event.result).string();
  main_window.set_update_ready(true);
  main_window.set_update_error(QString());
  main_window.set_update_status(qt_text(state.text("更新已下载，重新启动应用即可完成安装。")));
}

void handle_firewall_result(AppState& state, UiEvent::DiscoveryFirewallResult event) {
  state.enhanced_discovery_applying = false;
  // The setting follows what was applied, not what was asked for. With requested true and applied
  // false it becomes "false", and the status text tells the user that the switch went back.
  state.settings["enhancedDeviceDiscovery"] = event.applied ? "true" : "false";
  if (event.requested != event.applied)
    state.status_text = "增强型设备发现状态已按当前防火墙规则恢复。";
  state.persist_settings();
}

}  // namespace

void dispatch_event(AppWindow& main_window, AppState& state, UiEvent event) {
  // The variant is visited as an rvalue, but `kind` has a name and is an lvalue inside the lambda,
  // so a branch that gives its payload away has to write std::move itself.
  std::visit(
      [&](auto&& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, UiEvent::ServerProbe>) {
          main_window.set_primary_server_state(kind.primary);
          main_window.set_backup_server_state(kind.backup);
        } else if constexpr (std::is_same_v<Kind, UiEvent::Activate>) {
          // A start taken just before the quit was decided: the quit came later and wins.
          if (state.shutting_down) {
            ui_lifecycle_log("activation event polled during shutdown; window stays hidden");
          } else {
            ui_lifecycle_log("activation event polled; showing main window");
            show_main_window(main_window, state);
          }
        } else if constexpr (std::is_same_v<Kind, UiEvent::AddPaths>) {
          // Never pushed on this platform.
        } else if constexpr (std::is_same_v<Kind, UiEvent::ToggleMainWindow>) {
          handle_toggle(main_window, state);
        } else if constexpr (std::is_same_v<Kind, UiEvent::QuitRequested>) {
          handle_quit_request(main_window, state);
        } else if constexpr (std::is_same_v<Kind, UiEvent::ProcessLine>) {
          handle_process_lines(main_window, state, kind.process_key, kind.line);
        } else if constexpr (std::is_same_v<Kind, UiEvent::EngineEvent>) {
          handle_engine_event(main_window, state, std::move(kind));
        } else if constexpr (std::is_same_v<Kind, UiEvent::ProcessOutputClosed>) {
          handle_output_closed(state, std::move(kind.process_key));
        } else if constexpr (std::is_same_v<Kind, UiEvent::FolderScanned>) {
          handle_folder_scanned(state, std::move(kind));
        } else if constexpr (std::is_same_v<Kind, UiEvent::FilterPreviewReady>) {
          // A result for an older request is stale.
          if (kind.request_id == state.folder_preview_request)
            state.folder_preview_result =
                FolderPreviewResult{kind.request_id, kind.files_excluded, kind.bytes_excluded};
        } else if constexpr (std::is_same_v<Kind, UiEvent::LanPeerSeen>) {
          handle_lan_peer_seen(state, std::move(kind.device));
        } else if constexpr (std::is_same_v<Kind, UiEvent::LanPeerGone>) {
          handle_lan_peer_gone(state, kind.device_id);
        } else if constexpr (std::is_same_v<Kind, UiEvent::PairedDeviceFound>) {
          handle_paired_device_found(main_window, state, std::move(kind));
        } else if constexpr (std::is_same_v<Kind, UiEvent::UpdateChecked>) {
          handle_update_checked(main_window, state, std::move(kind));
        } else if constexpr (std::is_same_v<Kind, UiEvent::UpdateDownload>) {
          handle_update_download(main_window, state, std::move(kind));
        } else if constexpr (std::is_same_v<Kind, UiEvent::FavoriteStatus>) {
          handle_favorite_status(state, std::move(kind));
        } else if constexpr (std::is_same_v<Kind, UiEvent::FavoriteStatusDone>) {
          state.favorite_status_running = false;
        } else if constexpr (std::is_same_v<Kind, UiEvent::StagingCapabilitiesChecked>) {
          handle_staging_capabilities(state, std::move(kind));
        } else if constexpr (std::is_same_v<Kind, UiEvent::StagingUploadProgress>) {
          handle_staging_progress(state, kind);
        } else if constexpr (std::is_same_v<Kind, UiEvent::StagingSendResult>) {
          handle_staging_result(state, std::move(kind));
        } else if constexpr (std::is_same_v<Kind, UiEvent::BusyCleared>) {
          state.lan_refresh_running = false;
          state.status_text = "就绪";
        } else if constexpr (std::is_same_v<Kind, UiEvent::DiscoveryFirewallResult>) {
          handle_firewall_result(state, kind);
        } else if constexpr (std::is_same_v<Kind, UiEvent::SendFoldersCounted>) {
          finish_send_preparation(state, std::move(kind), &main_window);
        } else {
          // The condition depends on Kind, so it is checked only if this branch is instantiated. A
          // new alternative in UiEvent::Value without a branch above therefore stops the build
          // instead of being dropped at run time.
          static_assert(std::is_same_v<Kind, void>, "every event kind has a handler");
        }
      },
      std::move(event.value));
}

}  // namespace ui
