// The Settings page's callbacks: stored settings, receive-service restarts and redirects, the
// close behaviour, the device name, the language, the receive folder dialog and the relay list.
#include <QWindow>

#include "handlers_fixture.h"
#include "ui/callbacks/native_dialogs.h"
#include "ui/localisation/localisation.h"
#include "ui/transfers/command_lines.h"

namespace handlers_test {
namespace {

// Raises the Settings page's callbacks through the shared fixture and compares the state, the
// settings file, the window's properties and the input that reached child processes. A recorder
// started under the key lan-recv takes the place of a running receive service, and keys beginning
// with recv: or send: take the place of other transfers. A wanted restart is read from
// receive_restart_pending, which tests clear before the step they judge. Cases in a loop share one
// fixture, so each pass sets its own starting values, and loops that start a recorder call
// TearDown at the end of the pass.
class SettingsHandlers : public Handlers {};

// Each case changes one field between two raises of the same callback, so the second raise sees
// exactly that difference. Connection mode, relay use and logging need a restart; the theme is
// saved without one.
TEST_F(SettingsHandlers, SettingsChangedRestartsTheServiceOnlyForWhatItWasStartedWith) {
  struct Case {
    const char* name;
    bool service_runs;
    std::function<void(ui::AppWindow&)> change;
    bool restart;
    const char* key;
    const char* saved;
  };
  const std::vector<Case> cases = {
      {"logs switched on while the service runs", true,
       [](ui::AppWindow& w) { w.set_transfer_logs_enabled(true); }, true, "transferLogsEnabled",
       "true"},
      {"logs switched on without a service", false,
       [](ui::AppWindow& w) { w.set_transfer_logs_enabled(true); }, false, "transferLogsEnabled",
       "true"},
      {"auto to direct while the service runs", true,
       [](ui::AppWindow& w) { w.set_connection_mode(QStringLiteral("direct")); }, true,
       "connectionMode", "direct"},
      {"relay for receiving switched off while the service runs", true,
       [](ui::AppWindow& w) { w.set_no_relay_receive(true); }, true, "recvNoRelay", "true"},
      {"only the theme while the service runs", true,
       [](ui::AppWindow& w) { w.set_theme(QStringLiteral("dark")); }, false, "theme", "dark"},
  };
  for (const Case& c : cases) {
    // The page as last saved: what the settings hold now.
    raise("settings_changed");
    // The baseline raise may have asked for a restart itself, so the flag is cleared to leave only
    // the change under test able to set it.
    state().receive_restart_pending = false;
    // The first two cases make the same change and differ only here: with a recorder a restart is
    // wanted, without one the setting is saved and nothing is pending.
    if (c.service_runs) input_recorder("lan-recv");
    c.change(*window);
    raise("settings_changed");
    EXPECT_EQ(state().receive_restart_pending, c.restart) << c.name;
    EXPECT_EQ(saved_settings()[c.key], c.saved) << c.name;
    // The second case needs lan-recv to be absent although the first one started it. GoogleTest
    // calls TearDown again after the body, so it has to stand being run more than once.
    TearDown();
    // Puts the changed fields back. Otherwise the second case would switch on logs that are
    // already on, and seeing no restart would prove nothing.
    window->set_transfer_logs_enabled(false);
    window->set_connection_mode(QStringLiteral("auto"));
    window->set_no_relay_receive(false);
    window->set_theme(QStringLiteral("system"));
    state().transfer_logs_enabled->store(false);
  }
}

// The new folder is passed to running children as an input line. Both kinds of receiver, lan-recv
// and recv:c1, must get it, while the sender send:s1 must not.
TEST_F(SettingsHandlers, ANewReceiveFolderReachesEveryRunningReceiveChild) {
  // Saves the page as it stands, which leaves the folder as the only difference at the second
  // raise.
  raise("settings_changed");
  fs::path service = input_recorder("lan-recv");
  fs::path code_receive = input_recorder("recv:c1");
  fs::path sender = input_recorder("send:s1");
  fs::path folder = fs::path(dir.path()) / "elsewhere";
  window->set_recv_out_dir(QString::fromStdString(folder.string()));
  raise("settings_changed");
  std::string line = ui::set_out_command(folder.string());
  // The command's closing character is cut off because the comparison is with a line as the child
  // received it.
  line.pop_back();
  EXPECT_TRUE(received_line(service, line));
  EXPECT_TRUE(received_line(code_receive, line));
  EXPECT_EQ(saved_settings()["recvOut"], folder.string());
  // Looked at after the receivers' lines, so the sender's silence is not judged before the command
  // has gone out.
  EXPECT_TRUE(lines_of(sender).empty());
}

// The runner keeps the completion callback instead of calling it, which splits the handler in two:
// everything up to opening the dialog happens in raise, and everything after the choice happens in
// pending. The state must not stay borrowed in between, or the timer's poll could not use it.
TEST_F(SettingsHandlers, ChosenReceiveFolderIsStoredAndSentWithTheStateReleasedMeanwhile) {
  window->window()->create();
  fs::path service = input_recorder("lan-recv");
  // The dialog hands back a folder that is there (and this user can write to).
  fs::path folder = fs::path(dir.path()) / "chosen";
  fs::create_directories(folder);
  std::vector<ui::DialogRequest> asked;
  // Starts as true so that the check below passes only if the runner really ran and found the
  // state released.
  bool borrowed_while_open = true;
  ui::DialogChoice pending;
  ui::set_dialog_runner(
      [&](QWindow& parent, const ui::DialogRequest& request, ui::DialogChoice done) {
        EXPECT_EQ(&parent, window->window());
        asked.push_back(request);
        borrowed_while_open = shared->borrowed();
        pending = std::move(done);
      });
  raise("choose_receive_directory");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(borrowed_while_open);
  EXPECT_EQ(asked[0].kind, ui::DialogRequest::Kind::OpenFolder);
  EXPECT_EQ(asked[0].title.toStdString(), "选择接收目录");
  // The dialog starts in the folder in effect, which is still the fixture's out.
  EXPECT_EQ(asked[0].start_folder.toStdString(), out.string());
  // The tick goes on while the dialog is open.
  poll();
  // Answers the dialog. The window, the settings file and the running service are all expected to
  // follow from this one call.
  pending({QString::fromStdString(folder.string())});
  EXPECT_EQ(window->get_recv_out_dir().toStdString(), folder.string());
  EXPECT_EQ(saved_settings()["recvOut"], folder.string());
  std::string line = ui::set_out_command(folder.string());
  line.pop_back();
  EXPECT_TRUE(received_line(service, line));
}

TEST_F(SettingsHandlers, ReceiveFolderWhoseNameIsNotUtf8IsRefusedWithANotice) {
  window->window()->create();
  fs::path service = input_recorder("lan-recv");
  // What the dialog reports for a folder named by the bytes "bad\xff": the byte is lost.
  QString decoded = QString::fromStdString((fs::path(dir.path()) / "bad").string()) +
                    QChar(QChar::ReplacementCharacter);
  // This runner answers before it returns, so the whole choice is finished when raise comes back.
  ui::set_dialog_runner(
      [&](QWindow&, const ui::DialogRequest&, ui::DialogChoice done) { done({decoded}); });
  raise("choose_receive_directory");
  EXPECT_EQ(window->get_recv_out_dir().toStdString(), out.string());
  EXPECT_EQ(state().setting("recvOut"), out.string());
  EXPECT_EQ(state().notice, "所选文件夹的名称不是有效的 UTF-8 文本，请选择其他文件夹。");
  // No settings file may appear at all: a refused folder must not even cause the old values to be
  // written.
  EXPECT_FALSE(fs::exists(ui::settings_file_path(dir.path())));
  EXPECT_TRUE(lines_of(service).empty());
  // A folder that really is named with that character is taken.
  fs::create_directories(decoded.toStdString());
  // Cleared so that the notice of the refusal cannot be mistaken for one from the second attempt.
  state().notice.clear();
  // The runner hands back the same string as before. What changed is that a folder of exactly this
  // name now exists, so the replacement character alone is no ground for refusal.
  raise("choose_receive_directory");
  EXPECT_EQ(window->get_recv_out_dir(), decoded);
  EXPECT_TRUE(state().notice.empty());
}

TEST_F(SettingsHandlers, CancelledReceiveFolderDialogChangesNothing) {
  window->window()->create();
  fs::path service = input_recorder("lan-recv");
  // An empty list of paths stands for a cancelled dialog.
  ui::set_dialog_runner(
      [](QWindow&, const ui::DialogRequest&, ui::DialogChoice done) { done({}); });
  raise("choose_receive_directory");
  EXPECT_EQ(window->get_recv_out_dir().toStdString(), out.string());
  EXPECT_EQ(state().setting("recvOut"), out.string());
  EXPECT_FALSE(fs::exists(ui::settings_file_path(dir.path())));
  EXPECT_TRUE(lines_of(service).empty());
}

// The callback's argument decides, not the window's property: that shows tray in every pass, yet
// "Tray" and "hide" leave exit stored.
TEST_F(SettingsHandlers, CloseActionChangedStoresOnlyTheTwoActions) {
  struct Case {
    const char* given;
    const char* stored;
    bool saved;
  };
  // Matching is exact, including case, so "Tray" is refused where "tray" is taken. Giving the
  // value already stored writes no file either.
  const Case cases[] = {
      {"Tray", "exit", false},
      {"hide", "exit", false},
      {"exit", "exit", false},  // already the setting
      {"tray", "tray", true},
  };
  for (const Case& c : cases) {
    state().settings["closeAction"] = "exit";
    // With the file gone, its existence after the raise tells whether this pass saved anything.
    fs::remove(ui::settings_file_path(dir.path()));
    window->set_close_action(QStringLiteral("tray"));
    raise("close_action_changed", QString::fromUtf8(c.given));
    EXPECT_EQ(state().setting("closeAction"), c.stored) << c.given;
    EXPECT_EQ(fs::exists(ui::settings_file_path(dir.path())), c.saved) << c.given;
    if (c.saved) {
      EXPECT_EQ(saved_settings()["closeAction"], c.stored) << c.given;
    }
  }
}

TEST_F(SettingsHandlers, TrayAfterAnEarlierTrayFailureRetriesTheIconOnceAndFallsBackToExit) {
  // Offscreen there is no tray: the icon cannot be created.
  state().tray_fallback_applied = true;
  // Together with the flag above, this is the situation an earlier fallback leaves: exit is
  // stored, and the user now picks tray again.
  state().settings["closeAction"] = "exit";
  window->set_close_action(QStringLiteral("tray"));
  raise("close_action_changed", QStringLiteral("tray"));
  EXPECT_EQ(window->get_close_action(), QStringLiteral("exit"));
  EXPECT_EQ(saved_settings()["closeAction"], "exit");
  // The flag stays set after the second failure, since the fallback is in force again.
  EXPECT_TRUE(state().tray_fallback_applied);
  EXPECT_EQ(state().toast, "托盘图标不可用，关闭主窗口时将退出程序。");
  auto lines = new_lifecycle_lines();
  // Counts by prefix because the reason for the failure follows the colon. Exactly one line means
  // the icon was tried once, not skipped and not repeated.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) {
                            return l.starts_with(
                                "user re-enabled tray close action but icon creation failed: ");
                          }),
            1);
}

TEST_F(SettingsHandlers, CommitDeviceNameStoresANewTrimmedNameAndRestartsTheServiceWhenIdle) {
  struct Case {
    QString typed;
    bool taken;
  };
  // The name is trimmed before it is stored, so "  Study desk  " becomes "Study desk". Sixty-five
  // characters, blanks alone and a tab inside the name are refused.
  const Case cases[] = {
      {QStringLiteral("  Study desk  "), true},
      {QString(65, QChar(u'a')), false},
      {QStringLiteral("    "), false},
      {QStringLiteral("tab\tname"), false},
  };
  for (const Case& c : cases) {
    // Every pass starts from "Old", so a refused name is recognised by the old one still being
    // there.
    state().settings["deviceName"] = "Old";
    state().receive_restart_pending = false;
    fs::path service = input_recorder("lan-recv");
    raise("commit_device_name", c.typed);
    EXPECT_EQ(state().setting("deviceName"), c.taken ? c.typed.trimmed().toStdString() : "Old")
        << c.typed.toStdString();
    // The running service is not stopped at once: the timer restarts it once it is idle.
    EXPECT_EQ(state().receive_restart_pending, c.taken) << c.typed.toStdString();
    EXPECT_FALSE(state().receive_restart_after_stop) << c.typed.toStdString();
    // No exit code means the child is still running, so the commit has only marked the restart.
    EXPECT_FALSE(state().processes.at("lan-recv").child.try_exit_code().has_value());
    if (c.taken) {
      EXPECT_EQ(saved_settings()["deviceName"], "Study desk");
      EXPECT_EQ(window->get_saved_device_name(), QStringLiteral("Study desk"));
      EXPECT_EQ(window->get_device_name(), QStringLiteral("Study desk"));
      EXPECT_TRUE(window->get_device_name_valid());
      EXPECT_EQ(window->get_settings_feedback().toStdString(), "设备名称已更新。");
    }
    TearDown();
  }
}

TEST_F(SettingsHandlers, CommitDeviceNameOfTheNameInEffectStoresAndRestartsNothing) {
  // Both forms equal "Desk" after trimming; the outer tab is cut off and does not count as a
  // control character within the name.
  const QString typed[] = {QStringLiteral("Desk"), QStringLiteral("  Desk\t")};
  for (const QString& name : typed) {
    state().settings["deviceName"] = "Desk";
    state().receive_restart_pending = false;
    fs::path service = input_recorder("lan-recv");
    window->set_saved_device_name(QStringLiteral("Desk"));
    window->set_device_name(name);
    // A marker: if it survives, the callback gave no feedback, neither a success nor a refusal.
    window->set_settings_feedback(QStringLiteral("before"));
    raise("commit_device_name", name);
    EXPECT_FALSE(state().receive_restart_pending) << name.toStdString();
    EXPECT_FALSE(fs::exists(ui::settings_file_path(dir.path()))) << name.toStdString();
    EXPECT_EQ(window->get_settings_feedback(), QStringLiteral("before"));
    // The field shows the name in effect again, so its confirm button turns off.
    EXPECT_EQ(window->get_device_name(), QStringLiteral("Desk"));
    EXPECT_FALSE(state().processes.at("lan-recv").child.try_exit_code().has_value());
    TearDown();
  }
}

// Even with receive_service_stopped set, committing a name starts the service. There is no running
// child to wait for, so no restart after a stop may be noted. The notice is printed on failure, as
// it may tell why the start failed.
TEST_F(SettingsHandlers, CommitDeviceNameWithoutServiceStartsIt) {
  state().receive_service_stopped = true;
  raise("commit_device_name", QStringLiteral("Laptop"));
  EXPECT_TRUE(state().processes.contains("lan-recv")) << state().notice;
  EXPECT_FALSE(state().receive_restart_after_stop);
}

TEST_F(SettingsHandlers, ValidateDeviceNameIsAnsweredAtOnce) {
  struct Case {
    QString text;
    bool valid;
  };
  // The limit lies between 64 and 65 characters. U+0085 is a control character outside ASCII, so a
  // check of the ASCII range alone would let it through.
  const Case cases[] = {
      {QStringLiteral(" Desk "), true},    {QString(64, QChar(u'x')), true},
      {QString(65, QChar(u'x')), false},   {QStringLiteral("  "), false},
      {QStringLiteral("a\u0085b"), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(query("validate_device_name", c.text).toBool(), c.valid) << c.text.toStdString();
}

// Two values are kept apart: the preference stays "system" in the file and the window, while the
// language shown is the one it resolves to.
TEST_F(SettingsHandlers, ChangeLanguageStoresThePreferenceAndShowsTheConcreteLanguage) {
  struct Case {
    const char* key;
    std::string preference, language;
  };
  const Case cases[] = {
      {"system", "system", ui::normalized_language("system")},
      {"fr", "fr", "fr"},
      {"zh-CN", "zh-CN", "zh-CN"},
  };
  for (const Case& c : cases) {
    raise("change_language", QString::fromUtf8(c.key));
    EXPECT_EQ(saved_settings()["language"], c.preference) << c.key;
    EXPECT_EQ(window->get_language_preference().toStdString(), c.preference) << c.key;
    EXPECT_EQ(window->get_language().toStdString(), c.language) << c.key;
    // The feedback line must already be in the new language, so it is looked up with the concrete
    // language and not with the preference.
    EXPECT_EQ(window->get_settings_feedback().toStdString(),
              ui::ui_text(c.language, "设备名称用于让其他设备识别这台设备。"))
        << c.key;
  }
}

TEST_F(SettingsHandlers, RelayListIsEditedThroughTheSettingsPage) {
  raise("add_custom_relay", QStringLiteral("  https://relay.example.net:8443  "));
  EXPECT_NE(state().setting("customRelays").find("relay.example.net"), std::string::npos);
  EXPECT_EQ(window->get_settings_feedback().toStdString(), "中继服务器已添加。");
  EXPECT_EQ(saved_settings()["customRelays"], state().setting("customRelays"));
  // The list has one entry, at index 0, so index 5 is out of range and must leave it alone.
  raise("remove_custom_relay", 5);
  EXPECT_NE(state().setting("customRelays").find("relay.example.net"), std::string::npos);
  raise("remove_custom_relay", 0);
  EXPECT_EQ(state().setting("customRelays").find("relay.example.net"), std::string::npos);
  EXPECT_EQ(window->get_settings_feedback().toStdString(), "中继服务器已删除。");
}

TEST_F(SettingsHandlers, RelayListEditsRestartTheServiceOnlyInAutomaticMode) {
  struct Case {
    const char* mode;
    bool restart;
  };
  const Case cases[] = {{"auto", true}, {"direct", false}, {"lan", false}};
  for (const Case& c : cases) {
    state().settings["connectionMode"] = c.mode;
    fs::path service = input_recorder("lan-recv");
    state().receive_restart_pending = false;
    raise("add_custom_relay", QStringLiteral("https://relay.example.net:8443"));
    EXPECT_EQ(state().receive_restart_pending, c.restart) << c.mode << " add";
    // Cleared before each step, so the add, the refused second add and the removal are judged
    // separately.
    state().receive_restart_pending = false;
    // The same address again is a duplicate. It is refused, and a list that did not change gives
    // no reason to restart, even in automatic mode.
    raise("add_custom_relay", QStringLiteral("https://relay.example.net:8443"));
    EXPECT_FALSE(state().receive_restart_pending) << c.mode << " refused add";
    // Besides being checked, this empties the list for the next mode; an entry left over would
    // turn that mode's first add into a duplicate.
    raise("remove_custom_relay", 0);
    EXPECT_EQ(state().receive_restart_pending, c.restart) << c.mode << " remove";
    TearDown();
  }
}

TEST_F(SettingsHandlers, OpenReceiveDirectoryOpensTheShownFolder) {
  // A blank folder opens nothing: the opener's first run is the folder of the second call.
  window->set_recv_out_dir(QString());
  raise("open_receive_directory");
  window->set_recv_out_dir(QString::fromStdString(out.string()));
  raise("open_receive_directory");
  ASSERT_TRUE(wait_until([&] { return !opened().empty(); }));
  EXPECT_EQ(opened().front(), out.string());
}

}  // namespace
}  // namespace handlers_test
