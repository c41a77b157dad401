// What a screen reader reads of the running desktop in a language other than Chinese: every page
// of the main window, the add-device and pairing-code dialogs, the About box and the
// transfer-tasks window show their texts in that language, with no Chinese left in them, no
// placeholder left unfilled and no form mark of a counted text; and the texts the tables give read
// exactly so.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "accessible_tree.h"
#include "desktop_lab.h"
#include "support/netns.h"
#include "util/utf8.h"

namespace {

using namespace desktop_lab;

// The rail is the window's left 172 px.
constexpr int kRailWidth = 172;

// The texts one language shows, for the controls the test finds and the texts it looks for.
struct Language {
  std::string code;
  std::vector<std::string> rail;  // Send, Receive, History, Help, Settings
  std::string add_files, about, slogan, website, close, no_tasks, tasks_title, tasks_empty;
  std::string add_device, verify, receive_with_code, cancel;
};

void PrintTo(const Language& language, std::ostream* out) {
  *out << language.code;
}

const std::vector<Language> kLanguages = {
    {"en",
     {"Send", "Receive", "History", "Help", "Settings"},
     "Add files",
     "About RarorUvud",
     "The fastest file transfer tool",
     "Official website",
     "Close",
     "No tasks",
     "Transfer tasks",
     "No transfer tasks.",
     "Add favorite device",
     "Verify and continue",
     "Receive with a pairing code",
     "Cancel"},
    {"de",
     {"Senden", "Empfangen", "Verlauf", "Hilfe", "Einstellungen"},
     "Dateien hinzufügen",
     "Über RarorUvud",
     "Das schnellste Werkzeug für Dateiübertragungen",
     "Offizielle Website",
     "Schließen",
     "Keine Aufträge",
     "Übertragungsaufgaben",
     "Keine Übertragungsaufgaben.",
     "Lieblingsgerät hinzufügen",
     "Überprüfen Sie und fahren Sie fort",
     "Mit einem Kopplungscode empfangen",
     "Abbrechen"},
};

bool has_ideograph(const std::string& text) {
  for (char32_t c : utf8::decode_lossy(text)) {
    if ((c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)) return true;
  }
  return false;
}

// What is wrong with a text shown in a language other than Chinese, or "" when nothing is.
std::string fault_of(const std::string& text) {
  if (has_ideograph(text)) return "Chinese";
  if (text.find('{') != std::string::npos || text.find('}') != std::string::npos)
    return "a placeholder";
  if (text.find("#one:") != std::string::npos) return "a form mark";
  if (text.find("%1") != std::string::npos || text.find("%n") != std::string::npos)
    return "a placeholder";
  return "";
}

class WindowTexts : public testing::TestWithParam<Language> {
 protected:
  void SetUp() override {
    if (auto why = netns::impossible({"xdotool"}); !why.empty()) GTEST_SKIP() << why;
    screen_reader = std::make_unique<AccessibilityBus>(lab);
    home.write_settings({{"closeAction", "exit"},
                         {"theme", "light"},
                         {"language", GetParam().code},
                         {"deviceName", "Desk A"},
                         {"windowX", "0"},
                         {"windowY", "0"},
                         {"windowWidth", std::to_string(kWidth)},
                         {"windowHeight", std::to_string(kHeight)}});
    desktop = std::make_unique<Desktop>(lab, home, screen_reader->env());
    ASSERT_TRUE(desktop->wait_for_lifecycle(kShown)) << desktop->process().err();
  }

  std::string here(const std::string& command) { return run_apart(lab.display(), command); }
  void click(const AccessibleNode& node) {
    EXPECT_EQ(here("xdotool mousemove " + std::to_string(node.centre_x()) + " " +
                   std::to_string(node.centre_y()) + " click 1"),
              "");
    EXPECT_EQ(here("xdotool mousemove 1240 780"), "");
  }

  // Every text on screen now, each once, checked; the faults found are added to `faults`.
  void read_screen(const std::string& where) {
    for (const auto& node : screen_reader->showing()) {
      for (const std::string* text : {&node.name, &node.text}) {
        if (text->empty() || !seen.insert(*text).second) continue;
        if (auto fault = fault_of(*text); !fault.empty())
          faults += where + ": \"" + *text + "\" holds " + fault + "\n";
      }
    }
  }
  // Reads the page from its top to its end, a few wheel notches at a time.
  void read_page(const std::string& where) {
    for (int step = 0; step < 12; ++step) {
      read_screen(where);
      EXPECT_EQ(here("xdotool mousemove 660 400 click --repeat 4 5"), "");
      std::this_thread::sleep_for(250ms);
    }
    read_screen(where);
  }
  // The object with this name in the rail, or on the page beside it.
  std::optional<AccessibleNode> find_in(const std::string& name, bool rail) {
    std::optional<AccessibleNode> found;
    wait_until(
        [&] {
          // A button of that name before any other object of it.
          for (const auto& node : screen_reader->showing())
            if (node.name == name && (node.x + node.width <= kRailWidth) == rail &&
                (!found || (node.role == kRolePushButton && found->role != kRolePushButton)))
              found = node;
          return found.has_value();
        },
        10s);
    return found;
  }
  std::optional<AccessibleNode> rail_entry(const std::string& name) { return find_in(name, true); }
  // Opens a dialog from a control of the page, reads it once `shown` is on screen and leaves it
  // with its Cancel button.
  void read_dialog(const std::string& page, const std::string& opener, const std::string& shown) {
    auto entry = rail_entry(page);
    ASSERT_TRUE(entry) << page;
    click(*entry);
    auto control = find_in(opener, false);
    ASSERT_TRUE(control) << opener << "\n" << screen_reader->dump();
    click(*control);
    auto cancel = screen_reader->wait_for(GetParam().cancel, kRolePushButton);
    ASSERT_TRUE(cancel) << screen_reader->dump();
    EXPECT_TRUE(screen_reader->wait_for(shown)) << screen_reader->dump();
    read_screen(opener);
    click(*cancel);
    EXPECT_TRUE(screen_reader->wait_gone(GetParam().cancel)) << screen_reader->dump();
  }

  Lab lab{false};
  Home home;
  std::unique_ptr<AccessibilityBus> screen_reader;
  std::unique_ptr<Desktop> desktop;
  std::set<std::string> seen;
  std::string faults;
};

TEST_P(WindowTexts, EveryPageAndWindowReadsInTheLanguage) {
  const Language& language = GetParam();
  ASSERT_TRUE(screen_reader->wait_for(language.add_files)) << screen_reader->dump();
  for (const auto& name : language.rail) {
    auto entry = rail_entry(name);
    ASSERT_TRUE(entry) << name << "\n" << screen_reader->dump();
    click(*entry);
    std::this_thread::sleep_for(700ms);
    read_page(name);
  }

  read_dialog(language.rail[0], language.add_device, language.verify);
  read_dialog(language.rail[1], language.receive_with_code, language.cancel);

  auto about = screen_reader->wait_for(language.about);
  ASSERT_TRUE(about) << screen_reader->dump();
  click(*about);
  // The rail shows the slogan too; the box's own link tells it is open.
  EXPECT_TRUE(screen_reader->wait_for(language.website)) << screen_reader->dump();
  EXPECT_TRUE(screen_reader->find(language.slogan)) << screen_reader->dump();
  read_screen(language.about);
  auto close = screen_reader->wait_for(language.close, kRolePushButton);
  ASSERT_TRUE(close) << screen_reader->dump();
  click(*close);
  EXPECT_TRUE(screen_reader->wait_gone(language.website));

  auto tasks = screen_reader->wait_for(language.no_tasks);
  ASSERT_TRUE(tasks) << screen_reader->dump();
  click(*tasks);
  EXPECT_TRUE(screen_reader->wait_for(language.tasks_empty)) << screen_reader->dump();
  EXPECT_TRUE(find_window(lab.display(), language.tasks_title)) << language.tasks_title;
  read_screen(language.tasks_title);

  EXPECT_EQ(faults, "");
  EXPECT_GT(seen.size(), 150u);
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowTexts, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<Language>& info) {
                           return info.param.code == "en" ? std::string("English")
                                                          : std::string("German");
                         });

}  // namespace
