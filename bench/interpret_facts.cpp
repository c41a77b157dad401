// How long the desktop takes to read and apply what an engine child told it of a transfer: the
// child's recorded lines (bench/record_folder_facts.py) decoded as a child's reader thread decodes
// them, then applied by the UI thread's dispatcher and interpreter, in one process and without a
// window on the screen, a few rounds each on a fresh state; the median round of each half is
// printed.
//
//   interpret_facts send|recv TRANSCRIPT [ROUNDS]
#include <QGuiApplication>
#include <QQuickWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "conditions.h"
#include "ui/children/engine_lines.h"
#include "ui/dispatch/poll_events.h"
#include "ui/events/event_queue.h"
#include "ui/state/app_state.h"
#include "ui/windows/windows.h"

namespace {

std::vector<std::string> read_lines(const char* file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // The transfer's end writes History, which is no part of what is measured.
    if (line.find("EVENT_RECEIVE_FINISHED") != std::string::npos ||
        line.find("EVENT_SEND_FINISHED") != std::string::npos ||
        line.find("EVENT_REQUEST_FINISHED") != std::string::npos)
      break;
    for (size_t at; (at = line.find("@ROOT@")) != std::string::npos;) line.replace(at, 6, "/tmp/r");
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  bench::Conditions conditions;
  if (argc < 3) {
    std::fprintf(stderr, "usage: interpret_facts send|recv TRANSCRIPT [ROUNDS]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  int qargc = 1;
  QGuiApplication app(qargc, argv);
  const bool send = std::string(argv[1]) == "send";
  auto lines = read_lines(argv[2]);
  int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
  auto window = ui::AppWindow::create();
  if (!window) return 1;
  std::vector<double> times, decode_times;
  for (int r = 0; r < rounds; ++r) {
    ui::AppState state;
    state.data_dir = "/tmp/interpret-facts";
    state.events = ui::make_event_queue();
    state.settings["language"] = "en";
    if (send) {
      ui::TransferTask waiting;
      waiting.id = state.zori_task_id++;
      waiting.group = "send:1";
      waiting.status = ui::TaskStatus::AwaitingConnection;
      state.send_tasks.push_back(waiting);
      ui::TransferSession& session = state.sessions["send:1"];
      session.group = "send:1";
      session.partner = "peer";
      session.task_id = waiting.id;
      session.plan_sent = true;
      ui::Attachment folder;
      folder.path = "/home/user/photos";
      folder.kind = ui::ContentKind::Folder;
      session.attachments.push_back(folder);
    } else {
      ui::TransferSession& session = state.sessions["lan-recv"];
      session.group = "lan-recv";
      session.partner = "lan";
      session.ready = true;
    }
    const std::string key = send ? "send:1" : "lan-recv";
    auto t0 = std::chrono::steady_clock::now();
    std::vector<ui::UiEvent> decoded;
    decoded.reserve(lines.size());
    for (const auto& line : lines) {
      if (auto event = ui::engine_event_of_line(key, line))
        decoded.emplace_back(std::move(*event));
      else
        decoded.emplace_back(ui::UiEvent::ProcessLine{key, line});
    }
    auto t1 = std::chrono::steady_clock::now();
    for (auto& event : decoded) {
      if (auto* fact = std::get_if<ui::UiEvent::EngineEvent>(&event.value))
        ui::handle_engine_event(**window, state, std::move(*fact));
      else
        ui::handle_text_line(**window, state, key,
                             std::get<ui::UiEvent::ProcessLine>(event.value).line);
    }
    auto t2 = std::chrono::steady_clock::now();
    decode_times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    times.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    size_t completed = 0;
    for (auto& [key, s] : state.sessions) completed += s.completed_paths.size();
    std::fprintf(stderr,
                 "round %d: decoded in %.1f ms, applied in %.1f ms, %zu finished paths, %zu send "
                 "rows, %zu receive rows\n",
                 r, decode_times.back(), times.back(), completed, state.send_tasks.size(),
                 state.receive_tasks.size());
  }
  std::sort(decode_times.begin(), decode_times.end());
  std::printf("decode median %.1f ms\n", decode_times[decode_times.size() / 2]);
  std::sort(times.begin(), times.end());
  std::printf("apply median %.1f ms\n", times[times.size() / 2]);
  return 0;
}
