// The receive service end to end: a real service child and real CLI senders on 127.0.0.1, the
// desktop's dispatcher and line interpreter reading the service, and the incoming-request and
// transfer-tasks windows' own handlers answering it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
// QtTest's pointer helpers end with qApp->processEvents(); with the widgets module in the build
// qApp is a QApplication cast, and these tests run a QGuiApplication.
#undef QT_WIDGETS_LIB
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fakes/fake_rendezvous.h"
#include "integration/ui_process/engine_services.h"
#include "support/desktop_fixture.h"
#include "support/files_and_tickets.h"
#include "support/offscreen_qt.h"
#include "support/process.h"
#include "ui/callbacks/handlers.h"
#include "ui/dispatch/poll_events.h"
#include "ui/events/event_queue.h"
#include "ui/logs/lifecycle_log.h"
#include "ui/publishing/sync_ui.h"
#include "ui/state/state_cell.h"
#include "ui/transfers/receive_starters.h"
#include "ui/transfers/window_control.h"
#include "ui/windows/windows.h"
#include "util/encoding.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::TempDir;

// Process-wide: where the engines keep their data, the lifecycle log, and a rendezvous that no
// engine of these tests needs but none may reach outside the machine for.
using Services = ui_process_test::EngineServicesEnvironment;

Services* services = static_cast<Services*>(testing::AddGlobalTestEnvironment(new Services));
const auto* const qt = testing::AddGlobalTestEnvironment(
    new test_support::OffscreenQt<>("integration_ui_flow_receive"));

class ReceiveFlow : public test_support::DesktopFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(start_desktop(
        test_support::kMainWindow | test_support::kTasksWindow | test_support::kRequestWindow,
        test_support::engine_child_state(data.path(), out.path(), services->rendezvous->url())));

    {
      auto s = shared->borrow();
      // The settings are the state's own: no Settings page was published to copy back.
      ui::start_lan_receive_service(*s, nullptr);
      ASSERT_TRUE(s->processes.contains("lan-recv")) << s->notice;
      service_pid = s->processes.at("lan-recv").child.pid();
      ASSERT_TRUE(s->last_log_path);
      service_log = *s->last_log_path;
    }
    // The interpreter hands the service's LAN ticket to LAN discovery.
    ASSERT_TRUE(
        wait_for([&] { return state().lan_discovery.announcement().ticket.has_value(); }, 20s))
        << service_output();
    ticket = test_support::loopback_only(*state().lan_discovery.announcement().ticket);
    base_records = state().history.size();
  }

  void TearDown() override {
    senders.clear();
    DesktopFixture::TearDown();
  }

  // One tick of the desktop: the dispatcher with the interpreter, then the toolkit's events.
  // With `watch`, the tick's events are dispatched one by one as the dispatcher does, and `watch`
  // looks at the state after each: a cancelled group leaves the list in the same tick's periodic
  // work, so its final status can be seen only there.
  void tick(const std::function<void()>& watch = {}) {
    if (!watch) {
      ui::poll_events(*main_window, *shared->borrow());
    } else {
      for (ui::UiEvent& event : ui::drain_events(*state().events)) {
        ui::dispatch_event(*main_window, *shared->borrow(), std::move(event));
        watch();
      }
      ui::run_periodic_work(*main_window, *shared->borrow());
      watch();
    }
    QCoreApplication::processEvents();
    for (auto& sender : senders) sender->pump(0ms);
  }

  bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit,
                const std::function<void()>& watch = {}) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      tick(watch);
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      usleep(10000);
    }
  }

  test_support::Child& send(const fs::path& file) {
    auto command = test_support::engine({"send", ticket, file.string(), "--no-relay"});
    command.env["XDG_DATA_HOME"] = sender_home.path();
    senders.push_back(std::make_unique<test_support::Child>(command));
    return *senders.back();
  }

  std::vector<std::string> request_keys() {
    std::vector<std::string> keys;
    for (const auto& request : state().pending_requests) keys.push_back(request.session_key);
    return keys;
  }

  // What the service printed so far, for failure messages.
  std::string service_output() { return test_support::read_file(service_log); }

  // The task group the interpreter gave the request: its session outlives neither the request
  // nor the transfer, the group stays on the tasks.
  std::string group_of(const std::string& request_key) {
    auto& s = state();
    auto session = s.sessions.find(request_key);
    return session == s.sessions.end() ? "" : session->second.group;
  }

  std::vector<ui::TransferTask> tasks_of(const std::string& group) {
    std::vector<ui::TransferTask> tasks;
    for (const auto& task : state().receive_tasks)
      if (task.group == group) tasks.push_back(task);
    return tasks;
  }

  std::vector<ui::TransferRecord> new_records() {
    auto& history = state().history;
    return {history.begin() + std::ptrdiff_t(base_records), history.end()};
  }

  // How often the service logged the line: its echo of each decision it read on its input.
  size_t service_said(const std::string& line) {
    const std::string log = service_output();
    size_t count = 0;
    for (size_t at = log.find(line + "\n"); at != std::string::npos;
         at = log.find(line + "\n", at + 1))
      count += at == 0 || log[at - 1] == '\n';
    return count;
  }

  fs::path source_file(const std::string& name, size_t size, unsigned seed) {
    fs::path file = fs::path(source.path()) / name;
    test_support::write_file(file, test_support::random_bytes(size, seed));
    return file;
  }

  TempDir data, out, source, sender_home;
  pid_t service_pid = -1;
  fs::path service_log;
  std::string ticket;
  size_t base_records = 0;
  std::vector<std::unique_ptr<test_support::Child>> senders;
};

bool all_done(const std::vector<ui::TransferTask>& tasks) {
  return !tasks.empty() && std::all_of(tasks.begin(), tasks.end(), [](const ui::TransferTask& t) {
    return t.status == ui::TaskStatus::Complete;
  });
}

TEST_F(ReceiveFlow, TheSecondOfTwoRequestsIsApprovedAndTheFirstDeclinedByTheWindow) {
  const fs::path first = source_file("first.bin", 150000, 1);
  const fs::path second = source_file("second.bin", 180000, 2);
  test_support::Child& first_sender = send(first);
  ASSERT_TRUE(wait_for([&] { return request_keys().size() == 1; }, 20s)) << service_output();
  test_support::Child& second_sender = send(second);
  ASSERT_TRUE(wait_for([&] { return request_keys().size() == 2; }, 20s)) << service_output();
  const std::vector<std::string> keys = request_keys();
  ASSERT_TRUE(keys[0].starts_with("lan-recv:") && keys[1].starts_with("lan-recv:"));
  ASSERT_NE(keys[0], keys[1]);
  EXPECT_EQ(state().status_text, "收到新的传输请求，请确认后开始接收");

  // The window shows the first request while the second is approved by its id.
  request_window->set_request_id(QString::fromStdString(keys[0]));
  ASSERT_TRUE(request_window->show());
  request_window->invoke_approve_request(QString::fromStdString(keys[1]));
  // The answer hid the window; the pass that follows it brings the first request, still
  // undecided, back up.
  EXPECT_TRUE(request_window->window()->isVisible());
  EXPECT_EQ(request_window->get_request_id().toStdString(), keys[0]);
  {
    auto& s = state();
    EXPECT_EQ(s.pending_requests[0].decision, ui::PendingRequest::kUndecided);
    EXPECT_EQ(s.pending_requests[1].decision, ui::PendingRequest::kAccepted);
  }

  const std::string second_group = group_of(keys[1]);
  const std::string first_group = group_of(keys[0]);
  ASSERT_FALSE(second_group.empty());
  ASSERT_TRUE(wait_for([&] { return all_done(tasks_of(second_group)); }, 20s))
      << service_output() << second_sender.out() << second_sender.err();
  EXPECT_EQ(service_said("receiver approved incoming transfer"), 1u) << service_output();
  EXPECT_EQ(service_said("receiver declined incoming transfer"), 0u);
  auto second_sent = second_sender.wait(20s);
  EXPECT_EQ(second_sent.exit_status, 0) << second_sent.out << second_sent.err;
  ASSERT_TRUE(wait_for([&] { return !new_records().empty(); }, 10s));
  std::vector<ui::TransferTask> received = tasks_of(second_group);
  ASSERT_EQ(received.size(), 1u) << "settled before the record, still listed";
  EXPECT_EQ(received[0].status, ui::TaskStatus::Complete);
  EXPECT_EQ(received[0].title, "second.bin");
  EXPECT_EQ(received[0].total_bytes, 180000u);
  EXPECT_EQ(received[0].done_bytes, 180000u);
  EXPECT_EQ(state().status_text, "接收任务已完成");
  // The accepted transfer brought the tasks window forward.
  EXPECT_TRUE(tasks_window->window()->isVisible());
  EXPECT_EQ(test_support::read_file(fs::path(out.path()) / "second.bin"),
            test_support::read_file(second));

  // The first is still waiting; closing the window that shows it declines it.
  ASSERT_EQ(request_keys(), std::vector<std::string>{keys[0]});
  EXPECT_FALSE(first_sender.exited());
  request_window->set_request_id(QString::fromStdString(keys[0]));
  ASSERT_TRUE(request_window->show());
  request_window->window()->close();
  EXPECT_FALSE(request_window->window()->isVisible());
  auto first_sent = first_sender.wait(20s);
  EXPECT_EQ(first_sent.exit_status, 1) << first_sent.out << first_sent.err;
  ASSERT_TRUE(wait_for([&] { return request_keys().empty(); }, 10s)) << service_output();
  EXPECT_EQ(service_said("receiver declined incoming transfer"), 1u) << service_output();
  EXPECT_EQ(service_said("receiver approved incoming transfer"), 1u);
  EXPECT_TRUE(tasks_of(first_group).empty());
  EXPECT_FALSE(fs::exists(fs::path(out.path()) / "first.bin"));

  // One received record, for the approved transfer only; the declined request leaves none.
  tick();
  std::vector<ui::TransferRecord> records = new_records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].direction, ui::TransferDirection::Received);
  EXPECT_TRUE(records[0].success);
  EXPECT_FALSE(records[0].cancelled);
  EXPECT_FALSE(records[0].declined);
  EXPECT_EQ(records[0].item_names, std::vector<std::string>{"second.bin"});
  EXPECT_TRUE(state().status_text.source_text().starts_with("已拒绝来自 ")) << state().status_text;
  // The service itself runs on.
  EXPECT_FALSE(state().processes.at("lan-recv").child.try_exit_code());
  EXPECT_EQ(state().processes.at("lan-recv").child.pid(), service_pid);
}

TEST_F(ReceiveFlow, DeclineFromTheWindowAnswersTheNamedRequest) {
  test_support::Child& sender = send(source_file("unwanted.bin", 40000, 3));
  ASSERT_TRUE(wait_for([&] { return request_keys().size() == 1; }, 20s)) << service_output();
  const std::string key = request_keys()[0];
  request_window->invoke_decline_request(QString::fromStdString(key));
  auto sent = sender.wait(20s);
  EXPECT_EQ(sent.exit_status, 1) << sent.out << sent.err;
  ASSERT_TRUE(wait_for([&] { return request_keys().empty(); }, 10s)) << service_output();
  EXPECT_EQ(service_said("receiver declined incoming transfer"), 1u) << service_output();
  EXPECT_EQ(service_said("receiver approved incoming transfer"), 0u);
  EXPECT_TRUE(fs::is_empty(out.path()));
  EXPECT_TRUE(new_records().empty());
  EXPECT_TRUE(state().receive_tasks.empty());
}

TEST_F(ReceiveFlow, AFileNamedLikeCancelsAndFailuresIsReceivedAsASuccess) {
  const std::string name = "receiver-cancelled sender-cancelled batch failed: x";
  const fs::path file = source_file(name, 90000, 4);
  test_support::Child& sender = send(file);
  ASSERT_TRUE(wait_for([&] { return request_keys().size() == 1; }, 20s)) << service_output();
  const std::string key = request_keys()[0];
  const std::string group = group_of(key);
  request_window->invoke_approve_request(QString::fromStdString(key));
  ASSERT_TRUE(wait_for([&] { return all_done(tasks_of(group)) && sender.exited(); }, 20s))
      << service_output();
  EXPECT_EQ(sender.wait(1s).exit_status, 0) << sender.out() << sender.err();
  ASSERT_TRUE(wait_for([&] { return !new_records().empty(); }, 10s));
  std::vector<ui::TransferTask> tasks = tasks_of(group);
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].status, ui::TaskStatus::Complete);
  EXPECT_EQ(tasks[0].title, name);
  EXPECT_EQ(tasks[0].error, "");
  EXPECT_EQ(tasks[0].done_bytes, 90000u);
  EXPECT_EQ(state().status_text, "接收任务已完成");
  std::vector<ui::TransferRecord> records = new_records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].direction, ui::TransferDirection::Received);
  EXPECT_TRUE(records[0].success);
  EXPECT_FALSE(records[0].cancelled);
  EXPECT_EQ(records[0].cancelling_side, "");
  EXPECT_EQ(test_support::read_file(fs::path(out.path()) / name), test_support::read_file(file));
  EXPECT_EQ(state().cancel_requested.size(), 0u);
  EXPECT_TRUE(state().peer_cancelled.empty());
  EXPECT_EQ(state().notice, "");
}

TEST_F(ReceiveFlow, CancelFromTheTasksWindowEndsOneRequestAndKeepsTheService) {
  constexpr uintmax_t kSize = 200u << 20;
  const fs::path file = fs::path(source.path()) / "large.bin";
  test_support::write_file(file, test_support::random_bytes(1 << 20, 5));
  fs::resize_file(file, kSize);
  test_support::Child& sender = send(file);
  ASSERT_TRUE(wait_for([&] { return request_keys().size() == 1; }, 20s)) << service_output();
  const std::string key = request_keys()[0];
  const std::string group = group_of(key);
  request_window->invoke_approve_request(QString::fromStdString(key));
  // The sender is held as soon as the first bytes reach the partial file, so the cancel lands
  // mid-transfer however fast the loopback is.
  const fs::path partial = fs::path(out.path()) / "large.bin.part";
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  std::error_code error;
  while (fs::file_size(partial, error) == 0 || error) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << service_output();
    ASSERT_FALSE(sender.exited()) << sender.out() << sender.err();
  }
  ASSERT_EQ(kill(sender.pid(), SIGSTOP), 0);
  ASSERT_TRUE(wait_for([&] { return !tasks_of(group).empty(); }, 10s)) << service_output();
  ASSERT_EQ(tasks_of(group).size(), 1u);
  EXPECT_LT(fs::file_size(partial), kSize);

  tasks_window->invoke_cancel_transfer(QString::fromStdString(group));
  ASSERT_EQ(tasks_of(group)[0].status, ui::TaskStatus::Cancelling);
  // The statuses the group's task goes through, and the tick it leaves the list in; the first is
  // the one just checked, which the first look may already find gone by.
  std::vector<std::string> seen{"正在取消…"};
  auto watch = [&] {
    auto tasks = tasks_of(group);
    std::string now = tasks.empty() ? "gone" : ui::status_text(tasks[0].status);
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  };
  ASSERT_TRUE(wait_for([&] { return !seen.empty() && seen.back() == "gone"; }, 10s, watch))
      << service_output();
  EXPECT_EQ(seen, (std::vector<std::string>{"正在取消…", "已取消", "gone"}));
  EXPECT_EQ(state().status_text, "接收已取消");
  ASSERT_EQ(kill(sender.pid(), SIGCONT), 0);
  auto sent = sender.wait(20s);
  EXPECT_NE(sent.exit_status, 0) << sent.out << sent.err;
  EXPECT_FALSE(sent.timed_out);

  // The service took the cancel by request id and runs on as the same process.
  EXPECT_EQ(service_said("TRANSFER_CANCELLED"), 1u) << service_output();
  ASSERT_TRUE(state().processes.contains("lan-recv"));
  EXPECT_EQ(state().processes.at("lan-recv").child.pid(), service_pid);
  EXPECT_FALSE(state().processes.at("lan-recv").child.try_exit_code());
  EXPECT_EQ(::kill(service_pid, 0), 0);
  EXPECT_FALSE(state().force_stopped.contains("lan-recv"));
  EXPECT_FALSE(fs::exists(fs::path(out.path()) / "large.bin"));
  ASSERT_TRUE(wait_for([&] { return !new_records().empty(); }, 10s));
  std::vector<ui::TransferRecord> records = new_records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FALSE(records[0].success);
  EXPECT_TRUE(records[0].cancelled);

  // And it still takes the next sender.
  const fs::path small = source_file("after.bin", 30000, 6);
  test_support::Child& next = send(small);
  ASSERT_TRUE(wait_for([&] { return request_keys().size() == 1; }, 20s)) << service_output();
  request_window->invoke_approve_request(QString::fromStdString(request_keys()[0]));
  EXPECT_EQ(next.wait(20s).exit_status, 0) << next.out() << next.err();
  EXPECT_EQ(test_support::read_file(fs::path(out.path()) / "after.bin"),
            test_support::read_file(small));
}

// A request line that cannot be read, as the service would print it for its request 9.
TEST_F(ReceiveFlow, AnUnreadableRequestOfTheServiceOffersNothing) {
  // A request event's fields in base64 where words belong, and a request without a description.
  const std::string json = R"({"description":{"peer":"vm","items":[{"name":"a.txt","size":1}]}})";
  const std::string padded = util::base64_encode(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(json.data()), json.size()),
      util::Base64Alphabet::UrlSafe, true);
  const std::string not_object = "0|-|0|0|0|0|0|0|0|0";
  struct Case {
    std::string payload;
    std::string notice;
  };
  for (const Case& c :
       {Case{padded, "无法读取收到的传输请求。"}, Case{not_object, "无法解析收到的传输请求。"}}) {
    SCOPED_TRACE(c.payload);
    {
      auto s = shared->borrow();
      s->notice.clear();
      ui::handle_process_line(*main_window, *s, "lan-recv",
                              "KAVRI_DESKTOP_REQUEST\t9\tEVENT_REQUEST_INCOMING\t" + c.payload);
    }
    tick();
    EXPECT_EQ(state().notice, c.notice);
    EXPECT_TRUE(state().pending_requests.empty());
    EXPECT_TRUE(state().receive_tasks.empty());
  }
}

// The user cancels a card whose file has just been committed: the service has sent its verdict and
// waits for the sender's acknowledgement (held here by stopping the sender). The file is there,
// and so the transfer is a success, not a cancellation. The file is in place before the verdict:
// until the sender has ended its stream more items could follow, and a cancel then still cancels.
// So the sender is stopped once the verdict is out, not once the file is there.
TEST_F(ReceiveFlow, ACancelAfterTheFilesWereCommittedCancelsNothing) {
  const fs::path file = source_file("late.bin", 60u << 20, 7);
  test_support::Child& sender = send(file);
  ASSERT_TRUE(wait_for([&] { return request_keys().size() == 1; }, 20s)) << service_output();
  const std::string key = request_keys()[0];
  const std::string group = group_of(key);
  request_window->invoke_approve_request(QString::fromStdString(key));
  ASSERT_TRUE(wait_for([&] { return !tasks_of(group).empty(); }, 10s)) << service_output();
  const fs::path committed = fs::path(out.path()) / "late.bin";
  ASSERT_TRUE(wait_for(
      [&] {
        return service_said(
                   "verdict sent; waiting for acknowledgement before closing the "
                   "completed transfer") == 1;
      },
      20s))
      << service_output();
  ASSERT_TRUE(fs::exists(committed));
  ASSERT_EQ(kill(sender.pid(), SIGSTOP), 0);

  tasks_window->invoke_cancel_transfer(QString::fromStdString(group));
  // The sender acknowledges once it runs again, which ends the request.
  ASSERT_EQ(kill(sender.pid(), SIGCONT), 0);
  auto sent = sender.wait(20s);
  EXPECT_EQ(sent.exit_status, 0) << sent.out << sent.err;
  ASSERT_TRUE(wait_for([&] { return !new_records().empty(); }, 10s)) << service_output();
  EXPECT_EQ(service_said("TRANSFER_CANCELLED"), 0u) << service_output();
  std::vector<ui::TransferTask> tasks = tasks_of(group);
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].status, ui::TaskStatus::Complete);
  EXPECT_EQ(state().status_text, "接收任务已完成");
  std::vector<ui::TransferRecord> records = new_records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].success);
  EXPECT_FALSE(records[0].cancelled);
  EXPECT_EQ(test_support::read_file(committed), test_support::read_file(file));
  EXPECT_TRUE(state().cancel_requested.empty());
}

// The main window's Receive and History pages over the same service: the pointer answers a
// request on its card, and the received file shows as an entry of today that opens to its row.
class ReceivePageFlow : public ReceiveFlow {
 protected:
  void SetUp() override {
    ReceiveFlow::SetUp();
    if (HasFatalFailure()) return;
    ui::bind_receive_callbacks(*main_window, shared);
    ui::bind_history_callbacks(*main_window, shared);
    const auto& models = state().models;
    main_window->set_incoming_requests(models.incoming_requests);
    main_window->set_history_items(models.history_items);
    main_window->set_history_details(models.history_details);
    main_window->set_history_image_previews(models.history_image_previews);
    main_window->window()->resize(1160, 790);
    main_window->window()->show();
    state().current_page = "receive";
    ASSERT_TRUE(shown([&] { return find("ReceivePage") != nullptr; }, 5s));
  }

  // Waits as the desktop runs: each tick is followed by the publishing pass.
  bool shown(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return wait_for(
        [&] {
          ui::sync_ui(*main_window, state());
          QCoreApplication::processEvents();
          return done();
        },
        limit);
  }

  static QQuickItem* find_in(QQuickItem* item, const QString& name) {
    if (!item || !item->isVisible()) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
      if (QQuickItem* found = find_in(child, name)) return found;
    return nullptr;
  }
  QQuickItem* find(const char* name) {
    return find_in(main_window->window()->contentItem(), QString::fromLatin1(name));
  }
  QString text_of(const char* name) {
    QQuickItem* item = find(name);
    return item ? item->property("text").toString() : QString();
  }

  // A click of the primary button at the item's centre, delivered as the pointer delivers it.
  void click(QQuickItem* item) {
    QQuickWindow* window = main_window->window();
    // A picture lays the scene out, so the item is where the pointer will be.
    window->grabWindow();
    QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
  }
};

TEST_F(ReceivePageFlow, AcceptOnTheCardReceivesTheFileAndTheHistoryListsIt) {
  const fs::path file = source_file("accepted.bin", 120000, 5);
  test_support::Child& sender = send(file);
  ASSERT_TRUE(shown([&] { return find("accept_button") != nullptr; }, 20s)) << service_output();
  const std::string key = request_keys().at(0);
  EXPECT_EQ(text_of("pending_header").toStdString(), "待确认任务 · 1");
  EXPECT_TRUE(text_of("title_text").endsWith(QStringLiteral(" 想发给你")));
  click(find("accept_button"));
  auto sent = sender.wait(20s);
  EXPECT_EQ(sent.exit_status, 0) << sent.out << sent.err;
  EXPECT_EQ(service_said("receiver approved incoming transfer"), 1u) << service_output();
  EXPECT_EQ(test_support::read_file(fs::path(out.path()) / "accepted.bin"),
            test_support::read_file(file));
  ASSERT_TRUE(shown([&] { return find("RequestCard") == nullptr; }, 10s));
  EXPECT_NE(find("empty_hint"), nullptr);
  ASSERT_TRUE(shown([&] { return !new_records().empty(); }, 10s)) << service_output();

  state().current_page = "history";
  ASSERT_TRUE(shown([&] { return find("HistoryEntryCard") != nullptr; }, 5s));
  EXPECT_EQ(text_of("group_text").toStdString(), "今天");
  click(find("HistoryExpandButton"));
  ASSERT_TRUE(shown([&] { return find("HistoryFileDetail") != nullptr; }, 5s));
  EXPECT_EQ(text_of("name_text").toStdString(), "accepted.bin");
  // The received file is there, so the row offers to show it.
  EXPECT_NE(find("HistoryRevealButton"), nullptr);
}

TEST_F(ReceivePageFlow, DeclineOnTheCardLeavesNoButtonsAndFailsTheSender) {
  test_support::Child& sender = send(source_file("declined.bin", 40000, 6));
  ASSERT_TRUE(shown([&] { return find("decline_button") != nullptr; }, 20s)) << service_output();
  click(find("decline_button"));
  // The handler republished before it returned: the card now says it is declining.
  EXPECT_EQ(text_of("status_text").toStdString(), "正在拒绝请求…");
  EXPECT_EQ(find("decline_button"), nullptr);
  EXPECT_EQ(find("accept_button"), nullptr);
  auto sent = sender.wait(20s);
  EXPECT_EQ(sent.exit_status, 1) << sent.out << sent.err;
  EXPECT_NE((sent.out + sent.err).find("receiver declined the transfer"), std::string::npos)
      << sent.out << sent.err;
  ASSERT_TRUE(shown([&] { return find("RequestCard") == nullptr; }, 10s)) << service_output();
  EXPECT_FALSE(fs::exists(fs::path(out.path()) / "declined.bin"));
}

TEST_F(ReceivePageFlow, ACodeReceiveStartedAsTheDialogWillIsCancelledOnItsCard) {
  // The receive takes the Settings page's values first: the page shows the test's folder.
  main_window->set_recv_out_dir(QString::fromStdString(out.path()));
  // No sender takes the code: the service holds the claim unanswered, so the receive waits.
  fakes::Scripted hold;
  hold.action = fakes::Scripted::Action::Hang;
  services->rendezvous->script(hold);
  main_window->invoke_start_receive(QStringLiteral("K7M4Q2"));
  std::string key;
  for (const auto& [receive, status] : state().pending_code_receives) key = receive;
  ASSERT_TRUE(key.starts_with("recv:")) << state().notice;
  ASSERT_TRUE(state().processes.contains(key));
  ASSERT_TRUE(shown([&] { return find("cancel_button") != nullptr; }, 5s));
  EXPECT_EQ(text_of("title_text").toStdString(), "使用配对码 K7M4Q2");
  EXPECT_EQ(find("accept_button"), nullptr);
  click(find("cancel_button"));
  EXPECT_FALSE(state().pending_code_receives.contains(key));
  ASSERT_TRUE(shown([&] { return find("RequestCard") == nullptr; }, 5s));
  EXPECT_NE(find("empty_hint"), nullptr);
  ASSERT_TRUE(shown([&] { return !state().processes.contains(key); }, 10s));
}

}  // namespace

namespace {
// The first record of an empty history brings the list and, opened, its content block into being
// as its rows arrive: each shows its rows once.
TEST_F(ReceivePageFlow, AFirstRecordIsListedOnceWithOneThumbnailPerPicture) {
  const fs::path picture = fs::path(out.path()) / "photo.png";
  QImage flat(212, 112, QImage::Format_RGB32);
  flat.fill(Qt::magenta);
  ASSERT_TRUE(flat.save(QString::fromStdString(picture.string())));
  {
    auto& s = state();
    ui::TransferRecord r;
    r.id = "r-image";
    r.time_ms = 1;
    r.direction = ui::TransferDirection::Received;
    r.kind = "image";
    r.title = "photo.png";
    r.success = true;
    r.item_names = {"photo.png"};
    r.items = {{"photo.png", "", "image", picture.string(), ""}};
    s.history.push_back(r);
    s.expanded_history.insert("r-image");
    s.current_page = "history";
  }
  ASSERT_TRUE(shown([&] { return find("HistoryImageStrip") != nullptr; }, 5s));
  EXPECT_EQ(state().models.history_image_previews->count(), 1);
  int thumbs = 0, cards = 0;
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    if (item->objectName() == "HistoryEntryCard" && item->isVisible()) ++cards;
    if (item->objectName() == "HistoryImageThumb" && item->isVisible()) {
      ++thumbs;
    }
    for (auto* c : item->childItems()) walk(c);
  };
  walk(main_window->window()->contentItem());
  EXPECT_EQ(cards, 1);
  EXPECT_EQ(thumbs, 1);
}
}  // namespace
