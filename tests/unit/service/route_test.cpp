// Failover between two fakes injected as primary and backup, the monitor's return to the primary,
// and the shared route-state file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "util/runtime.h"

#include "fakes/fake_rendezvous.h"
#include "service/client.h"
#include "support/threads.h"
#include "service/route.h"
#include "support.h"

namespace {

using namespace service_test;

struct Lines {
  std::mutex mutex;
  std::vector<std::string> lines;
  std::function<void(std::string_view)> sink() {
    return [this](std::string_view l) {
      std::lock_guard lock(mutex);
      lines.emplace_back(l);
    };
  }
  std::vector<std::string> get() {
    std::lock_guard lock(mutex);
    return lines;
  }
};

std::filesystem::path temp_route_file() {
  auto dir = std::filesystem::temp_directory_path() /
             ("kavri-route-" + std::to_string(::getpid()) + "-" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  return dir / "nested" / "service-route.txt";
}

std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Setup {
  std::shared_ptr<service::RouteManager> manager;
  service::ServiceClient client;
};

Setup managed(const std::string& primary, const std::string& backup, Lines& lines,
              std::optional<std::filesystem::path> file = std::nullopt,
              std::chrono::milliseconds probe_interval = std::chrono::hours(1),
              std::chrono::milliseconds probe_timeout = 300ms) {
  service::RouteManagerConfig config;
  config.primary_base = primary;
  config.backup_base = backup;
  config.route_file = std::move(file);
  config.probe_interval = probe_interval;
  config.http.connect_timeout = probe_timeout;
  config.http.request_timeout = probe_timeout;
  config.log = lines.sink();
  auto manager = *service::RouteManager::create(std::move(config));
  service::ServiceClientOptions options = fast_options();
  options.http.request_timeout = 300ms;
  auto client = *service::ServiceClient::with_route(service::ManagedRoute{manager}, options);
  return {manager, client};
}

asio::awaitable<util::Result<service::HttpResponse>> get_room(
    const service::ServiceClient& client) {
  co_return co_await client.send("GET /room", [](const std::string& base) {
    service::HttpRequest r;
    r.url = base + "/room/ABC123";
    return r;
  });
}

size_t probes(const fakes::FakeRendezvous& fake) {
  size_t n = 0;
  for (const auto& r : fake.requests()) n += r.path == "/announcements";
  return n;
}

TEST(RouteFile, ReadLeniently) {
  auto path = temp_route_file();
  struct Case {
    std::string content;
    std::optional<std::pair<bool, bool>> state;
  } cases[] = {
      {"primary\n", std::pair{false, false}},
      {"backup\n", std::pair{true, false}},
      {"backup\r\n", std::pair{true, false}},
      {"  backup \n", std::pair{true, false}},
      {"Backup\n", std::nullopt},
      {"backup now\n", std::nullopt},
      {"primary\n\nunavailable\n", std::pair{false, true}},
      {"backup\n unavailable \n", std::pair{true, true}},
      {"", std::nullopt},
      {"backup\n\xff\n", std::nullopt},
  };
  std::filesystem::create_directories(path.parent_path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
    auto s = service::read_shared_state(path);
    ASSERT_EQ(bool(s), bool(c.state));
    if (s) {
      EXPECT_EQ(s->using_backup, c.state->first);
      EXPECT_EQ(s->unavailable, c.state->second);
    }
  }
  std::filesystem::remove(path);
  EXPECT_FALSE(service::read_shared_state(path));
  service::write_shared_state(path, true, true);
  EXPECT_EQ(read_all(path), "backup\nunavailable\n");
  service::write_shared_state(path, false, false);
  EXPECT_EQ(read_all(path), "primary\n");
  int files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(path.parent_path())) ++files;
  EXPECT_EQ(files, 1) << "no temporary file is left behind";
  std::filesystem::remove_all(path.parent_path().parent_path());
}

TEST(Failover, ThreeSilentPrimaryRequestsSwitchToTheBackup) {
  fakes::SilentServer primary;
  fakes::FakeRendezvous backup;
  Lines lines;
  auto file = temp_route_file();
  auto [manager, client] = managed(primary.url(), backup.url(), lines, file);
  manager->set_probe_owner(true);

  ASSERT_FALSE(run(get_room(client)));
  ASSERT_FALSE(run(get_room(client)));
  EXPECT_EQ(backup.request_count(), 0u) << "two failed requests do not probe the backup";
  auto third = run(get_room(client));
  ASSERT_TRUE(third) << third.error().chain();
  EXPECT_EQ(third->status, 404);

  auto log = backup.requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].path, "/announcements");
  EXPECT_EQ(log[1].path, "/room/ABC123");
  EXPECT_EQ(read_all(file), "backup\n");
  EXPECT_EQ(lines.get(),
            (std::vector<std::string>{"service route switched to backup address: " + backup.url() +
                                      "; primary request had no HTTP response (timeout)"}));
  auto snap = manager->snapshot();
  EXPECT_TRUE(snap.using_backup);
  EXPECT_EQ(snap.base, backup.url());
  EXPECT_EQ(snap.epoch, 1u);
  EXPECT_TRUE(manager->state().monitor_running);
  manager->shutdown();
  std::filesystem::remove_all(file.parent_path().parent_path());
}

TEST(Failover, SilentBackupMakesTheServersUnavailable) {
  fakes::SilentServer primary;
  fakes::SilentServer backup;
  Lines lines;
  auto file = temp_route_file();
  auto [manager, client] = managed(primary.url(), backup.url(), lines, file);
  manager->set_probe_owner(true);
  for (int i = 0; i < 5; ++i) ASSERT_FALSE(run(get_room(client)));
  auto state = manager->state();
  EXPECT_FALSE(state.using_backup);
  EXPECT_TRUE(state.unavailable);
  EXPECT_TRUE(state.monitor_running);
  EXPECT_EQ(read_all(file), "primary\nunavailable\n");
  EXPECT_EQ(lines.get(), (std::vector<std::string>{
                             "service servers unavailable: primary and backup endpoints failed"}));
  manager->shutdown();
  std::filesystem::remove_all(file.parent_path().parent_path());
}

TEST(Failover, APrimaryAnswerResetsTheCount) {
  fakes::FakeRendezvous primary_fake;
  fakes::FakeRendezvous backup;
  Lines lines;
  // The primary is silent (a closed port) but for one request in the middle.
  std::string closed = fakes::closed_port_url();
  auto [manager, client] = managed(closed, backup.url(), lines);
  ASSERT_FALSE(run(get_room(client)));
  ASSERT_FALSE(run(get_room(client)));
  manager->route_succeeded(manager->snapshot().epoch, false);
  ASSERT_FALSE(run(get_room(client)));
  ASSERT_FALSE(run(get_room(client)));
  EXPECT_EQ(probes(backup), 0u);
  EXPECT_EQ(manager->state().primary_failures, 2);
  manager->shutdown();
}

TEST(Failover, LateReportsOfAnOldEpochChangeNothing) {
  fakes::FakeRendezvous primary;
  fakes::FakeRendezvous backup;
  Lines lines;
  auto [manager, client] = managed(primary.url(), backup.url(), lines);
  ASSERT_TRUE(manager->switch_to_backup(0, std::nullopt));
  EXPECT_FALSE(manager->switch_to_backup(0, std::nullopt));
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(run(manager->primary_failed(0, "timeout")));
  manager->record_backup_failure(0, true);
  manager->route_succeeded(0, false);
  EXPECT_FALSE(manager->note_primary_probe_success(0));
  auto state = manager->state();
  EXPECT_TRUE(state.using_backup);
  EXPECT_EQ(state.epoch, 1u);
  EXPECT_EQ(state.primary_failures, 0);
  EXPECT_EQ(state.backup_failures, 0);
  EXPECT_EQ(probes(backup), 0u);
  manager->shutdown();
}

TEST(Monitor, TwoGoodPrimaryProbesSwitchBack) {
  fakes::FakeRendezvous primary;
  fakes::FakeRendezvous backup;
  Lines lines;
  auto file = temp_route_file();
  auto [manager, client] = managed(primary.url(), backup.url(), lines, file, 100ms);
  manager->set_probe_owner(true);
  ASSERT_TRUE(manager->switch_to_backup(0, std::nullopt));
  EXPECT_EQ(read_all(file), "backup\n");
  const std::string switched_back =
      "service route switched back to primary address: " + primary.url();
  // The state flips first; the route file and the line follow it on the monitor's thread.
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (lines.get().back() != switched_back && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_FALSE(manager->state().using_backup);
  EXPECT_FALSE(manager->state().monitor_running);
  EXPECT_EQ(probes(primary), 2u);
  EXPECT_EQ(read_all(file), "primary\n");
  EXPECT_EQ(lines.get().back(), switched_back);
  auto r = run(get_room(client));
  ASSERT_TRUE(r);
  EXPECT_EQ(primary.requests().back().path, "/room/ABC123");
  manager->shutdown();
  std::filesystem::remove_all(file.parent_path().parent_path());
}

TEST(Monitor, AFailedPrimaryProbeResetsTheCount) {
  fakes::FakeRendezvous primary;
  fakes::FakeRendezvous backup;
  Lines lines;
  // The hang must time out while the answered probes never do, even on a loaded machine.
  auto [manager, client] = managed(primary.url(), backup.url(), lines, std::nullopt, 100ms, 1500ms);
  // Answer, fail (a truncated head counts as an answer, so a hang that times out), answer, answer.
  primary.script({fakes::Scripted::Action::Reply, "GET", "/announcements", 200, {}, "{}", 1});
  primary.script({fakes::Scripted::Action::Hang, "GET", "/announcements", 0, {}, "", 1});
  ASSERT_TRUE(manager->switch_to_backup(0, std::nullopt));
  auto deadline = std::chrono::steady_clock::now() + 15s;
  while (manager->state().using_backup && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_FALSE(manager->state().using_backup);
  std::string seen;
  for (const auto* fake : {&primary, &backup}) {
    for (const auto& r : fake->requests())
      seen += (fake == &primary ? "primary " : "backup ") + r.path + "\n";
  }
  EXPECT_EQ(probes(primary), 4u) << seen;
  EXPECT_EQ(probes(backup), 1u) << "a failed primary probe is followed by a backup probe\n" << seen;
  manager->shutdown();
}

TEST(Monitor, ShutdownDuringAProbeEndsAtOnceAndLetsTheManagerGo) {
  fakes::FakeRendezvous primary;
  fakes::FakeRendezvous backup;
  Lines lines;
  std::weak_ptr<service::RouteManager> weak;
  size_t threads_before = 0;
  {
    auto [manager, client] = managed(primary.url(), backup.url(), lines, std::nullopt, 50ms, 60s);
    weak = manager;
    // Both fakes have answered once, so every thread they serve with is running already.
    ASSERT_TRUE(run(manager->probe(primary.url())));
    ASSERT_TRUE(run(manager->probe(backup.url())));
    primary.script({fakes::Scripted::Action::Hang, "GET", "/announcements", 0, {}, "", 1});
    threads_before = test_support::threads_by_id().size();
    ASSERT_TRUE(manager->switch_to_backup(0, std::nullopt));
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (probes(primary) == 1 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(probes(primary), 2u) << "the monitor's probe of the primary hangs";
    auto began = std::chrono::steady_clock::now();
    manager->shutdown();
    // The hung probe would hold the monitor for a minute.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 20s);
    auto state = manager->state();
    EXPECT_FALSE(state.monitor_running);
    EXPECT_TRUE(state.using_backup) << "a cancelled probe is not a failed one";
    EXPECT_EQ(state.primary_probe_successes, 0);
    EXPECT_EQ(probes(backup), 1u) << "no backup probe follows a cancelled primary probe";
    manager->snapshot();
    EXPECT_FALSE(manager->state().monitor_running) << "a stopped manager starts no monitor";
  }
  EXPECT_TRUE(weak.expired()) << "the monitor keeps no reference once it has ended";
  // Threads of earlier tests may still be ending, never starting.
  EXPECT_LE(test_support::threads_by_id().size(), threads_before) << "the monitor runs on the runtime's threads";
}

TEST(SharedRoute, TwoManagersFollowOneFile) {
  fakes::FakeRendezvous primary;
  fakes::FakeRendezvous backup;
  Lines child_lines, desktop_lines;
  auto file = temp_route_file();
  service::write_shared_state(file, false, false);
  auto child = managed(primary.url(), backup.url(), child_lines, file);
  auto desktop = managed(primary.url(), backup.url(), desktop_lines, file, 100ms);
  desktop.manager->set_probe_owner(true);

  // The child (no probe owner) switches: it writes the file and starts no monitor.
  ASSERT_TRUE(child.manager->switch_to_backup(child.manager->snapshot().epoch, "timeout"));
  EXPECT_FALSE(child.manager->state().monitor_running);
  EXPECT_EQ(read_all(file), "backup\n");
  // The desktop adopts it at its next snapshot and runs the monitor, whose return to the primary
  // the child then adopts.
  auto snap = desktop.manager->snapshot();
  EXPECT_TRUE(snap.using_backup);
  EXPECT_EQ(desktop_lines.get().at(0), "service route switched to backup address: " + backup.url());
  // The desktop's state flips before its monitor thread writes the file.
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (desktop_lines.get().back() !=
             "service route switched back to primary address: " + primary.url() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(read_all(file), "primary\n");
  EXPECT_FALSE(child.manager->snapshot().using_backup);
  EXPECT_EQ(child_lines.get().back(),
            "service route switched back to primary address: " + primary.url());
  desktop.manager->shutdown();
  child.manager->shutdown();

  // A manager created while the file says "backup" starts there and prints the line once.
  service::write_shared_state(file, true, false);
  Lines late_lines;
  auto late = managed(primary.url(), backup.url(), late_lines, file);
  EXPECT_TRUE(late.manager->snapshot().using_backup);
  EXPECT_EQ(late.manager->snapshot().epoch, 0u);
  EXPECT_EQ(
      late_lines.get(),
      (std::vector<std::string>{"service route switched to backup address: " + backup.url()}));
  late.manager->shutdown();
  std::filesystem::remove_all(file.parent_path().parent_path());
}

}  // namespace
