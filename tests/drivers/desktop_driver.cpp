// The desktop application's start-up and heartbeat without a screen, for tests that run several
// desktops at once: the state built from a data folder, the main window offscreen, the receive
// service and the 120 ms tick. Commands come as lines on standard input and act as the window's
// handlers do; every answer is one JSON line on standard output.
//
//   kavri-desktop-driver <data folder> <engine executable>
//
//   devices              the LAN devices as the state lists them
//   state                this desktop's own values (device id, LAN ticket, status, tasks)
//   refresh              a LAN refresh, as the Send page's refresh button starts it
//   send <key> <path>    selects the device and sends the file to it
//   quit                 the application's shutdown; the last line is {"quit":true}
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "ui/composer/send_list.h"
#include "ui/dispatch/poll_events.h"
#include "ui/events/event_queue.h"
#include "ui/shutdown/shutdown.h"
#include "ui/state/app_state.h"
#include "ui/transfers/process_control.h"
#include "ui/transfers/send_starter.h"
#include "ui/windows/windows.h"

namespace {

using nlohmann::json;

void answer(const json& value) {
  std::cout << value.dump() << std::endl;
}

json devices(const ui::AppState& state) {
  json list = json::array();
  for (const auto& [key, peer] : state.lan_peers)
    list.push_back({{"key", key},
                    {"name", peer.name},
                    {"address", peer.address},
                    {"ticket", peer.ticket.value_or("")},
                    {"type", peer.device_type},
                    {"model", peer.model},
                    {"card", peer.room_process_key.has_value()}});
  return {{"devices", list}};
}

json own_state(const ui::AppState& state) {
  auto own = state.lan_discovery.announcement();
  json tasks = json::array();
  for (const auto& task : state.send_tasks)
    tasks.push_back({{"title", task.title}, {"status", task.status}});
  return {{"device_id", own.device_id},
          {"name", own.device_name},
          {"ticket", own.ticket.value_or("")},
          {"refreshing", state.lan_refresh_running},
          {"status", state.status_text.source_text()},
          {"notice", state.notice.source_text()},
          {"send_tasks", tasks},
          {"history", state.history.size()}};
}

// What the refresh button's handler does.
void refresh(ui::AppState& state) {
  if (state.lan_refresh_running) return;
  state.status_text = "正在刷新附近设备…";
  state.lan_refresh_running = state.lan_discovery.refresh(state.events);
  if (!state.lan_refresh_running) state.notice = "无法启动设备刷新，请重试。";
}

// What choosing a device card, adding a file and the send button do.
bool send(ui::AppState& state, const std::string& key, const std::string& path) {
  state.selected_device = key;
  ui::add_attachment(state, path, ui::ContentKind::File, false, std::nullopt);
  return ui::start_send(state, "");
}

struct Driver {
  ui::AppState state;
  std::shared_ptr<ui::AppWindow> window;
  bool quitting = false;

  void command(const std::string& line) {
    std::string word = line.substr(0, line.find(' '));
    if (word == "devices") {
      answer(devices(state));
    } else if (word == "state") {
      answer(own_state(state));
    } else if (word == "refresh") {
      refresh(state);
      answer({{"refreshing", state.lan_refresh_running}});
    } else if (word == "send") {
      size_t key_at = line.find(' ') + 1;
      size_t path_at = line.find(' ', key_at);
      bool started = path_at != std::string::npos &&
                     send(state, line.substr(key_at, path_at - key_at), line.substr(path_at + 1));
      answer({{"sent", started}, {"notice", state.notice.source_text()}});
    } else if (word == "quit") {
      quitting = true;
      ui::begin_application_shutdown(state);
    } else {
      answer({{"error", "unknown command"}, {"line", line}});
    }
  }

  void tick() {
    ui::poll_events(*window, state);
    if (quitting && ui::advance_application_shutdown(state)) {
      answer({{"quit", true}});
      QCoreApplication::quit();
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kavri-desktop-driver <data folder> <engine executable>\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  int qt_argc = 1;
  QGuiApplication app(qt_argc, argv);

  auto driver = std::make_shared<Driver>();
  driver->state = ui::AppState::create(argv[1], ui::make_event_queue());
  driver->state.engine_executable = argv[2];
  auto created = ui::AppWindow::create();
  if (!created) {
    std::fprintf(stderr, "main window: %s\n", created.error().chain().c_str());
    return 1;
  }
  driver->window = *created;
  driver->window->set_attachments(driver->state.models.attachments);
  // Without the window: its Settings page is not filled here, and the settings file holds the
  // truth.
  ui::start_lan_receive_service(driver->state, nullptr);

  QTimer heartbeat;
  QObject::connect(&heartbeat, &QTimer::timeout, [driver] { driver->tick(); });
  heartbeat.start(120);

  // Lines are read on a thread of their own and handled on the UI thread, as a handler would be.
  std::thread([&app, driver] {
    for (std::string line; std::getline(std::cin, line);)
      QMetaObject::invokeMethod(
          &app, [driver, line] { driver->command(line); }, Qt::QueuedConnection);
  }).detach();

  int status = QGuiApplication::exec();
  driver->state.persist_settings();
  std::fflush(stdout);
  std::_Exit(status);
}
