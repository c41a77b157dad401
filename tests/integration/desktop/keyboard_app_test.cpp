// The running desktop driven by the keyboard alone, as a user without a pointer does, and read as a
// screen reader reads it: a whole send from the Send page to a nearby desktop, a whole receive
// answered in the incoming-request window, and every page's controls, each reached by Tab with
// its role and name. The pointer never moves; the desktop, its children and the peers share one
// network namespace of the test's own.
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "accessible_tree.h"
#include "desktop_lab.h"
#include "lan_desktop_test.h"
#include "lan_peers.h"
#include "support/files_and_tickets.h"
#include "support/headless_desktop.h"
#include "support/netns.h"
#include "support/process.h"

namespace {

using namespace desktop_lab;
namespace fs = std::filesystem;

// The roles a control the keyboard reaches may have.
const std::set<uint32_t> kControlRoles = {kRolePushButton, kRoleCheckBox, kRoleRadioButton,
                                          kRolePageTab,    kRoleText,     kRoleComboBox};

// Where the pictures the report describes are kept, besides the build folder.
std::string shots_dir() {
  const char* dir = std::getenv("KAVRI_SCREENSHOT_DIR");
  return dir && *dir ? dir : KAVRI_TEST_BINARY_DIR;
}

class KeyboardApp : public LanDesktopTest {
 protected:
  void SetUp() override {
    const bool ready = prepare("kzkey");
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    ASSERT_TRUE(ready);
  }

  // The window manager's part: the window with this title gets the keyboard, as a newly shown
  // window does. The X server of the tests runs no window manager.
  void give_keyboard(const std::string& title) {
    const auto window = find_window(lab.display(), title);
    ASSERT_TRUE(window) << title;
    EXPECT_EQ(here("xdotool windowfocus --sync " + std::to_string(*window)), "");
  }

  void press(const std::string& keys) { EXPECT_EQ(here("xdotool key --delay 80 " + keys), ""); }

  // The control that holds the keyboard focus, once it is another than `before` (a bus path).
  std::optional<AccessibleNode> focused(const std::string& before = {},
                                        std::chrono::milliseconds limit = 3s) {
    std::optional<AccessibleNode> found;
    wait_until(
        [&] {
          found.reset();
          for (const auto& node : screen_reader->showing())
            if (node.focused && kControlRoles.contains(node.role)) found = node;
          return found && found->path != before;
        },
        limit);
    return found;
  }

  // Presses `key` until the focused control has this name (and role, unless 0); every control
  // passed on the way is kept in `visited`.
  std::optional<AccessibleNode> key_to(const std::string& name, uint32_t role = 0,
                                       const std::string& key = "Tab", int limit = 60) {
    std::string before = current ? current->path : "";
    for (int i = 0; i < limit; ++i) {
      press(key);
      current = focused(before);
      if (!current) return std::nullopt;
      visited.push_back(*current);
      if (current->name == name && (role == 0 || current->role == role)) return current;
      before = current->path;
    }
    return std::nullopt;
  }

  std::string visited_names() {
    std::string out = "keyboard at: " + here("xdotool getwindowfocus getwindowname") + "\n";
    for (const auto& node : visited) out += std::to_string(node.role) + " '" + node.name + "'\n";
    return out;
  }

  void keep_picture(const std::string& name) {
    settle(std::chrono::milliseconds(300));
    picture(name);
    const fs::path taken = std::string(KAVRI_TEST_BINARY_DIR "/") + name + ".png";
    const fs::path kept = fs::path(shots_dir()) / (name + ".png");
    if (fs::weakly_canonical(taken.parent_path()) == fs::weakly_canonical(kept.parent_path()))
      return;
    fs::create_directories(kept.parent_path());
    fs::copy_file(taken, kept, fs::copy_options::overwrite_existing);
  }

  std::optional<AccessibleNode> current;
  std::vector<AccessibleNode> visited;
  test_support::TempDir source;
};

// Nearby tab, the receiver's card, Add folder with the folder typed into its dialog, Send: all by
// Tab, Space and Return. Each file dialog, cancelled or answered, gives the keyboard back to the
// button that opened it, and the folder arrives.
TEST_F(KeyboardApp, AWholeSendByKeysAlone) {
  const fs::path folder = fs::path(source.path()) / "letters";
  test_support::write_file(folder / "a.txt", test_support::random_bytes(20'000, 1));
  test_support::write_file(folder / "inner" / "b.txt", test_support::random_bytes(30'000, 2));
  test_support::HeadlessDesktop receiver(ns,
                                         {{"deviceName", "Receiver Q"},
                                          {"connectionMode", "direct"},
                                          {"allowLanDiscovery", "true"},
                                          {"autoAcceptRequests", "true"},
                                          {"language", "en"}},
                                         std::chrono::seconds(120));
  start("en", "Desk K", {{"theme", "light"}});
  ASSERT_TRUE(screen_reader->wait_for("Nearby (1)", kRoleRadioButton, 30s)) << logs_text();
  ASSERT_NO_FATAL_FAILURE(give_keyboard("RarorUvud"));

  ASSERT_TRUE(key_to("Nearby (1)", kRoleRadioButton)) << visited_names() << logs_text();
  press("Return");
  ASSERT_TRUE(key_to("Receiver Q", kRoleRadioButton)) << visited_names();
  EXPECT_FALSE(current->checked);
  press("space");
  ASSERT_TRUE(wait_until([&] {
    auto card = screen_reader->find("Receiver Q", kRoleRadioButton);
    return card && card->checked;
  })) << screen_reader->dump();

  // A file dialog cancelled with Escape gives the keyboard back to Add files.
  ASSERT_TRUE(key_to("Add files", kRolePushButton)) << visited_names();
  press("Return");
  ASSERT_TRUE(wait_window(lab.display(), "Choose files to send"));
  settle(std::chrono::milliseconds(300));
  press("Escape");
  ASSERT_TRUE(wait_window(lab.display(), "Choose files to send", false));
  auto after_cancel = focused();
  ASSERT_TRUE(after_cancel) << "nothing has the focus after the cancelled dialog\n"
                            << screen_reader->dump();
  EXPECT_EQ(after_cancel->name, "Add files");
  current = after_cancel;

  ASSERT_TRUE(key_to("Add folder", kRolePushButton)) << visited_names();
  press("Return");
  ASSERT_NO_FATAL_FAILURE(open_in_folder_dialog("Choose a folder to send", folder));
  // The keyboard is back where it was before the dialog.
  auto back = focused();
  ASSERT_TRUE(back) << screen_reader->dump();
  EXPECT_EQ(back->name, "Add folder");
  current = back;

  ASSERT_TRUE(key_to("Send", kRolePushButton)) << visited_names();
  keep_picture("keyboard_send_page_light");
  press("Return");
  ASSERT_TRUE(
      wait_until([&] { return test_support::files_below(receiver.inbox()).size() >= 2; }, 60s))
      << receiver.output() << logs_text();
}

// Three requests from a command-line sender, answered in the request window: each opens with the
// keyboard on Cancel, so Tab reaches Accept and Return takes the first; the second opens on Cancel
// again although Accept had the keyboard last, and a Return as it pops up declines it; Escape
// declines the third. Run in both themes for the pictures of the window with its focus ring.
class KeyboardReceive : public KeyboardApp, public testing::WithParamInterface<std::string> {
 protected:
  // Waits for the window with a request in it, gives it the keyboard and returns the focused
  // control.
  std::optional<AccessibleNode> request_window_opened(ReadPeer& peer) {
    EXPECT_TRUE(wait_until(
        [&] {
          auto shown = find_window(lab.display(), "Incoming transfer request");
          auto info = shown ? window_info(lab.display(), *shown) : std::nullopt;
          return info && info->viewable && screen_reader->find("Accept", kRolePushButton);
        },
        30s))
        << peer.output() << logs_text();
    give_keyboard("Incoming transfer request");
    return current = focused();
  }
};

TEST_P(KeyboardReceive, AWholeReceiveByKeysAlone) {
  const std::string theme = GetParam();
  std::vector<fs::path> files;
  for (int i = 0; i < 3; ++i) {
    files.push_back(fs::path(source.path()) / ("file" + std::to_string(i) + ".bin"));
    test_support::write_file(files.back(), test_support::random_bytes(40'000, 3 + i));
  }
  start("en", "Desk R", {{"theme", theme}, {"autoAcceptRequests", "false"}});
  const std::string ticket = announced_ticket(ns, "Desk R");
  ASSERT_FALSE(ticket.empty()) << logs_text();

  ReadPeer& accepted = send_to(ticket, files[0], std::chrono::seconds(90));
  auto opened = request_window_opened(accepted);
  ASSERT_TRUE(opened) << "nothing in the request window has the keyboard\n"
                      << screen_reader->dump();
  EXPECT_EQ(opened->name, "Cancel");
  // A screen reader finds a dialog named like the window, whose default button is the one the
  // keyboard starts on.
  auto dialog = screen_reader->find("Incoming transfer request", kRoleDialog);
  EXPECT_TRUE(dialog) << screen_reader->dump();
  auto cancel = screen_reader->find("Cancel", kRolePushButton);
  ASSERT_TRUE(cancel);
  EXPECT_TRUE(cancel->is_default);
  EXPECT_FALSE(screen_reader->find("Accept", kRolePushButton)->is_default);
  keep_picture("keyboard_request_window_opened_" + theme);
  ASSERT_TRUE(key_to("Accept", kRolePushButton, "Tab", 1)) << visited_names();
  keep_picture("keyboard_request_window_" + theme);
  press("Return");
  ASSERT_TRUE(wait_until([&] { return fs::exists(inbox / "file0.bin"); }, 60s))
      << accepted.output() << logs_text();
  ASSERT_TRUE(wait_until([&] { return accepted.exited(); }, 30s)) << accepted.output();

  ReadPeer& returned = send_to(ticket, files[1], std::chrono::seconds(90));
  auto again = request_window_opened(returned);
  ASSERT_TRUE(again) << screen_reader->dump();
  EXPECT_EQ(again->name, "Cancel") << "the keyboard stayed on Accept from the last request";
  press("Return");
  ASSERT_TRUE(wait_until([&] { return returned.exited(); }, 30s)) << returned.output();
  EXPECT_FALSE(fs::exists(inbox / "file1.bin"));
  EXPECT_NE(returned.output().find("declined"), std::string::npos) << returned.output();

  ReadPeer& escaped = send_to(ticket, files[2], std::chrono::seconds(90));
  ASSERT_TRUE(request_window_opened(escaped)) << screen_reader->dump();
  press("Escape");
  ASSERT_TRUE(wait_until([&] { return escaped.exited(); }, 30s)) << escaped.output();
  EXPECT_FALSE(fs::exists(inbox / "file2.bin"));
  EXPECT_NE(escaped.output().find("declined"), std::string::npos) << escaped.output();
}

INSTANTIATE_TEST_SUITE_P(Themes, KeyboardReceive, testing::Values("light", "dark"),
                         [](const auto& info) { return info.param; });

// Every page, opened from the rail by keys: Tab goes round all its controls and back to the rail,
// and each control it reaches has a role and a name; every control on screen, reached or not, is
// named too. The lists are kept in the build folder.
TEST_F(KeyboardApp, EveryPageListsItsControlsWithRoleAndName) {
  start("en", "Desk L", {{"theme", "dark"}});
  ASSERT_NO_FATAL_FAILURE(give_keyboard("RarorUvud"));
  const std::vector<std::string> pages = {"Send", "Receive", "History", "Help", "Settings"};
  for (const auto& page : pages) {
    SCOPED_TRACE(page);
    visited.clear();
    ASSERT_TRUE(key_to(page, kRolePageTab)) << visited_names() << logs_text();
    const std::string tab = current->path;
    press("Return");
    std::this_thread::sleep_for(500ms);
    visited.clear();
    // Round the page and back to its rail entry.
    bool round = false;
    for (int i = 0; i < 120 && !round; ++i) {
      const std::string before = current->path;
      press("Tab");
      current = focused(before);
      ASSERT_TRUE(current) << "Tab reached a control without a role\n" << visited_names();
      round = current->path == tab;
      if (!round) visited.push_back(*current);
      if (page == "Send" && current->name == "Add files") keep_picture("keyboard_send_page_dark");
    }
    EXPECT_TRUE(round) << visited_names();
    std::ofstream list(std::string(KAVRI_TEST_BINARY_DIR "/keyboard_controls_") + page + ".txt");
    for (const auto& node : visited) {
      list << node.role << "\t" << node.name << "\n";
      EXPECT_TRUE(kControlRoles.contains(node.role)) << node.role << " '" << node.name << "'";
      EXPECT_FALSE(node.name.empty()) << "a control of role " << node.role << " has no name\n"
                                      << visited_names();
    }
    for (const auto& node : screen_reader->showing()) {
      if (kControlRoles.contains(node.role)) {
        EXPECT_FALSE(node.name.empty())
            << "a control on screen of role " << node.role << " has no name\n"
            << screen_reader->dump();
      }
    }
    if (page == "Settings") {
      // The switches as check boxes with their state; the three themes and the three connection
      // modes as radio buttons, of which the chosen one of each is checked.
      int boxes = 0, radios = 0, chosen = 0;
      for (const auto& node : visited) {
        boxes += node.role == kRoleCheckBox;
        radios += node.role == kRoleRadioButton;
        chosen += node.role == kRoleRadioButton && node.checked;
      }
      EXPECT_GE(boxes, 3) << visited_names();
      EXPECT_EQ(radios, 6) << visited_names();
      EXPECT_EQ(chosen, 2) << visited_names();
    }
    if (page == "Send") {
      bool send_button = false;
      for (const auto& node : visited)
        send_button = send_button || (node.name == "Send" && node.role == kRolePushButton);
      EXPECT_TRUE(send_button) << visited_names();
    }
  }
}

// The tasks button of the main window is reached by Tab; Return opens the transfer-tasks window
// with the keyboard in it, Escape closes it and the keyboard is back on the tasks button. In
// German, whose texts differ from the English ones the other tests read.
TEST_F(KeyboardApp, TheTasksWindowOpensByKeysTakesTheKeyboardAndClosesWithEscape) {
  start("de", "Desk T", {{"theme", "light"}});
  ASSERT_NO_FATAL_FAILURE(give_keyboard("RarorUvud"));
  ASSERT_TRUE(key_to("Keine Aufträge", kRolePushButton)) << visited_names() << logs_text();
  press("Return");
  ASSERT_TRUE(wait_window(lab.display(), "Übertragungsaufgaben")) << logs_text();
  EXPECT_TRUE(wait_until(
      [&] { return here("xdotool getwindowfocus getwindowname") == "Übertragungsaufgaben\n"; }, 5s))
      << "keyboard at: " << here("xdotool getwindowfocus getwindowname");
  EXPECT_TRUE(screen_reader->wait_for("Keine Übertragungsaufgaben.", 0, 5s))
      << screen_reader->dump();
  keep_picture("keyboard_tasks_window_de");
  press("Escape");
  ASSERT_TRUE(wait_window(lab.display(), "Übertragungsaufgaben", false)) << logs_text();
  EXPECT_TRUE(
      wait_until([&] { return here("xdotool getwindowfocus getwindowname") == "RarorUvud\n"; }, 5s))
      << "keyboard at: " << here("xdotool getwindowfocus getwindowname");
  auto back = focused();
  ASSERT_TRUE(back) << screen_reader->dump();
  EXPECT_EQ(back->name, "Keine Aufträge");
}

// Every choice a screen reader meets says whether it is the chosen one: the device groups of
// the Send page, the direction filter of History and the theme on Settings are radio choices
// of which exactly the chosen one is checked, and the mark follows a choice made through the
// reader's action. In English and in German.
class ChoiceControls : public KeyboardApp,
                       public testing::WithParamInterface<std::map<std::string, std::string>> {
 protected:
  // The radio choices on screen with these names, in tree order.
  std::vector<AccessibleNode> radios(const std::vector<std::string>& names) {
    std::vector<AccessibleNode> found;
    for (const auto& name : names)
      for (const auto& node : screen_reader->showing())
        if (node.name == name && node.role == kRoleRadioButton) found.push_back(node);
    return found;
  }
  // Waits until exactly the choice named `chosen` among `names` is checked.
  void expect_checked(const std::vector<std::string>& names, const std::string& chosen) {
    std::string marks;
    EXPECT_TRUE(wait_until(
        [&] {
          auto found = radios(names);
          marks.clear();
          bool right = found.size() == names.size();
          for (const auto& node : found) {
            marks += node.name + (node.checked ? " checked" : "") + "; ";
            right = right && node.checked == (node.name == chosen);
          }
          return right;
        },
        5s))
        << "expected " << chosen << " alone checked: " << marks << "\n"
        << screen_reader->dump();
  }
  void open_page(size_t index) {
    std::vector<AccessibleNode> tabs;
    ASSERT_TRUE(wait_until([&] {
      tabs.clear();
      for (const auto& node : screen_reader->showing())
        if (node.role == kRolePageTab) tabs.push_back(node);
      return tabs.size() == 5;
    })) << screen_reader->dump();
    click(tabs[index].centre_x(), tabs[index].centre_y());
    // The rail marks the page shown.
    EXPECT_TRUE(wait_until([&] {
      int selected = 0;
      bool this_one = false;
      for (const auto& node : screen_reader->showing()) {
        if (node.role != kRolePageTab || !node.selected) continue;
        ++selected;
        this_one = node.path == tabs[index].path;
      }
      return selected == 1 && this_one;
    })) << screen_reader->dump();
  }
  void choose(const std::string& name) {
    auto found = radios({name});
    ASSERT_EQ(found.size(), 1u) << name << "\n" << screen_reader->dump();
    ASSERT_TRUE(screen_reader->do_action(found[0])) << name;
  }
};

TEST_P(ChoiceControls, EveryChoiceSaysWhetherItIsChosen) {
  auto words = GetParam();
  start(words["language"], "Desk C", {{"theme", "dark"}});
  const std::vector<std::string> groups = {words["favorites"], words["nearby"], words["codes"]};
  const std::vector<std::string> filters = {words["all"], words["sent"], words["received"]};
  const std::vector<std::string> themes = {words["light"], words["dark"], words["system"]};

  ASSERT_NO_FATAL_FAILURE(open_page(0));
  expect_checked(groups, words["favorites"]);
  ASSERT_NO_FATAL_FAILURE(choose(words["codes"]));
  expect_checked(groups, words["codes"]);

  ASSERT_NO_FATAL_FAILURE(open_page(2));
  expect_checked(filters, words["all"]);
  ASSERT_NO_FATAL_FAILURE(choose(words["received"]));
  expect_checked(filters, words["received"]);

  ASSERT_NO_FATAL_FAILURE(open_page(4));
  expect_checked(themes, words["dark"]);
  ASSERT_NO_FATAL_FAILURE(choose(words["light"]));
  expect_checked(themes, words["light"]);
  EXPECT_TRUE(wait_until([&] { return home.read_settings()["theme"] == "light"; }));
  keep_picture("choice_controls_settings_" + words["language"]);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ChoiceControls,
    testing::Values(std::map<std::string, std::string>{{"language", "en"},
                                                       {"favorites", "Favorites (0)"},
                                                       {"nearby", "Nearby (0)"},
                                                       {"codes", "Pairing code"},
                                                       {"all", "All"},
                                                       {"sent", "Sent by me"},
                                                       {"received", "Received by me"},
                                                       {"light", "Light"},
                                                       {"dark", "Dark"},
                                                       {"system", "System"}},
                    std::map<std::string, std::string>{{"language", "de"},
                                                       {"favorites", "Favoriten (0)"},
                                                       {"nearby", "Umgebung (0)"},
                                                       {"codes", "Kopplungscode"},
                                                       {"all", "Alle"},
                                                       {"sent", "Von mir gesendet"},
                                                       {"received", "Von mir empfangen"},
                                                       {"light", "Hell"},
                                                       {"dark", "Dunkel"},
                                                       {"system", "System"}}),
    [](const auto& info) { return info.param.at("language"); });

// A screen reader types into History's search field through the accessibility interface: the
// field takes the text, the page searches for it, and the text is still there when the page is
// opened again.
TEST_F(KeyboardApp, HistorySearchTakesTextFromAScreenReader) {
  start("en", "Desk S", {{"theme", "light"}});
  auto history = screen_reader->wait_for("History", kRolePageTab);
  ASSERT_TRUE(history) << screen_reader->dump();
  click(history->centre_x(), history->centre_y());
  auto field = screen_reader->wait_for("Search history", kRoleText);
  ASSERT_TRUE(field) << screen_reader->dump();
  EXPECT_TRUE(field->editable) << screen_reader->dump();
  ASSERT_TRUE(screen_reader->set_text(*field, "quarterly report")) << screen_reader->dump();
  EXPECT_TRUE(wait_until([&] {
    auto now = screen_reader->find("Search history", kRoleText);
    return now && now->text == "quarterly report";
  })) << screen_reader->dump();
  auto send = screen_reader->find("Send", kRolePageTab);
  ASSERT_TRUE(send);
  click(send->centre_x(), send->centre_y());
  ASSERT_TRUE(screen_reader->wait_gone("Search history"));
  click(history->centre_x(), history->centre_y());
  EXPECT_TRUE(wait_until([&] {
    auto now = screen_reader->find("Search history", kRoleText);
    return now && now->text == "quarterly report";
  })) << screen_reader->dump();
  keep_picture("history_search_from_reader");
}

}  // namespace
