// The desktop's sends from end to end: real engine children on 127.0.0.1, the real dispatcher and
// line interpreter, the handlers of the transfer-tasks window as its markup raises them. A send of
// a file, a folder and a text to a CLI receiver; cancelling a send from the tasks window, and the
// fallback for a child that does not answer; a pairing-code room claimed by a CLI receiver, an
// unused room closed, a typed code given up; and quitting while a send runs.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_rendezvous.h"
#include "integration/ui_process/engine_services.h"
#include "support/desktop_fixture.h"
#include "support/files_and_tickets.h"
#include "support/offscreen_qt.h"
#include "support/process.h"
#include "ui/callbacks/window_handlers.h"
#include "ui/composer/send_list.h"
#include "ui/desktop_services/system_notifications.h"
#include "ui/dispatch/poll_events.h"
#include "ui/events/event_queue.h"
#include "ui/logs/lifecycle_log.h"
#include "ui/shutdown/shutdown.h"
#include "ui/state/state_cell.h"
#include "ui/transfers/cancellation.h"
#include "ui/transfers/launch.h"
#include "ui/transfers/receive_starters.h"
#include "ui/transfers/rooms.h"
#include "ui/transfers/send_starter.h"
#include "ui/transfers/window_control.h"
#include "ui/windows/windows.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::TempDir;

// Process-wide: the fake rendezvous every child reaches, and where the engines keep messages.
using Services = ui_process_test::EngineServices;

Services services;

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new test_support::OffscreenQt<QGuiApplication>(
        "integration_ui_flow_send", [] { services.start(); }));

// Whether the process still runs: gone and zombies are not running.
bool running(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return false;
  size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  char state = stat[close + 2];
  return state != 'Z' && state != 'X';
}

// A file of zeros that holds no disk space at the sender: big enough that its transfer is still
// under way when the test acts on it.
void write_sparse_file(const fs::path& file, uintmax_t size) {
  std::ofstream(file, std::ios::binary).close();
  fs::resize_file(file, size);
}

// A CLI receiver on its own data folder, with its LAN ticket narrowed to loopback.
struct CliReceiver {
  TempDir home;
  std::unique_ptr<test_support::Child> child;
  std::string ticket;

  explicit CliReceiver(const std::vector<std::string>& args) {
    auto command = test_support::engine(args);
    command.env["XDG_DATA_HOME"] = home.path();
    child = std::make_unique<test_support::Child>(command);
  }
  bool wait_ticket() {
    if (!child->wait_for_output("kn1.", 60s)) return false;
    const std::string& out = child->out();
    size_t at = out.find("kn1.");
    ticket = test_support::loopback_only(out.substr(at, out.find('\n', at) - at));
    return true;
  }
  std::map<std::string, std::string> messages() const {
    fs::path folder = fs::path(home.path()) / "RarorUvud" / "Messages";
    return fs::exists(folder) ? ui_process_test::tree_of(folder)
                              : std::map<std::string, std::string>{};
  }
};

// The desktop: its state in the cell the window handlers share, a main window for the
// dispatcher, the transfer-tasks window with its handlers bound, and a steady clock the test can
// stand forward. Every reading of the clock also notes each send task's status, so that the
// statuses a task passes through inside one tick are seen as well.
class Desk {
 public:
  TempDir data, out, source;
  ui::SharedState shared;
  ui::AppState* state_ = nullptr;
  std::shared_ptr<ui::AppWindow> window;
  std::shared_ptr<ui::TransferTasksWindow> tasks_window;
  std::chrono::steady_clock::duration offset{};
  // Every status each send task had, by task id, in order.
  std::map<uint64_t, std::vector<std::string>> trail;
  std::map<uint64_t, std::string> trail_group;
  std::map<uint64_t, ui::TransferTask> last_seen;

  Desk() {
    // Texts are compared in their Chinese source form.
    shared = std::make_shared<ui::StateCell>(
        test_support::engine_child_state(data.path(), out.path(), services.rendezvous->url()));
    state_ = &*shared->borrow();
    state_->clock.steady = [this] {
      note_statuses();
      return std::chrono::steady_clock::now() + offset;
    };
    auto main = ui::AppWindow::create();
    EXPECT_TRUE(main) << main.error().report();
    if (main) window = *main;
    auto tasks = ui::TransferTasksWindow::create();
    EXPECT_TRUE(tasks) << tasks.error().report();
    if (tasks) tasks_window = *tasks;
    if (window && tasks_window) {
      state_->task_window = tasks_window->as_weak();
      ui::bind_transfer_task_window_callbacks(*window, *tasks_window, shared);
    }
  }
  // A failed test leaves no engine running.
  ~Desk() {
    for (auto& [key, process] : state().processes) {
      ::kill(process.child.pid(), SIGCONT);
      if (process.child.kill()) process.child.wait();
    }
  }

  ui::AppState& state() { return *state_; }

  void note_statuses() {
    for (const auto& task : state_->send_tasks) {
      if (task.status == ui::TaskStatus::None) continue;
      auto& statuses = trail[task.id];
      const std::string status = ui::status_text(task.status);
      if (statuses.empty() || statuses.back() != status) statuses.push_back(status);
      trail_group[task.id] = task.group;
    }
  }

  // One tick of the dispatcher, with the window's queued callbacks delivered first. The events
  // already queued go through the dispatcher one by one, so that what each line did is seen; the
  // tick itself then takes what came since and does the periodic work.
  void pump() {
    QCoreApplication::sendPostedEvents();
    for (ui::UiEvent& event : ui::drain_events(*state().events)) {
      ui::dispatch_event(*window, state(), std::move(event));
      note_statuses();
    }
    ui::poll_events(*window, state());
    note_statuses();
    for (const auto& task : state().send_tasks) last_seen[task.id] = task;
  }

  bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit,
                const std::function<void()>& between = {}) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      pump();
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      if (between) between();
      std::this_thread::sleep_for(10ms);
    }
  }

  std::string key_of(std::string_view kind, const std::string& except = "") {
    for (const auto& [key, process] : state().processes)
      if (ui::process_kind(key) == kind && key != except) return key;
    return "";
  }

  std::vector<const ui::TransferTask*> tasks_of(const std::string& group) {
    std::vector<const ui::TransferTask*> tasks;
    for (const auto& task : state().send_tasks)
      if (task.group == group) tasks.push_back(&task);
    return tasks;
  }

  std::vector<uint64_t> trailed_ids_of(const std::string& group) {
    std::vector<uint64_t> ids;
    for (const auto& [id, g] : trail_group)
      if (g == group) ids.push_back(id);
    return ids;
  }

  size_t sent_records() {
    return size_t(std::count_if(
        state().history.begin(), state().history.end(),
        [](const ui::TransferRecord& r) { return r.direction == ui::TransferDirection::Sent; }));
  }
  const ui::TransferRecord* last_sent_record() {
    for (auto it = state().history.rbegin(); it != state().history.rend(); ++it)
      if (it->direction == ui::TransferDirection::Sent) return &*it;
    return nullptr;
  }

  bool logged(const std::string& text) {
    return std::any_of(state().log_lines.begin(), state().log_lines.end(),
                       [&](const std::string& line) { return line == text; });
  }
  std::string log() {
    std::string text;
    for (const auto& line : state().log_lines) text += line + "\n";
    return text;
  }

  // Raises the tasks window's cancel as its markup does; the handler runs once the event loop
  // delivers it.
  void raise_cancel(const std::string& group) {
    QMetaObject::invokeMethod(tasks_window->window(), "cancel_transfer",
                              Q_ARG(QString, QString::fromStdString(group)));
    QCoreApplication::sendPostedEvents();
  }

  // Selects a LAN card for the receiver's ticket.
  void select_receiver(const std::string& ticket) {
    ui::PeerDevice peer;
    peer.device_id = "peer-1";
    peer.name = "Receiver";
    peer.ticket = ticket;
    state().lan_peers["peer-1"] = peer;
    state().selected_device = "peer-1";
  }

  void add(const fs::path& path) {
    ui::add_attachment(state(), path, ui::ContentKind::File, false, std::nullopt);
  }
};

// Sends a big file to the receiver and waits until its data flows; the send's key, or empty.
std::string send_big_file(Desk& desk, CliReceiver& receiver) {
  const fs::path big = fs::path(desk.source.path()) / "big.bin";
  write_sparse_file(big, uintmax_t(192) << 20);
  desk.add(big);
  if (!receiver.wait_ticket()) {
    ADD_FAILURE() << receiver.child->out() << receiver.child->err();
    return "";
  }
  desk.select_receiver(receiver.ticket);
  if (!ui::start_send(desk.state(), "")) {
    ADD_FAILURE() << desk.state().notice;
    return "";
  }
  const std::string key = desk.key_of("send");
  auto item_running = [&] {
    auto tasks = desk.tasks_of(key);
    return std::any_of(tasks.begin(), tasks.end(), [](const ui::TransferTask* t) {
      return t->path == "big.bin" && t->status == ui::TaskStatus::Transferring;
    });
  };
  if (!desk.wait_for(item_running, 60s, [&] { receiver.child->pump(0ms); })) {
    ADD_FAILURE() << desk.log();
    return "";
  }
  return key;
}

TEST(FlowSend, AFileAFolderAndATextArriveWholeAndAreRecordedOnce) {
  Desk desk;
  const fs::path src = desk.source.path();
  test_support::write_file(src / "one.bin", test_support::random_bytes(300000, 1));
  test_support::write_file(src / "tree/a.txt", "alpha\n");
  test_support::write_file(src / "tree/deeper/b.bin", test_support::random_bytes(70000, 2));
  test_support::write_file(src / "tree/deeper/empty", "");
  desk.add(src / "one.bin");
  desk.add(src / "tree");

  CliReceiver receiver({"recv", "--out", desk.out.path(), "--no-relay"});
  ASSERT_TRUE(receiver.wait_ticket()) << receiver.child->out() << receiver.child->err();
  desk.select_receiver(receiver.ticket);

  const size_t records_before = desk.sent_records();
  const uint64_t placeholder = desk.state().zori_task_id;
  const std::string text = "  hello 世界\n";
  ASSERT_TRUE(ui::start_send(desk.state(), text)) << desk.state().notice;
  // The folder is counted by a worker; the send goes on in the tick that takes the count.
  desk.note_statuses();
  ASSERT_TRUE(desk.wait_for([&] { return desk.state().preparing_sends.empty(); }, 20s));
  const std::string key = desk.key_of("send");
  ASSERT_FALSE(key.empty());
  desk.note_statuses();

  // The batch result ends the session; the child's exit follows.
  std::optional<std::pair<ui::Instant, ui::Instant>> finished_between;
  size_t records_at_result = 0;
  ui::Instant before = desk.state().now();
  EXPECT_TRUE(desk.wait_for(
      [&] {
        if (!finished_between && !desk.state().sessions.contains(key)) {
          finished_between = {before, desk.state().now()};
          records_at_result = desk.sent_records();
        }
        before = desk.state().now();
        return !desk.state().processes.contains(key);
      },
      60s, [&] { receiver.child->pump(0ms); }))
      << desk.log();
  ASSERT_TRUE(finished_between) << desk.log();
  EXPECT_EQ(desk.state().status_text, "发送成功");
  auto received = receiver.child->wait(60s);
  EXPECT_EQ(received.exit_status, 0) << received.out << received.err;

  // What arrived is what was sent; the text as typed, blanks included.
  EXPECT_EQ(ui_process_test::tree_of(desk.out.path()), ui_process_test::tree_of(src));
  EXPECT_TRUE(fs::is_directory(fs::path(desk.out.path()) / "tree/deeper"));
  auto messages = receiver.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages.begin()->second, text);

  // One record, made at the batch result, and none more when the exit was reaped.
  EXPECT_EQ(records_at_result, records_before + 1);
  EXPECT_EQ(desk.sent_records(), records_before + 1);
  const ui::TransferRecord* record = desk.last_sent_record();
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->success);
  EXPECT_FALSE(record->cancelled);
  EXPECT_EQ(record->kind, "batch");
  EXPECT_EQ(record->target, "Receiver");
  EXPECT_EQ(record->item_names.size(), 3u);

  // The placeholder said the send was being prepared while its folder was counted, waited for
  // the connection and went at the first item; then a task per item (the files inside the folder
  // one between them, each taking it over from the one before), in progress or complete whenever
  // it was seen, ending "完成" with all its bytes.
  ASSERT_TRUE(desk.trail.contains(placeholder));
  ASSERT_GE(desk.trail[placeholder].size(), 2u);
  EXPECT_EQ(desk.trail[placeholder][0], "正在准备文件");
  EXPECT_EQ(desk.trail[placeholder][1], "等待连接");
  auto tasks = desk.tasks_of(key);
  EXPECT_TRUE(std::none_of(tasks.begin(), tasks.end(),
                           [&](const ui::TransferTask* t) { return t->id == placeholder; }));
  std::map<std::string, uint64_t> sizes;
  for (const auto* task : tasks) {
    sizes[task->path] = task->total_bytes;
    EXPECT_EQ(task->status, ui::TaskStatus::Complete) << task->path;
    EXPECT_EQ(task->done_bytes, task->total_bytes) << task->path;
    // A small item can begin and end between two looks at the clock, so its first status seen
    // may already be the last.
    const auto& statuses = desk.trail[task->id];
    ASSERT_FALSE(statuses.empty()) << task->path;
    for (const auto& status : statuses)
      EXPECT_TRUE(status == "传输中" || status == "完成") << task->path << ": " << status;
    EXPECT_EQ(statuses.back(), "完成") << task->path;
  }
  // Each task's own size is not checked: the engine prints the receiver's late confirmations of
  // earlier items as progress lines that name no item, and the desktop puts them on the task
  // current then.
  for (const char* path : {"one.bin", "tree", "tree/deeper"})
    EXPECT_TRUE(sizes.contains(path)) << path;
  EXPECT_EQ(sizes.contains("tree/a.txt") + sizes.contains("tree/deeper/b.bin") +
                sizes.contains("tree/deeper/empty"),
            1);
  EXPECT_TRUE(std::any_of(tasks.begin(), tasks.end(), [&](const ui::TransferTask* t) {
    return t->kind == ui::ContentKind::Text;
  }));

  // The group stays for 5 s after the result and leaves then.
  ASSERT_TRUE(desk.state().archive_due.contains(key));
  ui::Instant due = desk.state().archive_due.at(key);
  EXPECT_GE(due, finished_between->first + 5s);
  EXPECT_LE(due, finished_between->second + 5s);
  desk.offset += due - desk.state().now() - 200ms;
  desk.pump();
  EXPECT_EQ(desk.tasks_of(key).size(), tasks.size());
  desk.offset += 400ms;
  desk.pump();
  EXPECT_TRUE(desk.tasks_of(key).empty());
  EXPECT_FALSE(desk.state().archive_due.contains(key));
}

TEST(FlowSend, CancelFromTheTasksWindowEndsTheSendAndTheReceiverKeepsNothing) {
  Desk desk;
  CliReceiver receiver({"recv", "--out", desk.out.path(), "--no-relay"});
  const size_t records_before = desk.sent_records();
  // The receiver is held once data flows, so that the transfer cannot end first.
  const std::string key = send_big_file(desk, receiver);
  ASSERT_FALSE(key.empty());
  ASSERT_EQ(::kill(receiver.child->pid(), SIGSTOP), 0);
  ASSERT_FALSE(fs::exists(fs::path(desk.out.path()) / "big.bin"))
      << "the transfer ended before the receiver was held";

  desk.raise_cancel(key);
  ASSERT_TRUE(desk.state().cancel_requested.contains(key));
  for (const auto* task : desk.tasks_of(key)) EXPECT_EQ(task->status, ui::TaskStatus::Cancelling);
  EXPECT_EQ(desk.state().status_text, "正在取消传输…");
  // The cancel line is in the child's input; the receiver may go on and answer the sender's
  // notice.
  ASSERT_EQ(::kill(receiver.child->pid(), SIGCONT), 0);

  // The child was told: it ends by itself, well before the fallback.
  ASSERT_TRUE(desk.wait_for([&] { return !desk.state().processes.contains(key); }, 9s))
      << desk.log();
  EXPECT_TRUE(desk.logged("[" + key + "] TRANSFER_CANCELLED_BY_SENDER")) << desk.log();
  EXPECT_FALSE(desk.logged("--- " + key + " 子进程已退出（-1）---")) << desk.log();
  EXPECT_TRUE(desk.state().force_stopped.empty());
  EXPECT_EQ(desk.state().status_text, "发送已取消：Receiver");

  // The tasks ended cancelled and left at once.
  auto ids = desk.trailed_ids_of(key);
  ASSERT_FALSE(ids.empty());
  for (uint64_t id : ids)
    if (desk.last_seen.at(id).path == "big.bin") {
      EXPECT_EQ(desk.trail[id].back(), "已取消");
    }
  EXPECT_TRUE(desk.tasks_of(key).empty());
  EXPECT_EQ(desk.sent_records(), records_before + 1);
  ASSERT_TRUE(desk.last_sent_record());
  EXPECT_TRUE(desk.last_sent_record()->cancelled);
  EXPECT_FALSE(desk.last_sent_record()->success);
  EXPECT_EQ(desk.last_sent_record()->cancelling_side, "sender");

  // The receiver learns of it and commits nothing.
  auto received = receiver.child->wait(30s);
  EXPECT_FALSE(received.timed_out);
  for (const auto& [name, content] : ui_process_test::tree_of(desk.out.path()))
    EXPECT_NE(name, "big.bin") << "committed: " << name;
}

TEST(FlowSend, ASendChildThatDoesNotAnswerTheCancelIsKilledAndLeavesAtOnce) {
  Desk desk;
  CliReceiver receiver({"recv", "--out", desk.out.path(), "--no-relay"});
  const std::string key = send_big_file(desk, receiver);
  ASSERT_FALSE(key.empty());
  const pid_t pid = desk.state().processes.at(key).child.pid();
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  const size_t records_before = desk.sent_records();
  std::vector<uint64_t> cancelled_ids;
  for (const auto* task : desk.tasks_of(key)) cancelled_ids.push_back(task->id);

  ui::Instant asked = desk.state().now();
  desk.raise_cancel(key);
  ASSERT_TRUE(desk.state().cancel_deadlines.contains(key));
  ui::Instant deadline = desk.state().cancel_deadlines.at(key);
  EXPECT_GE(deadline, asked + 10s);
  EXPECT_LE(deadline, desk.state().now() + 10s);

  // Just before the deadline the held child is still waited for.
  desk.offset += deadline - desk.state().now() - 200ms;
  desk.pump();
  EXPECT_TRUE(desk.state().processes.contains(key));
  EXPECT_TRUE(running(pid));
  EXPECT_FALSE(desk.tasks_of(key).empty());

  // Past it, one tick kills the child, settles the send and takes its tasks off the list.
  desk.offset += 400ms;
  desk.pump();
  EXPECT_FALSE(desk.state().processes.contains(key));
  EXPECT_FALSE(running(pid));
  EXPECT_TRUE(desk.tasks_of(key).empty());
  EXPECT_TRUE(desk.logged("取消请求等待 10 秒仍未完成，已强制结束并归档传输任务：" + key))
      << desk.log();
  EXPECT_FALSE(desk.state().archive_due.contains(key));
  EXPECT_FALSE(desk.state().sessions.contains(key));
  EXPECT_EQ(desk.sent_records(), records_before + 1);
  ASSERT_TRUE(desk.last_sent_record());
  EXPECT_TRUE(desk.last_sent_record()->cancelled);
  for (uint64_t id : cancelled_ids) EXPECT_EQ(desk.trail[id].back(), "已取消");
}

TEST(FlowSend, PairingCodeRoomsFromCreationToUseClosingAndAGivenUpCode) {
  Desk desk;
  ui::create_random_send_room(desk.state(), 1);
  const std::string host = desk.key_of("host");
  ASSERT_FALSE(host.empty()) << desk.state().notice;
  const std::string code = desk.state().sessions.at(host).code;
  ASSERT_TRUE(desk.state().lan_peers.contains(host));
  EXPECT_EQ(desk.state().selected_device, host);
  EXPECT_FALSE(desk.state().sessions.at(host).ready);

  // Ready once the engine printed the room's code.
  ASSERT_TRUE(desk.wait_for([&] { return desk.state().sessions.at(host).ready; }, 60s))
      << desk.log();
  EXPECT_TRUE(desk.logged("[" + host + "] room code: " + code)) << desk.log();
  EXPECT_EQ(desk.state().status_text, "发送配对已创建：" + code + "，等待选择文件");

  // A CLI receiver claims the code; the send goes to the card.
  CliReceiver receiver({"recv", "--claim", code, "--out", desk.out.path(), "--rendezvous-url",
                        services.rendezvous->url(), "--no-relay"});
  const fs::path file = fs::path(desk.source.path()) / "r.bin";
  test_support::write_file(file, test_support::random_bytes(150000, 4));
  desk.add(file);
  const size_t records_before = desk.sent_records();
  ASSERT_TRUE(ui::start_send(desk.state(), "")) << desk.state().notice;
  ASSERT_TRUE(desk.wait_for([&] { return !desk.state().processes.contains(host); }, 60s,
                            [&] { receiver.child->pump(0ms); }))
      << desk.log() << receiver.child->out() << receiver.child->err();
  auto received = receiver.child->wait(60s);
  EXPECT_EQ(received.exit_status, 0) << received.out << received.err;
  EXPECT_EQ(ui_process_test::tree_of(desk.out.path()),
            ui_process_test::tree_of(desk.source.path()));
  EXPECT_EQ(desk.sent_records(), records_before + 1);
  ASSERT_TRUE(desk.last_sent_record());
  EXPECT_TRUE(desk.last_sent_record()->success);
  EXPECT_EQ(desk.last_sent_record()->target, "配对码 " + code);
  auto tasks = desk.tasks_of(host);
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0]->status, ui::TaskStatus::Complete);
  EXPECT_EQ(tasks[0]->done_bytes, 150000u);
  EXPECT_EQ(tasks[0]->total_bytes, 150000u);
  EXPECT_FALSE(desk.state().lan_peers.contains(host));

  // An unused card, closed: the host is asked to quit and ends by itself.
  ui::create_random_send_room(desk.state(), 1);
  const std::string unused = desk.key_of("host");
  ASSERT_FALSE(unused.empty()) << desk.state().notice;
  ASSERT_TRUE(desk.wait_for([&] { return desk.state().sessions.at(unused).ready; }, 60s))
      << desk.log();
  const pid_t unused_pid = desk.state().processes.at(unused).child.pid();
  const std::string unused_code = desk.state().sessions.at(unused).code;
  ui::stop_process(desk.state(), unused);
  EXPECT_TRUE(desk.state().sessions.at(unused).closing);
  EXPECT_FALSE(desk.state().lan_peers.contains(unused));
  ASSERT_TRUE(desk.wait_for([&] { return !desk.state().processes.contains(unused); }, 30s))
      << desk.log();
  EXPECT_TRUE(desk.logged("[" + unused + "] room " + unused_code + " closed")) << desk.log();
  EXPECT_FALSE(desk.logged("--- " + unused + " 子进程已退出（-1）---")) << desk.log();
  EXPECT_FALSE(running(unused_pid));
  EXPECT_FALSE(desk.state().sessions.contains(unused));
  EXPECT_EQ(desk.state().status_text, "发送配对已关闭");

  // A typed code: the claim waits for its sender until the user gives it up.
  ui::create_random_send_room(desk.state(), 1);
  const std::string waiting = desk.key_of("host");
  ASSERT_FALSE(waiting.empty()) << desk.state().notice;
  const std::string typed = desk.state().sessions.at(waiting).code;
  ASSERT_TRUE(desk.wait_for([&] { return desk.state().sessions.at(waiting).ready; }, 60s))
      << desk.log();
  ASSERT_TRUE(ui::start_receive(desk.state(), typed.substr(0, 4) + "-" + typed.substr(4)))
      << desk.state().notice;
  const std::string claim = desk.key_of("recv");
  ASSERT_FALSE(claim.empty());
  const pid_t claim_pid = desk.state().processes.at(claim).child.pid();
  EXPECT_EQ(test_support::process_arguments(claim_pid)[1], "recv");
  EXPECT_EQ(test_support::process_arguments(claim_pid)[2], "--claim");
  EXPECT_EQ(test_support::process_arguments(claim_pid)[3], typed);
  ASSERT_TRUE(desk.wait_for(
      [&] {
        auto it = desk.state().pending_code_receives.find(claim);
        return it != desk.state().pending_code_receives.end() &&
               it->second == "配对码验证成功，等待发送方传输请求";
      },
      60s))
      << desk.log();
  ui::cancel_pending_receive(desk.state(), claim);
  EXPECT_FALSE(desk.state().pending_code_receives.contains(claim));
  EXPECT_EQ(desk.state().status_text, "已取消配对码接收");
  ASSERT_TRUE(desk.wait_for([&] { return !desk.state().processes.contains(claim); }, 10s))
      << desk.log();
  EXPECT_FALSE(running(claim_pid));
  EXPECT_FALSE(desk.state().sessions.contains(claim));
  EXPECT_TRUE(desk.state().receive_tasks.empty());
  EXPECT_TRUE(std::none_of(
      desk.state().pending_requests.begin(), desk.state().pending_requests.end(),
      [&](const ui::PendingRequest& request) { return request.session_key == claim; }));
  EXPECT_EQ(desk.state().status_text, "已取消配对码接收");
}

TEST(FlowSend, QuittingWithARunningSendAndTheIdleServiceLeavesNoChild) {
  Desk desk;
  desk.state().settings["remoteReceiveCode"] = "QWERTY2345";
  desk.state().settings["remoteReceiveSecret"] = std::string(64, '7');
  desk.state().settings["remoteReceiveToken"] = "tok-quit";
  fakes::FakeIdentity identity;
  identity.token = "tok-quit";
  services.rendezvous->put_identity("QWERTY2345", identity);
  ui::start_lan_receive_service(desk.state(), nullptr);
  ASSERT_TRUE(desk.state().processes.contains("lan-recv")) << desk.state().notice;

  CliReceiver receiver({"recv", "--out", desk.out.path(), "--no-relay"});
  const std::string key = send_big_file(desk, receiver);
  ASSERT_FALSE(key.empty());
  // The receiver is held: the send cannot end unless it is told to.
  ASSERT_EQ(::kill(receiver.child->pid(), SIGSTOP), 0);
  ASSERT_TRUE(desk.state().processes.contains("lan-recv"));

  std::vector<pid_t> pids;
  for (const auto& [k, process] : desk.state().processes) pids.push_back(process.child.pid());
  ASSERT_EQ(pids.size(), 2u);

  auto started = std::chrono::steady_clock::now();
  ui::begin_application_shutdown(desk.state());
  EXPECT_TRUE(desk.state().cancel_requested.contains(key));
  EXPECT_FALSE(desk.state().cancel_requested.contains("lan-recv"));
  // The held receiver never lets the send end: a shutdown that ends at all ended the children at
  // its own deadline. How soon after it depends on the machine's load, so only the end is asked.
  bool done = false;
  while (!done && std::chrono::steady_clock::now() - started < 20s) {
    desk.pump();
    done = ui::advance_application_shutdown(desk.state());
    if (!done) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(done);
  EXPECT_TRUE(desk.state().processes.empty());
  // A child still running at the deadline was killed, which ends it a moment later: a large
  // process takes a while to tear down.
  for (pid_t pid : pids) {
    const auto killed = std::chrono::steady_clock::now();
    while (running(pid) && std::chrono::steady_clock::now() - killed < 5s)
      std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(running(pid)) << pid;
  }
  ::kill(receiver.child->pid(), SIGCONT);
}

}  // namespace
