// The own identity code against a fake identity service with a real receive-service child: a code
// another device holds is replaced and the service comes back with the new one; a code bound to
// another computer clears this device's identity until the user confirms a new one. The secret
// key and the edit token reach no log, status line or window on the way.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickWindow>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/identity.h"
#include "fakes/fake_rendezvous.h"
#include "integration/ui_process/engine_services.h"
#include "support/desktop_fixture.h"
#include "support/files_and_tickets.h"
#include "support/offscreen_qt.h"
#include "support/process.h"
#include "ui/callbacks/handlers.h"
#include "ui/devices/codes.h"
#include "ui/dispatch/poll_events.h"
#include "ui/settings/settings_file.h"
#include "ui/state/state_cell.h"
#include "ui/transfers/receive_starters.h"
#include "ui/windows/windows.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::TempDir;

using Services = ui_process_test::EngineServicesEnvironment;

// GoogleTest takes ownership of the environment and hands back the same pointer, so nothing here
// deletes it. Environments are set up in the order they are registered and torn down in reverse,
// so the services are up before Qt starts and outlive it.
Services* services = static_cast<Services*>(testing::AddGlobalTestEnvironment(new Services));
const auto* const qt =
    testing::AddGlobalTestEnvironment(new test_support::OffscreenQt<>("integration_ui_identity"));

// Fixture with a fresh secret, state and pair of folders for each test, while the rendezvous in
// services is shared by all of them. Tests change state under a borrow, release it, then let
// wait_for drive the desktop until the child process and the rendezvous have caught up.
class OwnIdentity : public test_support::DesktopFixture {
 protected:
  void SetUp() override {
    secret = engine::generate_secret_key_hex();
    // The endpoint id follows from the secret alone, so comparing it with the record held by the
    // rendezvous tells whether this device owns a code.
    endpoint = *engine::identity_endpoint_id_from_secret(secret);

    ui::AppState initial =
        test_support::engine_child_state(data.path(), out.path(), services->rendezvous->url());
    // This value is not of the generated form: it has two groups and letters outside a-f, so the
    // mismatch test can tell it from a new id.
    initial.settings["deviceId"] = "desk-id";
    initial.settings["remoteReceiveSecret"] = secret;
    initial.settings["remoteReceiveToken"] = "";
    // Discovery is given the id and name separately from the settings, so both start out equal
    // here and a later change has to reach both.
    initial.lan_discovery.update_identity("desk-id", "Test desk");
    // A fatal assertion inside a helper only leaves that helper. The macro makes SetUp stop too,
    // so the next line does not run on a desktop that failed to start.
    ASSERT_NO_FATAL_FAILURE(start_desktop(test_support::kMainWindow, std::move(initial)));
    ui::bind_paired_device_callbacks(*main_window, shared);
  }

  void TearDown() override {
    // The check is a switch on the shared rendezvous. It is turned off here because TearDown also
    // runs after a failed ASSERT, so it cannot carry over into the next test.
    services->rendezvous->set_machine_check(false);
    DesktopFixture::TearDown();
  }

  // One tick of the desktop: the dispatcher, then the receive service brought back once its child
  // has gone when a stop was marked for restart, as the UI timer does.
  void tick() {
    {
      // The borrow lasts only for this inner block, so the state is released before Qt delivers
      // events to handlers that may need it.
      auto s = shared->borrow();
      ui::poll_events(*main_window, *s);
      if (s->receive_restart_after_stop && !s->processes.contains("lan-recv")) {
        // Cleared before the start, so one mark gives one restart; a further restart needs the
        // flag to be set again.
        s->receive_restart_after_stop = false;
        ui::start_lan_receive_service(*s, nullptr);
      }
    }
    QCoreApplication::processEvents();
  }

  // Ticks before it looks at the condition, and looks at the deadline last, so the condition is
  // tested at least once even with a zero limit. The caller must hold no borrow, because each tick
  // takes its own.
  bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      tick();
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(10ms);
    }
  }

  // Gives -1 when no receive service is listed, so a caller comparing two pids must also check
  // that the later one is positive.
  int service_pid() {
    auto s = shared->borrow();
    auto it = s->processes.find("lan-recv");
    return it == s->processes.end() ? -1 : it->second.child.pid();
  }

  // Codes in the order the rendezvous lists its requests, one entry for each POST to /identity;
  // repeated registrations of one code stay as separate entries.
  std::vector<std::string> registered_codes() const {
    std::vector<std::string> codes;
    for (const auto& request : services->rendezvous->requests()) {
      if (request.method != "POST" || request.path != "/identity") continue;
      auto body = nlohmann::json::parse(request.body, nullptr, false);
      codes.push_back(body.value("code", ""));
    }
    return codes;
  }

  // No secret in the files of the logs folder, the lifecycle log, the in-app log, the status,
  // notice and toast texts, or any text property of the window.
  void expect_kept_secret(const std::vector<std::string>& secrets) {
    std::vector<std::pair<std::string, std::string>> places;
    // Only files directly inside a folder named logs are read. The settings file keeps the secret
    // and the token on purpose, so taking in the whole data folder would make the check fail.
    for (const auto& entry : fs::recursive_directory_iterator(data.path()))
      if (entry.is_regular_file() && entry.path().parent_path().filename() == "logs")
        places.emplace_back(entry.path().string(), test_support::read_file(entry.path()));
    places.emplace_back("lifecycle log", test_support::read_file(services->lifecycle_log));
    {
      auto s = shared->borrow();
      std::string log;
      for (const auto& line : s->log_lines) log += line + "\n";
      places.emplace_back("in-app log", log);
      places.emplace_back("status", s->status_text.source_text() + "\n" + s->notice.source_text() +
                                        "\n" + s->toast.source_text());
    }
    std::string properties;
    // Goes through the window's own list of property names, so a property added to that list is
    // covered without a change here. A value with no text form becomes an empty string.
    for (const char* name : ui::AppWindow::property_names())
      properties += main_window->window()->property(name).toString().toStdString() + "\n";
    places.emplace_back("window", properties);
    size_t log_files = 0;
    for (const auto& [place, text] : places) {
      // Counts real log files only: the labels "lifecycle log" and "in-app log" do not contain
      // "/logs/".
      if (place.find("/logs/") != std::string::npos) ++log_files;
      for (const auto& secret_text : secrets) {
        // An empty text is found at position 0 of every string, so it would be reported as a leak
        // everywhere; this stops with the real cause instead.
        ASSERT_FALSE(secret_text.empty());
        EXPECT_EQ(text.find(secret_text), std::string::npos) << place;
      }
    }
    // Without this the search would also pass when no log file had been written at all.
    EXPECT_GT(log_files, 0u) << "the receive service's log file was looked at";
  }

  TempDir data, out;
  std::string secret, endpoint;
};

TEST_F(OwnIdentity, ACodeHeldByAnotherDeviceIsReplacedAndTheServiceRestartsWithTheNewOne) {
  const std::string taken = "TAKEN23456";
  fakes::FakeIdentity other;
  other.name = "someone else";
  other.endpoint_id = *engine::identity_endpoint_id_from_secret(engine::generate_secret_key_hex());
  other.token = fakes::FakeRendezvous::new_token();
  // The rendezvous outlives a single test, so any earlier record under this code goes first.
  services->rendezvous->remove_identity(taken);
  services->rendezvous->put_identity(taken, other);
  {
    auto s = shared->borrow();
    s->settings["remoteReceiveCode"] = taken;
    ui::start_lan_receive_service(*s, nullptr);
    ASSERT_TRUE(s->processes.contains("lan-recv")) << s->notice;
  }
  // Read before the first tick, while the child started above is still the one listed.
  const int first_pid = service_pid();
  std::string code;
  // A changed code alone is not enough: the rendezvous must hold it under this device's endpoint
  // and the desktop must have seen the service online. The lambda writes to the outer variable, so
  // the checks below use the code that met all of this.
  ASSERT_TRUE(wait_for([&] {
    code = state().setting("remoteReceiveCode");
    auto held = services->rendezvous->identity(code);
    return code != taken && held && held->endpoint_id == endpoint && state().remote_online;
  })) << state().status_text;

  EXPECT_TRUE(ui::is_valid_identity_code(code)) << code;
  EXPECT_EQ(code.find_first_of("IO01"), std::string::npos) << code;
  EXPECT_NE(service_pid(), first_pid);
  EXPECT_GT(service_pid(), 0);
  const auto registered = registered_codes();
  // Fatal because front and back need a non-empty list. At least two are expected, the refused
  // code and its replacement; more are allowed.
  ASSERT_GE(registered.size(), 2u);
  EXPECT_EQ(registered.front(), taken);
  EXPECT_EQ(registered.back(), code);
  // The other device keeps its code.
  EXPECT_EQ(services->rendezvous->identity(taken)->endpoint_id, other.endpoint_id);

  bool conflict_logged = false;
  for (const auto& line : state().log_lines)
    if (line.starts_with("identity code conflict: ") &&
        (line.find("409 Conflict") != std::string::npos ||
         line.find("already exists") != std::string::npos))
      conflict_logged = true;
  EXPECT_TRUE(conflict_logged);

  // The new code's edit token is kept in the settings file, which only this user may read.
  const std::string token = services->rendezvous->identity(code)->token;
  EXPECT_EQ(state().setting("remoteReceiveToken"), token);
  auto file = ui::settings_file_path(data.path());
  EXPECT_EQ(ui::load_settings(file).settings["remoteReceiveCode"], code);
  EXPECT_EQ(ui::load_settings(file).settings["remoteReceiveToken"], token);
  // Masks out the owner's bits: 0600 leaves nothing and passes, while 0640 leaves the group read
  // bit and fails.
  EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
  expect_kept_secret({secret, token});
}

TEST_F(OwnIdentity, ACodeBoundToAnotherComputerClearsTheIdentityUntilANewOneIsConfirmed) {
  if (!engine::machine_id_hash()) GTEST_SKIP() << "this machine has no machine id";
  const std::string code = "CLONE23456";
  const std::string token = fakes::FakeRendezvous::new_token();
  // Endpoint and token are this device's own, so the machine hash is the only thing that can make
  // the rendezvous treat the record as another computer's.
  fakes::FakeIdentity held;
  held.name = "Test desk";
  held.endpoint_id = endpoint;
  held.token = token;
  held.machine_id_hash = "the hash of another computer";
  held.online = true;
  services->rendezvous->set_machine_check(true);
  services->rendezvous->remove_identity(code);
  services->rendezvous->put_identity(code, held);
  {
    auto s = shared->borrow();
    s->settings["remoteReceiveCode"] = code;
    s->settings["remoteReceiveToken"] = token;
    ui::start_lan_receive_service(*s, nullptr);
    ASSERT_TRUE(s->processes.contains("lan-recv")) << s->notice;
  }
  ASSERT_TRUE(wait_for([&] { return main_window->get_show_mismatch_dialog(); }))
      << state().status_text;
  // Waited for separately, since the child may still be listed when the dialog appears.
  ASSERT_TRUE(wait_for([&] { return !state().processes.contains("lan-recv"); }))
      << "the receive service is stopped";

  const std::string name = engine::default_device_name();
  std::string new_secret;
  {
    auto s = shared->borrow();
    EXPECT_EQ(s->setting("deviceName"), name);
    EXPECT_NE(s->setting("deviceId"), "desk-id");
    EXPECT_TRUE(
        std::regex_match(s->setting("deviceId"), std::regex("[0-9a-f]+-[0-9a-f]+-[0-9a-f]+")))
        << s->setting("deviceId");
    EXPECT_EQ(s->setting("remoteReceiveCode"), "");
    EXPECT_EQ(s->setting("remoteReceiveToken"), "");
    // Copied out of the borrowed state because the confirmation further down must still be using
    // this same secret.
    new_secret = s->setting("remoteReceiveSecret");
    EXPECT_TRUE(std::regex_match(new_secret, std::regex("[0-9a-f]{64}")));
    EXPECT_NE(new_secret, secret);
    // Memory and disk must agree, otherwise the next program start would load the old identity
    // again.
    auto saved = ui::load_settings(ui::settings_file_path(data.path())).settings;
    for (const char* key : {"deviceName", "deviceId", "remoteReceiveCode", "remoteReceiveToken",
                            "remoteReceiveSecret"})
      EXPECT_EQ(saved[key], s->setting(key)) << key;
    auto announced = s->lan_discovery.announcement();
    EXPECT_EQ(announced.device_id, s->setting("deviceId"));
    EXPECT_EQ(announced.device_name, name);
    const std::string cleared = "远程接收身份码已绑定其他电脑，本机身份已清除。";
    EXPECT_NE(std::find(s->log_lines.begin(), s->log_lines.end(), cleared), s->log_lines.end());
    EXPECT_FALSE(s->remote_online);
    // With the flag set, tick would start the service again as soon as the child was gone, before
    // the user had confirmed anything.
    EXPECT_FALSE(s->receive_restart_after_stop);
  }
  EXPECT_EQ(main_window->get_device_name().toStdString(), name);
  EXPECT_EQ(main_window->get_saved_device_name().toStdString(), name);
  EXPECT_TRUE(main_window->get_device_name_valid());
  EXPECT_EQ(main_window->get_remote_receive_code(), "");
  // Nothing restarts the service on its own.
  for (int i = 0; i < 20; ++i) tick();
  EXPECT_FALSE(state().processes.contains("lan-recv"));

  // The user confirms: a new code, registered by the service with the new endpoint. The service
  // starts from the Settings page as the window shows it.
  main_window->set_recv_out_dir(QString::fromStdString(out.path()));
  main_window->set_send_rendezvous(QString::fromStdString(services->rendezvous->url()));
  main_window->set_recv_rendezvous(QString::fromStdString(services->rendezvous->url()));
  main_window->set_connection_mode("direct");
  main_window->set_attempts("4");
  main_window->set_probe_secs("8");
  main_window->set_observe_secs("0");
  main_window->set_device_name(QString::fromStdString(name));
  // The call is made by name and returns false when the window has no such method, so a rename
  // shows up here.
  ASSERT_TRUE(QMetaObject::invokeMethod(main_window->window(), "register_new_remote_identity"));
  // Delivers what the call has queued without running a tick, so the dialog and the new code are
  // checked before the dispatcher runs again.
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(main_window->get_show_mismatch_dialog());
  const std::string new_code = state().setting("remoteReceiveCode");
  ASSERT_TRUE(ui::is_valid_identity_code(new_code)) << new_code;
  // Derived from the secret made when the identity was cleared, so the wait below also proves that
  // confirming did not replace it.
  const std::string new_endpoint = *engine::identity_endpoint_id_from_secret(new_secret);
  ASSERT_TRUE(wait_for([&] {
    auto registered = services->rendezvous->identity(new_code);
    return registered && registered->endpoint_id == new_endpoint && state().remote_online;
  })) << state().status_text
      << " " << state().notice;
  const std::string new_token = services->rendezvous->identity(new_code)->token;
  // The dropped secret and token are searched for as well as the new pair, since clearing an
  // identity is no reason to write it to a log.
  expect_kept_secret({secret, token, new_secret, new_token});
}

}  // namespace
