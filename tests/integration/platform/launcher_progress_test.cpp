// Transfer progress reaches the launcher entry as the launcher's D-Bus update signal, once per
// change.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QRegularExpression>

#include "desktop_session.h"
#include "ui/tray/dock_progress.h"

namespace {

using desktop_test::Child;
using desktop_test::DesktopSession;
using desktop_test::wait_until;

// A row in the transferring state with a total size and the fraction done; the other fields keep
// their defaults.
ui::TransferRow transferring(float total, float fraction) {
  ui::TransferRow row;
  row.state_icon = QStringLiteral("transferring");
  row.progress_total = total;
  row.fraction_done = fraction;
  return row;
}

struct Update {
  QString uri;
  double progress;
  bool visible;
  bool operator==(const Update&) const = default;
};

// Lets the test framework print readable values when the lists differ.
std::ostream& operator<<(std::ostream& out, const Update& u) {
  return out << u.uri.toStdString() << " progress=" << u.progress << " visible=" << u.visible;
}

// The launcher updates in what the bus monitor printed, up to the marker signal.
std::vector<Update> parse_updates(const QString& monitored, bool& saw_marker) {
  std::vector<Update> updates;
  saw_marker = false;
  // The lookahead splits before a message's opening word without consuming it, so each block holds
  // one whole message with its header.
  const auto blocks = monitored.split(QRegularExpression("\n(?=signal |method |error |method )"));
  // The uri is the string directly before the property array, which tells it apart from the
  // property names inside the array.
  const QRegularExpression uri("string \"([^\"]*)\"\\s*array");
  const QRegularExpression progress("string \"progress\"\\s*variant\\s*double ([0-9.e+-]+)");
  const QRegularExpression visible("string \"progress-visible\"\\s*variant\\s*boolean (\\w+)");
  for (const auto& block : blocks) {
    if (block.contains("member=Marker")) {
      saw_marker = true;
      // Whatever follows the marker is ignored, so the result covers exactly the signals printed
      // before it.
      break;
    }
    if (!block.contains("interface=com.canonical.Unity.LauncherEntry; member=Update")) continue;
    // A property that isn't found yields an empty capture, which reads as 0 and false instead of
    // raising an error.
    Update update{uri.match(block).captured(1), progress.match(block).captured(1).toDouble(),
                  visible.match(block).captured(1) == "true"};
    updates.push_back(update);
  }
  return updates;
}

TEST(LauncherProgress, ShowsChangesOnlyAndHidesOnceWhenIdle) {
  auto& session = DesktopSession::get();
  // The match rules limit the monitor to the launcher's interface and the marker's, so other bus
  // traffic stays out of the text.
  Child monitor("dbus-monitor", {"--address", session.bus_address(),
                                 "type='signal',interface='com.canonical.Unity.LauncherEntry'",
                                 "type='signal',interface='org.kavri.Test'"});
  QString monitored;
  // The monitor is listening once it has printed the bus's greeting.
  ASSERT_TRUE(wait_until([&] {
    monitor.process().waitForReadyRead(20);
    monitored += QString::fromUtf8(monitor.process().readAllStandardOutput());
    return monitored.contains("member=NameAcquired") || monitored.contains("member=NameLost");
  }));
  // Drops the greeting, leaving just the signals sent from here on to be parsed.
  monitored.clear();

  platform::LauncherProgress launcher;
  // These hold the last state shown and are passed to each tick; comparing with them is how an
  // unchanged tick stays silent.
  std::uint16_t kind = 0, value = 0;
  // Progress is weighted by size and counted in thousandths. For the fourth tick, 100 × 0.25 + 300
  // × 0.5 = 175 of 400, which is 437.5 thousandths, rounds to 438 and is sent as 0.438.
  const std::vector<std::vector<ui::TransferRow>> ticks = {
      {},                                                   // idle from the start: nothing
      {transferring(100, 0.25f)},                           // 250
      {transferring(100, 0.25f)},                           // same: nothing
      {transferring(100, 0.25f), transferring(300, 0.5f)},  // 437.5 -> 438
      {transferring(0, 0.5f)},                              // indeterminate: visible, empty
      {transferring(0, 0.9f), transferring(0, 0.1f)},       // still indeterminate: nothing
      {transferring(50, 1.0f)},                             // 1000
      {},                                                   // idle: hidden
      {},                                                   // and only once
  };
  for (const auto& rows : ticks) {
    ui::update_taskbar_progress(rows, std::uint8_t{3}, kind, value, launcher);
  }
  EXPECT_EQ(kind, 0);
  // Sent after the ticks, the marker ends the wait without a fixed sleep: a missing update then
  // appears as a difference in the list, not as a timeout.
  auto marker = QDBusMessage::createSignal("/org/kavri/Test", "org.kavri.Test", "Marker");
  ASSERT_TRUE(QDBusConnection::sessionBus().send(marker));

  bool saw_marker = false;
  ASSERT_TRUE(wait_until([&] {
    monitor.process().waitForReadyRead(20);
    monitored += QString::fromUtf8(monitor.process().readAllStandardOutput());
    // The whole text is parsed again on each look, because one message may arrive split over
    // several reads.
    parse_updates(monitored, saw_marker);
    return saw_marker;
  })) << monitored.toStdString();
  const QString uri = "application://kavri-zori.desktop";
  // Nine ticks give five signals, from the second, fourth, fifth, seventh and eighth; the others
  // repeat the state before them.
  const std::vector<Update> expected = {
      {uri, 0.25, true}, {uri, 0.438, true}, {uri, 0.0, true}, {uri, 1.0, true}, {uri, 0.0, false},
  };
  EXPECT_EQ(parse_updates(monitored, saw_marker), expected) << monitored.toStdString();
}

}  // namespace
