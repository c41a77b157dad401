#include "ui/app/run.h"

#include <fmt/format.h>

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QQuickWindow>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "service/route.h"
#include "ui/app/announcement_windows.h"
#include "ui/app/display_check.h"
#include "ui/app/event_wake.h"
#include "ui/app/single_instance.h"
#include "ui/app/window_event_hook.h"
#include "ui/app/x_display.h"
#include "ui/callbacks/handlers.h"
#include "ui/callbacks/window_handlers.h"
#include "ui/children/child_start.h"
#include "ui/children/own_program.h"
#include "ui/composer/send_list.h"
#include "ui/devices/codes.h"
#include "ui/dispatch/poll_events.h"
#include "ui/localisation/localisation.h"
#include "ui/logs/drag_drop_log.h"
#include "ui/logs/lifecycle_log.h"
#include "ui/publishing/sync_ui.h"
#include "ui/service_calls/update_check.h"
#include "ui/settings/data_folder.h"
#include "ui/shutdown/shutdown.h"
#include "ui/tasks/task_groups.h"
#include "ui/transfers/process_control.h"
#include "ui/transfers/receive_recovery.h"
#include "ui/tray/application_icons.h"
#include "ui/tray/dock_progress.h"
#include "ui/tray/shell_actions.h"
#include "ui/values/format.h"
#include "ui/values/qt_values.h"
#include "ui/windows/glyph_provider.h"
#include "ui/windows/handler_guard.h"
#include "ui/windows/window_language.h"
#include "ui/windows/windows.h"
#include "util/runtime.h"
#include "util/thread_group.h"

namespace ui {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFastTick = std::chrono::milliseconds(16);
constexpr auto kTick = std::chrono::milliseconds(120);
// The heartbeat of a window left alone: the slow deadlines (the favourites' and the staging
// service's checks, the day's turn of the History, a staged package's minutes) keep to it.
constexpr auto kIdleTick = std::chrono::milliseconds(2000);

// The heartbeat's pace: every 120 ms while periodic work is under way (speeds, icon frames,
// deadlines, a window that just moved), else every 2 s. Whatever may start work (a report of a
// worker or child, input in a window, the tray) brings the quick pace back at once; the next
// tick then looks again.
class Pace : public QObject {
 public:
  explicit Pace(QTimer& timer) : timer_(timer) {}
  // A stopped heartbeat (the event loop has ended) stays stopped.
  void quicken() {
    if (timer_.isActive() && timer_.interval() != std::chrono::milliseconds(kTick).count())
      timer_.start(kTick);
  }
  void settle(bool busy) {
    auto wanted = busy ? kTick : kIdleTick;
    if (timer_.interval() != std::chrono::milliseconds(wanted).count()) timer_.start(wanted);
  }
  // Input reaches the application's objects through here first.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::KeyPress:
      case QEvent::Wheel:
      case QEvent::DragEnter:
      case QEvent::Drop:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
        quicken();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  QTimer& timer_;
};

// The windows' start values from the state.
void fill_windows(AppWindow& main_window, TransferTasksWindow& tasks_window, AppState& state,
                  const std::string& language, const std::string& preference) {
  auto flag = [&](const char* key) { return state.setting(key) == "true"; };
  auto text = [&](const char* key) { return qt(state.setting(key)); };
  main_window.set_language(qt(language));
  main_window.set_language_preference(qt(preference));
  main_window.set_current_page(QStringLiteral("send"));
  main_window.set_send_quick_guide_dismissed(flag("sendQuickGuideDismissed"));
  main_window.set_app_version(QStringLiteral(KAVRI_VERSION));
  main_window.set_update_supported(true);
  main_window.set_device_name(text("deviceName"));
  main_window.set_saved_device_name(text("deviceName"));
  main_window.set_device_name_valid(is_valid_device_name(state.setting("deviceName")));
  main_window.set_recv_out_dir(text("recvOut"));
  main_window.set_send_rendezvous(text("sendRendezvous"));
  main_window.set_recv_rendezvous(text("recvRendezvous"));
  // One relay list serves both directions.
  main_window.set_send_relay(text("customRelays"));
  main_window.set_recv_relay(text("customRelays"));
  main_window.set_send_bind_port(text("sendBindPort"));
  main_window.set_recv_bind_port(text("recvBindPort"));
  main_window.set_attempts(text("tries"));
  main_window.set_probe_secs(text("probeSecs"));
  main_window.set_observe_secs(text("observeSecs"));
  main_window.set_no_relay_send(flag("sendNoRelay"));
  main_window.set_no_relay_receive(flag("recvNoRelay"));
  main_window.set_connection_mode(text("connectionMode"));
  main_window.set_relay_traffic_current(qt(format_bytes(relay_traffic_total(state))));
  main_window.set_relay_traffic_month(qt(format_bytes(state.relay_usage_month_bytes)));
  main_window.set_notifications(state.setting("notifications") != "false");
  main_window.set_auto_accept_requests(flag("autoAcceptRequests"));
  main_window.set_allow_lan_discovery(flag("allowLanDiscovery"));
  main_window.set_enhanced_device_discovery(flag("enhancedDeviceDiscovery"));
  main_window.set_enhanced_discovery_applying(state.enhanced_discovery_applying);
  main_window.set_enhanced_discovery_flag(false);
  main_window.set_theme(text("theme"));
  main_window.set_accent_theme(text("accentTheme"));
  main_window.set_close_action(text("closeAction"));
  main_window.set_tray_supported(true);
  const auto& models = state.models;
  main_window.set_devices_via_code(models.devices_via_code);
  main_window.set_other_devices(models.other_devices);
  main_window.set_favorite_devices(models.favorite_devices);
  main_window.set_favorite_devices_online(models.favorite_devices_online);
  main_window.set_favorite_devices_offline(models.favorite_devices_offline);
  main_window.set_custom_relays(models.custom_relays);
  main_window.set_clipboard_previews(models.clipboard_previews);
  main_window.set_attachments(models.attachments);
  main_window.set_incoming_requests(models.incoming_requests);
  main_window.set_history_items(models.history_items);
  main_window.set_history_details(models.history_details);
  main_window.set_history_image_previews(models.history_image_previews);
  tasks_window.set_transfers(models.transfers);
  tasks_window.set_send_task_items(models.send_task_items);
  tasks_window.set_receive_task_items(models.receive_task_items);
  tasks_window.set_incoming_requests(models.incoming_requests);
  bool logs = state.transfer_logs_enabled->load();
  main_window.set_transfer_logs_available(logs);
  main_window.set_transfer_logs_enabled(logs);
  main_window.set_settings_tap_count(0);
  main_window.set_remote_receive_ready(state.remote_online);
  main_window.set_remote_receive_code(text("remoteReceiveCode"));
}

// The windows' handlers: every main-window callback and its close request, the transfer-tasks
// window and the incoming-request window.
void bind_shell_callbacks(AppWindow& main_window, TransferTasksWindow& tasks_window,
                          IncomingRequestWindow& request_window, const SharedState& shared) {
  bind_callbacks(main_window, shared);
  bind_transfer_task_window_callbacks(main_window, tasks_window, shared);
  bind_incoming_request_window_callbacks(main_window, request_window, shared);
}

// The heartbeat: tray, geometry, drops, events, icons, refreshes, shutdown, publication (unless a
// wake published within the last tick's time: then it follows when due). Sets the pace of the
// next ones from what is under way.
void tick(const WeakWindow<AppWindow>& main_handle, const SharedState& shared, HookCells& cells,
          EventWake& wake, Pace& pace) {
  auto window = main_handle.upgrade();
  if (!window) return;
  bool busy = true;
  auto now = Clock::now();
  if (!cells.monitor_check_done) {
    cells.monitor_check_done = true;
    keep_window_visible_on_monitor(*window);
  }
  bool save_geometry = false;
  if (cells.last_geometry_change_at && now - *cells.last_geometry_change_at >= kGeometryQuiet) {
    cells.last_geometry_change_at.reset();
    save_geometry = true;
  }
  std::vector<std::string> batch;
  if (cells.last_drop_at && now - *cells.last_drop_at >= kDropQuiet) {
    cells.last_drop_at.reset();
    batch.swap(cells.pending_drop_paths);
  }
  std::vector<FolderScanRequest> scans;
  bool done = false;
  EventQueueHandle events;
  std::shared_ptr<util::ThreadGroup> workers;
  {
    auto state = shared->borrow();
    events = state->events;
    workers = state->workers;
    poll_tray_events(*state);
    if (save_geometry) persist_window_geometry(*window, *state);
    if (!batch.empty()) scans = flush_drop_batch(*window, *state, std::move(batch));
    poll_events(*window, *state);
    refresh_transfer_speeds(*state);
    std::erase_if(state->announcement_windows,
                  [](const auto& announcement) { return !announcement->window()->isVisible(); });
    show_zori_announcement_window(*window, *state);
    bool active = state->staging_upload_active;
    for (const auto* tasks : {&state->send_tasks, &state->receive_tasks})
      for (const auto& task : *tasks)
        if (animates_icons(task.status)) active = true;
    update_application_icons(window->window(), state->menu_bar_icon.get(), active, now,
                             state->icon_animation_started, state->icon_phase);
    if (state->menu_bar_icon) state->menu_bar_icon->on_event([&pace] { pace.quicken(); });
    if (!state->shutting_down) {
      state->refresh_favorite_status();
      state->refresh_staging_capabilities(false);
      if (state->receive_restart_pending && !lan_receiver_busy(*state)) {
        state->receive_restart_pending = false;
        if (state->processes.contains("lan-recv")) {
          state->receive_restart_after_stop = true;
          stop_process(*state, "lan-recv");
        } else {
          start_lan_receive_service(*state, window.get());
        }
      }
      if (state->receive_restart_after_stop && !state->processes.contains("lan-recv")) {
        state->receive_restart_after_stop = false;
        start_lan_receive_service(*state, window.get());
      }
      restart_receive_service_when_due(*state, window.get());
    }
    done = advance_application_shutdown(*state);
    if (wake.tick_publishes(Clock::now())) sync_ui(*window, *state);
    update_shell_taskbar_progress(*state);
    busy = active || periodic_work_pending(*state) || !batch.empty() || cells.last_drop_at ||
           cells.last_geometry_change_at;
  }
  pace.settle(busy);
  spawn_folder_scans(*workers, events, std::move(scans));
  // Not quit(): that first asks every window to close, and a non-dismissible announcement
  // refuses, which would cancel the quit and leave the update installer waiting.
  if (done) QCoreApplication::exit(0);
}

std::string joined_process_keys(const AppState& state) {
  std::string keys;
  for (const auto& [key, process] : state.processes) keys += (keys.empty() ? "" : ",") + key;
  return keys;
}

// QT_QPA_PLATFORM unset with a display: the X11 plugin, since Wayland does not let a window place
// itself and the geometry restore needs that.
// Once the event loop has ended, a quit ends within a bound even when background work is stuck
// in a system call (a network request waiting out its own time-out, a folder walk on a slow
// disk): past the bound the process leaves without it, as the user asked, instead of lingering
// without a window.
constexpr auto kQuitDeadline = std::chrono::seconds(8);

class QuitDeadline {
 public:
  void start() {
    watch_.start("kavri-zori-quit-deadline", [](std::stop_token stop) {
      std::mutex mutex;
      std::condition_variable_any ended;
      std::unique_lock lock(mutex);
      ended.wait_for(lock, stop, kQuitDeadline, [] { return false; });
      if (stop.stop_requested()) return;
      ui_lifecycle_log(fmt::format(
          "background work still running {} s after the event loop ended; leaving without it",
          kQuitDeadline.count()));
      std::_Exit(0);
    });
  }
  void finish() { watch_.stop_and_join(); }

 private:
  util::ThreadGroup watch_;
};

QuitDeadline& quit_deadline() {
  static QuitDeadline deadline;
  return deadline;
}

void choose_window_system() {
  auto env = display_environment();
  if (!env.qpa_platform && env.display) setenv("QT_QPA_PLATFORM", "xcb", 1);
}

// After the event loop, with the state borrowed, what a later start must not meet: discovery's
// goodbye goes out and its sockets close (its threads end within one receive time-out), and the
// children are gone. Normally none is left: the shutdown ended them. A child that still runs is
// killed and waited for, so that its readers see the end of its output.
void end_discovery_and_children(AppState& state) {
  state.lan_discovery.stop();
  for (auto& [key, process] : state.processes)
    if (process.child.kill()) process.child.wait();
  state.processes.clear();
}

util::Result<void> run_application() {
  std::filesystem::path data_dir = user_data_directory();
  std::error_code ignored;
  std::filesystem::create_directories(data_dir / "logs", ignored);
  UI_LIFECYCLE_LOG.set(lifecycle_log_file(data_dir));
  initialize_ui_lifecycle_log();
  // Opened before anything else can happen, so that the children later are this same build.
  const auto& exe = own_program();
  ui_lifecycle_log("process started; version=" KAVRI_VERSION "; exe=" +
                   (exe ? exe->path().string() : std::string("unknown")));

  // Without a display nothing can be shown: such a start neither takes over nor hands over.
  if (auto missing = missing_display(display_environment())) return util::fail(*missing);
  choose_window_system();
  if (auto unreachable = unreachable_x_display(display_environment())) {
    return util::fail(*unreachable);
  }

  EventQueueHandle events = make_event_queue();
  auto gate = std::make_shared<ActivationGate>();
  auto outcome = single_instance::try_start(data_dir, events, gate, {});
  if (!outcome) return util::fail(std::move(outcome.error()));
  if (std::holds_alternative<single_instance::Forwarded>(*outcome)) {
    ui_lifecycle_log("secondary instance forwarded activation and is exiting");
    return {};
  }
  // Held until the state is saved after the event loop: dropping it releases the lock and removes
  // the socket, and a start after that becomes the single instance.
  std::optional<single_instance::SingleInstance> instance(
      std::get<single_instance::SingleInstance>(std::move(*outcome)));

  if (service::enable_default_service_coordinator(data_dir / "service-route.txt"))
    ui_lifecycle_log(
        "identity service route reset to primary on startup; previous route was backup");
  ui_lifecycle_log("child process job created with kill-on-close enabled");

  static int argc = 1;
  static char name[] = "kavri-zori";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("RarorUvud"));
  // The installed desktop entry (kavri-zori.desktop): Wayland compositors and the portals find the
  // window's icon and name through it.
  QApplication::setDesktopFileName(QStringLiteral("kavri-zori"));
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(
      QIcon(QPixmap::fromImage(render_glyph(QStringLiteral("app_icon"), QSize(256, 256)))));

  AppState built = AppState::create(data_dir, events);
  built.activation_gate = gate;

  std::shared_ptr<AppWindow> main_window;
  std::shared_ptr<TransferTasksWindow> tasks_window;
  std::shared_ptr<IncomingRequestWindow> request_window;
  std::shared_ptr<QuitConfirmationWindow> quit_window;
  // The small windows draw their own shadow in a transparent margin.
  QQuickWindow::setDefaultAlphaBuffer(true);
  KZ_TRY(main_window, util::with_context(AppWindow::create(), "create main window"));
  KZ_TRY(tasks_window,
         util::with_context(TransferTasksWindow::create(), "create transfer task window"));
  KZ_TRY(request_window,
         util::with_context(IncomingRequestWindow::create(), "create incoming request window"));
  KZ_TRY(quit_window,
         util::with_context(QuitConfirmationWindow::create(), "create quit confirmation window"));
  built.task_window = tasks_window->as_weak();
  built.incoming_request_window = request_window->as_weak();
  built.quit_window = quit_window->as_weak();

  main_window->window()->setMinimumSize(QSize(720, 440));
  tasks_window->window()->setMinimumSize(QSize(640, 360));
  configure_task_window_owner(*main_window, *tasks_window);
  restore_window_geometry(*main_window, built);

  std::string preference = normalized_language_preference(built.setting("language"));
  std::string language = normalized_language(preference);
  KZ_TRY_VOID(util::with_context(select_window_language(language), "select UI language"));
  fill_windows(*main_window, *tasks_window, built, language, preference);

  auto shared = std::make_shared<StateCell>(std::move(built));
  auto main_handle = main_window->as_weak();
  bind_shell_callbacks(*main_window, *tasks_window, *request_window, shared);
  bind_quit_confirmation_callbacks(*main_window, *quit_window, shared);

  // The slide animation's frames: the timer repeats while a slide runs and stops after its last
  // frame; the slide's start starts it again.
  QTimer fast_timer;
  QObject::connect(&fast_timer, &QTimer::timeout, [main_handle, shared, &fast_timer] {
    run_handler("fast tick", [&] {
      auto window = main_handle.upgrade();
      if (!window) return;
      // A tick in a nested event loop of a handler finds the state in use and waits for the next.
      auto state = shared->try_borrow("task window animation");
      if (!state) return;
      advance_task_window_animation(*window, *state);
      if (!state->task_window_animation) fast_timer.stop();
    });
  });
  {
    auto state = shared->borrow();
    state->animation_frames_needed = [&fast_timer] {
      if (!fast_timer.isActive()) fast_timer.start(kFastTick);
    };
    if (state->task_window_animation) fast_timer.start(kFastTick);
  }

  std::string close_action;
  {
    auto state = shared->borrow();
    close_action = state->setting("closeAction");
    ui_lifecycle_log(fmt::format("window initialized; close_action={}; tray_supported={}",
                                 close_action, main_window->get_tray_supported()));
    ui_lifecycle_log("startup tray icon attempt; close_action=" + close_action +
                     "; independent_of_close_action=true");
    auto icon = ensure_tray_icon(*state);
    if (icon) {
      ui_lifecycle_log("initial tray icon creation returned successfully");
    } else {
      std::string error = icon.error().chain();
      ui_lifecycle_log("initial tray icon creation failed: " + error);
      state->append_log("Tray icon initialization failed: " + error);
      fallback_to_exit_when_tray_unavailable(*main_window, *state, error);
    }
    sync_ui(*main_window, *state);
    start_lan_receive_service(*state, main_window.get());
    main_window->set_update_checking(true);
    state->update_check_running = true;
    if (auto started = start_update_check(state->events); !started) {
      main_window->set_update_checking(false);
      state->update_check_running = false;
      state->append_log("could not start startup update check: " + started.error().chain());
      main_window->set_update_status(qt(state->text("检查更新失败，请稍后重试。")));
    }
    ui_lifecycle_log("LAN receive service initialized; entering window event loop");
  }

  auto cells = std::make_shared<HookCells>();
  std::filesystem::path hook_folder;
  std::shared_ptr<std::atomic<bool>> hook_logs;
  {
    auto state = shared->borrow();
    hook_folder = state->data_dir;
    hook_logs = state->transfer_logs_enabled;
  }
  WindowEventHook hook(main_handle, cells, hook_folder, hook_logs);
  main_window->window()->installEventFilter(&hook);

  // A report is handled when it arrives; the windows still show it at most once a tick's time.
  QTimer heartbeat;
  Pace pace(heartbeat);
  QApplication::instance()->installEventFilter(&pace);
  EventWake wake(events, kTick, [main_handle, shared, &pace](bool publish) {
    // What the reports started may need the periodic work.
    pace.quicken();
    bool handled = false;
    run_handler("event wake", [&] {
      auto window = main_handle.upgrade();
      // A handler that runs a nested event loop holds the state: the next tick drains.
      if (!window || shared->borrowed()) return;
      auto state = shared->borrow();
      dispatch_queued_events(*window, *state);
      if (publish) {
        bound_task_lists(*state);
        sync_ui(*window, *state);
      }
      handled = true;
    });
    return handled;
  });

  QObject::connect(&heartbeat, &QTimer::timeout, [main_handle, shared, cells, &wake, &pace] {
    run_handler("tick", [&] { tick(main_handle, shared, *cells, wake, pace); });
  });
  heartbeat.start(kTick);

  auto shown = main_window->show();
  ui_lifecycle_log(std::string("main window shown before event loop; result=") +
                   (shown ? "ok" : "error"));
  if (shown) QApplication::exec();

  auto state = shared->borrow();
  ui_lifecycle_log(fmt::format(
      "window.run returned; result={}; close_action={}; shutdown_requested={}; "
      "framework_visible={}; main_window_hidden={}; tracked_children=[{}]",
      shown ? std::string("ok") : "error: " + shown.error().chain(), state->setting("closeAction"),
      state->shutting_down, main_window->window()->isVisible(), state->main_window_hidden,
      joined_process_keys(*state)));
  // The end, in this order: the event loop has ended the children (told to cancel, killed at
  // the deadline); the timers stop; discovery and the children left end; the state is saved;
  // the single-instance lock goes, so that a start from now on opens a window of its own while
  // this process finishes; the background workers end and are joined (nothing of the state runs
  // on another thread after that). Returning destroys the windows, the state and the application
  // object; then run() ends the route monitor and the runtime.
  quit_deadline().start();
  heartbeat.stop();
  fast_timer.stop();
  QApplication::instance()->removeEventFilter(&pace);
  if (state->menu_bar_icon) state->menu_bar_icon->on_event({});
  state->animation_frames_needed = {};
  end_discovery_and_children(*state);
  state->persist_settings();
  state->persist_history();
  instance.reset();
  ui_lifecycle_log("single-instance lock released");
  state->workers->stop_and_join();
  if (!shown) return util::fail(shown.error());
  ui_lifecycle_log("UI run function completed cleanly");
  return {};
}

}  // namespace

util::Result<void> run() {
  auto result = run_application();
  // The runtime outlives everything above, which may have left tasks on it (the update check,
  // the server probe): the route monitor, the last thing using it, is stopped first, then the
  // runtime ends its tasks and joins its workers and its blocking pool.
  service::shut_down_default_route_manager();
  rt::Runtime::get().shut_down();
  quit_deadline().finish();
  return result;
}

}  // namespace ui
