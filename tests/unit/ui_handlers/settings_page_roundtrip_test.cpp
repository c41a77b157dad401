// The Settings page of the real main window, driven by pointer and keys: each change reaches the
// settings file through the real handlers, and a state built afresh from the same folder (what the
// next start publishes) holds it, with the receive service's command line following it.
#include <QQuickItem>
#include <QQuickWindow>
// QtTest's pointer helpers end with qApp->processEvents(); with the widgets module in the build
// qApp is a QApplication cast, and these tests run a QGuiApplication.
#undef QT_WIDGETS_LIB
#include <QTest>

#include <algorithm>

#include "handlers_fixture.h"
#include "ui/callbacks/native_dialogs.h"
#include "ui/events/event_queue.h"
#include "ui/transfers/command_lines.h"

namespace handlers_test {
namespace {

class SettingsPageRoundTrip : public Handlers {
 protected:
  QQuickItem* item(const char* name) {
    auto* found = window->window()->findChild<QQuickItem*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  void click(const char* name) {
    QQuickItem* target = item(name);
    if (!target) return;
    QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window->window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
    QCoreApplication::processEvents();
  }

  void key(Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->window(), code, modifiers);
    QCoreApplication::processEvents();
  }

  void type(const QString& text) {
    for (QChar c : text) QTest::keyClick(window->window(), c.toLatin1());
    QCoreApplication::processEvents();
  }
};

bool has_pair(const ui::Arguments& args, const std::string& flag, const std::string& value) {
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == flag && args[i + 1] == value) return true;
  return false;
}

TEST_F(SettingsPageRoundTrip, EveryChangeByPointerAndKeysIsStoredAndComesBackOnTheNextStart) {
  fs::path chosen = fs::path(dir.path()) / "chosen";
  fs::create_directories(chosen);
  ui::set_dialog_runner([&](QWindow&, const ui::DialogRequest&, ui::DialogChoice done) {
    done({QString::fromStdString(chosen.string())});
  });
  // Tall enough that the whole column is in view, so every control takes the pointer.
  window->window()->resize(1160, 2600);
  window->window()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->window()));
  window->set_device_name(QStringLiteral("RarorUvud"));
  window->set_saved_device_name(QStringLiteral("RarorUvud"));
  state().settings["deviceName"] = "RarorUvud";
  // As the navigation rail's entry does: the glue shows the page.
  raise("select_page", QStringLiteral("settings"));
  ASSERT_NE(item("settings_scroll_view"), nullptr);

  click("lan_discovery_switch");
  click("auto_accept_switch");
  click("notifications_switch");
  click("theme_dark_segment");
  click("accent_chooser");
  key(Qt::Key_Down);
  key(Qt::Key_Escape);
  click("mode_option_direct");
  click("choose_receive_folder_button");
  for (int i = 0; i < 8; ++i) click("title_area");
  click("transfer_logs_switch");
  click("custom_relay_field");
  type(QStringLiteral("https://relay.example.net:8443"));
  click("add_relay_button");
  click("device_name_edit");
  key(Qt::Key_A, Qt::ControlModifier);
  type(QStringLiteral("Desk"));
  key(Qt::Key_Return);

  const std::vector<std::pair<std::string, std::string>> expected = {
      {"allowLanDiscovery", "false"}, {"autoAcceptRequests", "true"},
      {"notifications", "false"},     {"theme", "dark"},
      {"accentTheme", "blue"},        {"connectionMode", "direct"},
      {"recvNoRelay", "true"},        {"sendNoRelay", "true"},
      {"recvOut", chosen.string()},   {"transferLogsEnabled", "true"},
      {"deviceName", "Desk"},
  };
  ui::SettingsMap saved = saved_settings();
  for (const auto& [key, value] : expected) EXPECT_EQ(saved[key], value) << key;
  EXPECT_NE(saved["customRelays"].find("https://relay.example.net:8443"), std::string::npos);
  EXPECT_EQ(window->get_settings_feedback().toStdString(), "设备名称已更新。");
  // Discovery announces the new name, and no longer announces at all.
  EXPECT_EQ(state().lan_discovery.announcement().device_name, "Desk");
  EXPECT_FALSE(state().lan_discovery.enabled->load());

  ui::AppState next = ui::AppState::create(dir.path(), ui::make_event_queue());
  for (const auto& [key, value] : expected) EXPECT_EQ(next.setting(key), value) << key;
  EXPECT_TRUE(next.transfer_logs_enabled->load());
  // The next start neither announces this device nor lets children run without their logs.
  EXPECT_FALSE(next.lan_discovery.enabled->load());
  ui::Arguments service = ui::receive_service_args(next);
  EXPECT_NE(std::find(service.begin(), service.end(), "--no-relay"), service.end());
  EXPECT_TRUE(has_pair(service, "--out", chosen.string()));
}

}  // namespace
}  // namespace handlers_test
