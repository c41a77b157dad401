// What the identity and favourite tests share: an offscreen main window with the device handlers
// bound, a state in a temporary data folder on a clock the test moves, a fake identity service on
// 127.0.0.1, and real endpoint keys and tickets.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "fakes/fake_rendezvous.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "ui/settings/settings_file.h"
#include "ui/state/state_cell.h"
#include "ui/windows/windows.h"

namespace identity_test {

using namespace std::chrono_literals;

struct Endpoint {
  std::string secret;
  std::string id;
  std::string ticket;
};

// A fresh key with its endpoint id and a ticket of that endpoint.
Endpoint new_endpoint();

// An identity as the fake stores it.
fakes::FakeIdentity identity_of(const Endpoint& endpoint, std::string name, bool online);

class IdentityTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The state between handler calls; never held across a raised callback.
  ui::AppState& state() { return *shared->borrow(); }

  // Raises a callback of the markup and lets it be delivered, as the event loop would.
  void raise(const char* name);
  void raise(const char* name, const QString& argument);
  // Calls a value callback of the markup and returns its answer.
  QVariant ask(const char* name, const QString& argument);

  // Drains the event queue through the dispatcher until `done` holds; false after `limit`.
  bool dispatch_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s);

  ui::SettingsMap saved_settings() const;

  void advance(std::chrono::steady_clock::duration by) { steady += by; }

  test_support::TempDir dir;
  fakes::FakeRendezvous service;
  ui::Instant steady = std::chrono::steady_clock::now();
  std::shared_ptr<ui::AppWindow> window;
  ui::SharedState shared;
};

}  // namespace identity_test
