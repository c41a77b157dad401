/*
 * Builds the keys, window, state and fake answers the identity tests run on, and moves events
 * between them. SetUp binds the device handlers to the window and the shared state; raise and ask
 * then enter those handlers by name through the window object. Lookups run on other threads, and
 * their results take effect when dispatch_until polls the events on the test's own thread.
 */
#include "identity_fixture.h"

#include <QQuickWindow>

#include <thread>

#include "core/identity.h"
#include "core/ticket.h"
#include "support/offscreen_qt.h"
#include "ui/callbacks/handlers.h"
#include "ui/dispatch/poll_events.h"

namespace identity_test {
namespace {

// Initialising a namespace-scope constant registers the environment before main runs the tests;
// GoogleTest takes ownership of the object. The final 1 lets setenv replace a value inherited from
// the shell.
const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new test_support::OffscreenQt<>("unit_ui_identity", [] {
      // Every client here names its server; one that did not would find nothing listening rather
      // than reach out of the machine.
      setenv("KAVRI_RENDEZVOUS_URL", fakes::closed_port_url().c_str(), 1);
    }));

}  // namespace

// The results are dereferenced unchecked, relying on a key just generated to yield an id that
// parses back from hex.
Endpoint new_endpoint() {
  Endpoint e;
  e.secret = engine::generate_secret_key_hex();
  e.id = *engine::identity_endpoint_id_from_secret(e.secret);
  e.ticket = engine::encode_ticket(p2p::EndpointAddr{*p2p::EndpointId::from_hex(e.id), {}});
  return e;
}

// The ticket is filled in even when offline; tests that need it missing or foreign change the
// returned value.
fakes::FakeIdentity identity_of(const Endpoint& endpoint, std::string name, bool online) {
  fakes::FakeIdentity identity;
  identity.name = std::move(name);
  identity.endpoint_id = endpoint.id;
  identity.ticket = endpoint.ticket;
  identity.token = fakes::FakeRendezvous::new_token();
  identity.online = online;
  identity.status = online ? "online" : "offline";
  return identity;
}

void IdentityTest::SetUp() {
  auto created = ui::AppWindow::create();
  ASSERT_TRUE(created) << created.error().report();
  window = *created;
  ui::AppState initial;
  initial.data_dir = dir.path();
  initial.events = ui::make_event_queue();
  initial.transfer_logs_enabled->store(true);
  // The lambda reads the member at each call, so advance() also moves the time for handlers bound
  // earlier. It captures the fixture, which must outlive the state's use of the clock.
  initial.clock.steady = [this] { return steady; };
  initial.favorite_status_due = steady;
  initial.settings = {{"language", "zh-CN"}, {"sendRendezvous", service.url()}};
  shared = std::make_shared<ui::StateCell>(std::move(initial));
  ui::bind_device_callbacks(*window, shared);
  ui::bind_paired_device_callbacks(*window, shared);
}

void IdentityTest::TearDown() {
  // Threads still asking the fake see it answer until they end; none outlives its lookup.
  dispatch_until([this] {
    auto s = shared->borrow();
    return !s->favorite_status_running && s->verifying_codes.empty();
  });
  // Borrowed only after the loop above, which borrows the same cell itself.
  auto s = shared->borrow();
  for (auto& [key, process] : s->processes)
    if (process.child.kill()) process.child.wait();
}

void IdentityTest::raise(const char* name) {
  ASSERT_TRUE(QMetaObject::invokeMethod(window->window(), name)) << name;
  QCoreApplication::sendPostedEvents();
}

void IdentityTest::raise(const char* name, const QString& argument) {
  ASSERT_TRUE(QMetaObject::invokeMethod(window->window(), name, Q_ARG(QString, argument))) << name;
  QCoreApplication::sendPostedEvents();
}

QVariant IdentityTest::ask(const char* name, const QString& argument) {
  QVariant result;
  EXPECT_TRUE(QMetaObject::invokeMethod(window->window(), name, Q_RETURN_ARG(QVariant, result),
                                        Q_ARG(QVariant, QVariant(argument))))
      << name;
  return result;
}

// The limit runs on the real clock, not on the test's `steady`, because lookup threads take real
// time. Polling comes before both checks, so even a zero limit dispatches once. The borrow ends
// with its statement, leaving `done` free to borrow.
bool IdentityTest::dispatch_until(const std::function<bool()>& done,
                                  std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    ui::poll_events(*window, *shared->borrow());
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
}

ui::SettingsMap IdentityTest::saved_settings() const {
  return ui::load_settings(ui::settings_file_path(dir.path())).settings;
}

}  // namespace identity_test
