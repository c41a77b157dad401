/*
 * Prepares the process once for all handler tests and then builds a fresh state and window for
 * each of them. The process part isolates the network, puts a recording opener on the search path,
 * starts a fake rendezvous server and points the environment and the lifecycle log at a temporary
 * directory. Each test then raises window callbacks by name and checks the state, the files and
 * the child processes. The two logs are shared by the tests of one run, so marks taken in SetUp
 * separate the lines of a test from earlier ones.
 */
#include "handlers_fixture.h"

#include <sched.h>
#include <sys/wait.h>

#include <QThread>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "fakes/fake_rendezvous.h"
#include "service/route.h"
#include "support/files_and_tickets.h"
#include "support/offscreen_qt.h"
#include "ui/callbacks/native_dialogs.h"
#include "ui/dispatch/poll_events.h"
#include "ui/logs/lifecycle_log.h"

namespace handlers_test {
namespace {

// Empty until prepare_process fills it, so that the server starts only after the network namespace
// has been changed.
std::unique_ptr<fakes::FakeRendezvous>& rendezvous() {
  static std::unique_ptr<fakes::FakeRendezvous> fake;
  return fake;
}

void prepare_process() {
  // unshare moves only the calling thread, and threads created later inherit its namespace, so
  // this comes before the fake server and other helpers start. Where it is not permitted, isolated
  // stays false and a test can skip itself.
  Process& p = process();
  // Nothing this program sends leaves the machine: only loopback exists in its namespace.
  p.isolated = unshare(CLONE_NEWNET) == 0 && std::system("ip link set lo up") == 0;
  fs::create_directories(p.bin);
  fs::path opener = p.bin / "xdg-open";
  // Every run appends its arguments as one line, joined by spaces. The temporary stream closes at
  // the end of the statement, so the script is complete before anything can run it.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << p.opener_log.string()
                        << "'\n";
  // Without the execute bit the search path would pass over this script and find another opener.
  fs::permissions(opener, fs::perms::owner_all);
  setenv("PATH", (p.bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
  rendezvous() = std::make_unique<fakes::FakeRendezvous>();
  rendezvous()->set_machine_check(false);
  rendezvous()->set_ticket_filter(test_support::loopback_only);
  p.rendezvous_url = rendezvous()->url();
  setenv("KAVRI_RENDEZVOUS_URL", p.rendezvous_url.c_str(), 1);
  setenv("KAVRI_SERVICE_ROUTE_FILE", p.route_file.c_str(), 1);
  setenv("KAVRI_PORT_MAPPING", "off", 1);
  setenv("XDG_DATA_HOME", (fs::path(p.dir.path()) / "data-home").c_str(), 1);
  service::write_shared_state(p.route_file, false, false);
  ui::UI_LIFECYCLE_LOG.set(p.lifecycle_log);
}

// Runs during static initialisation, which registers the environment before the tests start.
// GoogleTest owns the object, so nothing here deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new test_support::OffscreenQt<>("unit_ui_handlers", prepare_process));

}  // namespace

Process& process() {
  static Process instance;
  return instance;
}

std::vector<std::string> lines_of(const fs::path& file) {
  return test_support::read_lines(file);
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  // The condition is tested before the limit, so it runs at least once, and a change during the
  // last pause still counts.
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

void Handlers::SetUp() {
  opener_mark = lines_of(process().opener_log).size();
  lifecycle_mark = lines_of(process().lifecycle_log).size();
  fs::create_directories(out);
  ui::AppState built;
  built.data_dir = dir.path();
  built.events = ui::make_event_queue();
  built.engine_executable = KAVRI_BINARY;
  built.settings["recvOut"] = out.string();
  built.settings["closeAction"] = "exit";
  built.settings["language"] = "zh-CN";
  // A staging capability query goes to a loopback port where nothing listens.
  built.settings["sendRendezvous"] = "http://127.0.0.1:9";
  shared = std::make_shared<ui::StateCell>(std::move(built));
  // The borrow ends with this statement, so the handlers can take their own; the pointer stays
  // valid as long as shared holds the cell. It is set before the assertions below because TearDown
  // runs even when they fail, and uses it.
  state_ptr = &*shared->borrow();
  auto created = ui::AppWindow::create();
  ASSERT_TRUE(created) << created.error().report();
  window = *created;
  window->set_recv_out_dir(QString::fromStdString(out.string()));
  window->set_close_action(QStringLiteral("exit"));
  window->set_connection_mode(QStringLiteral("auto"));
  auto quit = ui::QuitConfirmationWindow::create();
  ASSERT_TRUE(quit) << quit.error().report();
  quit_window = *quit;
  state().quit_window = quit_window->as_weak();
  ui::bind_callbacks(*window, shared);
}

void Handlers::TearDown() {
  // The dialog runner is not part of the fixture, so one set by a test would otherwise stay for
  // the next.
  ui::set_dialog_runner({});
  for (auto& [key, child] : state().processes)
    if (child.child.kill()) child.child.wait();
  state().processes.clear();
}

void Handlers::raise(const char* name) {
  // The callback is looked up at run time by name and argument type, so a misspelt name fails here
  // and not in the compiler.
  ASSERT_TRUE(QMetaObject::invokeMethod(window->window(), name)) << name;
  QCoreApplication::processEvents();
}

void Handlers::raise(const char* name, const QString& text) {
  ASSERT_TRUE(QMetaObject::invokeMethod(window->window(), name, Q_ARG(QString, text))) << name;
  QCoreApplication::processEvents();
}

void Handlers::raise(const char* name, int value) {
  ASSERT_TRUE(QMetaObject::invokeMethod(window->window(), name, Q_ARG(int, value))) << name;
  QCoreApplication::processEvents();
}

QVariant Handlers::query(const char* name, const QString& text) {
  QVariant result;
  // The value comes back from the call itself, so no event processing is needed afterwards.
  EXPECT_TRUE(QMetaObject::invokeMethod(window->window(), name, Q_RETURN_ARG(QVariant, result),
                                        Q_ARG(QVariant, text)))
      << name;
  return result;
}

fs::path Handlers::input_recorder(const std::string& key) {
  // The number is the count of tracked children. A test that clears them gets input-0 again, and
  // the shell's redirection empties that file first.
  fs::path file = fs::path(dir.path()) / ("input-" + std::to_string(state().processes.size()));
  ui::SpawnRequest request;
  request.program = "/bin/sh";
  // exec replaces the shell with cat, so the tracked pid is that of the process that reads the
  // input.
  request.args = {"-c", "exec cat > '" + file.string() + "'"};
  request.pipe_stdin = true;
  request.pipe_output = false;
  auto spawned = ui::spawn_child(request);
  EXPECT_TRUE(spawned) << spawned.error().report();
  if (!spawned) return file;
  ui::ManagedProcess managed;
  managed.child = ui::ChildProcess(spawned->pid);
  managed.stdin = std::move(spawned->stdin_fd);
  state().processes.insert_or_assign(key, std::move(managed));
  return file;
}

bool Handlers::received_line(const fs::path& file, const std::string& line) {
  return wait_until([&] {
    for (const auto& l : lines_of(file))
      if (l == line) return true;
    return false;
  });
}

ui::SettingsMap Handlers::saved_settings() const {
  return ui::load_settings(ui::settings_file_path(dir.path())).settings;
}

std::vector<std::string> Handlers::opened() const {
  auto lines = lines_of(process().opener_log);
  return std::vector<std::string>(lines.begin() + std::min(opener_mark, lines.size()), lines.end());
}

std::vector<std::string> Handlers::new_lifecycle_lines() const {
  auto lines = lines_of(process().lifecycle_log);
  std::vector<std::string> messages;
  for (size_t i = lifecycle_mark; i < lines.size(); ++i) {
    size_t pid = lines[i].find(" [ui-lifecycle] pid=");
    // The marker is 20 characters long, so the search starts at the pid's digits and finds the
    // space after them. A line ending in "pid=42 hello" gives "hello"; a line without the marker
    // is kept whole.
    size_t space = pid == std::string::npos ? pid : lines[i].find(' ', pid + 20);
    messages.push_back(space == std::string::npos ? lines[i] : lines[i].substr(space + 1));
  }
  return messages;
}

void Handlers::on_other_thread(const std::function<void()>& work) {
  std::thread(work).join();
}

void Handlers::poll() {
  auto borrowed = shared->borrow();
  ui::poll_events(*window, *borrowed);
}

}  // namespace handlers_test
