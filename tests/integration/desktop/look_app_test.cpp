// How the running desktop looks to a reader: labels that a longer translation would cut are whole
// (wrapped or in a wider element), the standard controls of the dark theme take the window's
// colours with readable text and visible outlines, the folder dialog follows the theme, and a
// focused Cancel of the unpin dialog answers Return. Contrast is measured on the screen picture.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialogs_lab.h"

namespace {

using namespace desktop_lab;
using namespace std::chrono_literals;

using LookApp = DialogsApp;

// The relative luminance of a colour, and the contrast of two colours, as the accessibility
// guidelines define them.
double luminance(const QColor& colour) {
  auto channel = [](double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
         0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};

Box box_of(const AccessibleNode& node) {
  return {node.x, node.y, node.width, node.height};
}

// The colour most pixels of the box have: the face the text or outline is drawn on.
QColor face_of(const QImage& screen, const Box& box) {
  std::map<QRgb, int> counts;
  for (int y = std::max(0, box.y); y < std::min(screen.height(), box.y + box.height); ++y)
    for (int x = std::max(0, box.x); x < std::min(screen.width(), box.x + box.width); ++x)
      ++counts[screen.pixel(x, y)];
  auto most = std::max_element(counts.begin(), counts.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; });
  return most == counts.end() ? QColor() : QColor(most->first);
}

// The highest contrast between the face of the box and any pixel inside it: the core of the
// text's strokes, which smoothing leaves in the text's own colour.
double ink_contrast(const QImage& screen, const Box& box) {
  const QColor face = face_of(screen, box);
  double best = 1;
  for (int y = std::max(0, box.y); y < std::min(screen.height(), box.y + box.height); ++y)
    for (int x = std::max(0, box.x); x < std::min(screen.width(), box.x + box.width); ++x)
      best = std::max(best, contrast(face, screen.pixelColor(x, y)));
  return best;
}

// The contrast of a control's outline with what lies around it: the highest of the contrasts
// between the pixels on its edge rows and columns (at most 2 px in) and the colour just outside.
double outline_contrast(const QImage& screen, const Box& box) {
  const QColor outside = face_of(screen, {box.x - 6, box.y + box.height / 2 - 2, 4, 4});
  double best = 1;
  for (int inset = 0; inset < 2; ++inset) {
    const int left = box.x + inset, right = box.x + box.width - 1 - inset;
    const int top = box.y + inset, bottom = box.y + box.height - 1 - inset;
    for (int y = top + 8; y <= bottom - 8; ++y) {
      best = std::max(best, contrast(outside, screen.pixelColor(left, y)));
      best = std::max(best, contrast(outside, screen.pixelColor(right, y)));
    }
    for (int x = left + 8; x <= right - 8; ++x) {
      best = std::max(best, contrast(outside, screen.pixelColor(x, top)));
      best = std::max(best, contrast(outside, screen.pixelColor(x, bottom)));
    }
  }
  return best;
}

// One text that a longer translation must not cut, with its font and the page it is on.
struct WholeText {
  std::string page, text;
  int pixel_size, weight;
  bool at_bottom = false;  // shown once the page is scrolled to its end
};

struct Language {
  std::string code, send, settings, receive;
  std::vector<WholeText> texts;
};

const std::vector<Language> kLanguages = {
    {"en",
     "Send",
     "Settings",
     "Receive",
     {{"Send", "Add files", 13, 500},
      {"Send", "Got it", 11, 600},
      {"Settings", "Name shown to other devices", 11, 400},
      {"Settings", "Received files are saved here", 11, 400},
      {"Receive", "Receive with a pairing code", 13, 600},
      {"Settings", "Check for updates", 12, 600, true}}},
    {"de",
     "Senden",
     "Einstellungen",
     "Empfangen",
     {{"Send", "Dateien hinzufügen", 13, 500},
      {"Send", "Verstanden", 11, 600},
      {"Settings", "Name, den andere Geräte sehen", 11, 400},
      {"Settings", "Empfangene Dateien werden hier gespeichert", 11, 400},
      {"Receive", "Mit einem Kopplungscode empfangen", 13, 600},
      {"Settings", "Nach Updates suchen", 12, 600, true}}},
};

// The text object (not the button that carries the same name) showing `text`, scrolled into view
// by the page if needed: the lowest object of that name with the label role, else any.
std::optional<AccessibleNode> text_object(AccessibilityBus& reader, const std::string& text) {
  std::optional<AccessibleNode> found;
  for (auto& node : reader.showing())
    if (node.name == text && node.role != kRolePushButton && (!found || node.role == kRoleLabel))
      found = node;
  return found;
}

TEST_F(LookApp, LongerTranslationsWrapOrWidenTheirElement) {
  ensure_test_application();
  for (const Language& language : kLanguages) {
    SCOPED_TRACE(language.code);
    start(language.code, "light");
    for (const WholeText& whole : language.texts) {
      ASSERT_TRUE(click(whole.page == "Send"      ? language.send
                        : whole.page == "Receive" ? language.receive
                                                  : language.settings))
          << screen_reader->dump();
      here("xdotool mousemove 640 400");
      // The Settings page opens at its top; the update row is at its end.
      for (int i = 0; i < 30; ++i) here(whole.at_bottom ? "xdotool click 5" : "xdotool click 4");
      std::this_thread::sleep_for(400ms);
      here("xdotool mousemove 1240 780");
      std::optional<AccessibleNode> node;
      ASSERT_TRUE(wait_until(
          [&] { return (node = text_object(*screen_reader, whole.text)).has_value(); }, 10s))
          << whole.text << "\n"
          << screen_reader->dump();
      picture("look_" + whole.page + (whole.at_bottom ? "_end_" : "_") + language.code);
      QFont font;
      font.setPixelSize(whole.pixel_size);
      font.setWeight(QFont::Weight(whole.weight));
      const QFontMetricsF metrics(font);
      const double natural = metrics.horizontalAdvance(QString::fromStdString(whole.text));
      // Whole on one line, or wrapped onto more lines than one.
      const bool one_line_fits = node->width + 2 >= natural;
      const bool wraps = node->height >= 2 * metrics.lineSpacing() - 2;
      EXPECT_TRUE(one_line_fits || wraps)
          << "\"" << whole.text << "\" is " << node->width << " x " << node->height
          << " px, its text " << natural << " px wide in lines of " << metrics.lineSpacing();
    }
    stop();
  }
}

TEST_F(LookApp, DarkStandardControlsTakeTheWindowColours) {
  start("en", "dark");
  ASSERT_TRUE(click("Settings")) << screen_reader->dump();
  ASSERT_TRUE(screen_reader->wait_for("Name shown to other devices")) << screen_reader->dump();
  here("xdotool mousemove 1240 780");
  std::this_thread::sleep_for(500ms);
  const QImage screen = picture("look_settings_dark_en");

  // The text fields: the window's field colour, not the style's black, with readable text. The
  // two wide ones at the top are the device name and the receive folder.
  std::vector<AccessibleNode> fields;
  for (auto& node : screen_reader->showing())
    if (node.role == kRoleText && node.width > 600 && !node.text.empty() && node.y < 500)
      fields.push_back(node);
  ASSERT_EQ(fields.size(), 2u) << screen_reader->dump();
  for (const auto& field : fields) {
    const QColor face = face_of(screen, box_of(field));
    EXPECT_GT(luminance(face), 0.01) << field.text << ": " << face.name().toStdString();
    EXPECT_GE(ink_contrast(screen, box_of(field)), 4.5) << field.text;
  }

  // The Open button and the language chooser: readable labels, outlines that stand out.
  auto open = screen_reader->wait_for("Open", kRolePushButton);
  ASSERT_TRUE(open) << screen_reader->dump();
  EXPECT_GE(ink_contrast(screen, box_of(*open)), 4.5);
  EXPECT_GE(outline_contrast(screen, box_of(*open)), 3.0);

  here("xdotool mousemove 640 400 click --repeat 3 --delay 100 5");
  std::this_thread::sleep_for(500ms);
  // On a busy machine the page can still be scrolling when the picture is taken: the chooser is
  // read where the picture shows it, once it stood at the same place before and after it.
  const auto chooser = [&] {
    std::optional<AccessibleNode> found;
    for (auto& node : screen_reader->showing())
      if (node.name == "Language" && node.role == kRoleComboBox && node.width >= 200) found = node;
    return found;
  };
  QImage lower;
  std::optional<AccessibleNode> language;
  ASSERT_TRUE(wait_until(
      [&] {
        const auto before = chooser();
        lower = picture("look_settings_lower_dark_en");
        language = chooser();
        return before && language && before->x == language->x && before->y == language->y;
      },
      10s))
      << screen_reader->dump();
  EXPECT_GE(ink_contrast(lower, box_of(*language)), 4.5);
  EXPECT_GE(outline_contrast(lower, box_of(*language)), 3.0);

  // The folder dialog of the Send page in the same theme: a dark window, readable fields.
  ASSERT_TRUE(click("Send")) << screen_reader->dump();
  ASSERT_TRUE(click("Add folder")) << screen_reader->dump();
  ASSERT_TRUE(wait_window(lab.display(), "Choose a folder to send"));
  // The name field has the focus: a name typed there, beside the folder chooser with the path.
  type("notes");
  std::this_thread::sleep_for(800ms);
  const QImage dialog = picture("look_folder_dialog_dark_en");
  std::vector<AccessibleNode> dialog_fields;
  for (auto& node : screen_reader->showing())
    if ((node.role == kRoleText && node.text == "notes") ||
        node.name.starts_with(home.home().string()))
      dialog_fields.push_back(node);
  ASSERT_EQ(dialog_fields.size(), 2u) << screen_reader->dump();
  for (const auto& field : dialog_fields) {
    const QColor face = face_of(dialog, box_of(field));
    EXPECT_LT(luminance(face), 0.2) << field.name << ": " << face.name().toStdString();
    EXPECT_GE(ink_contrast(dialog, box_of(field)), 4.5) << field.name;
  }
  key("Escape");
  EXPECT_TRUE(wait_window(lab.display(), "Choose a folder to send", false));
}

TEST_F(LookApp, ReturnOnAFocusedCancelKeepsTheFavourite) {
  home.write_settings(
      {{"favoriteDevices",
        nlohmann::json::array(
            {{{"alias", "Studio"}, {"code", "STUDIO0001"}, {"endpoint_id", std::string(64, 'a')}}})
            .dump()}});
  start("zh-CN", "light", {{"connectionMode", "lan"}});
  ASSERT_TRUE(click("更多设备操作", kRolePushButton)) << screen_reader->dump();
  ASSERT_TRUE(click("取消固定此设备")) << screen_reader->dump();
  ASSERT_TRUE(screen_reader->wait_for("确认取消固定")) << screen_reader->dump();
  auto cancel = screen_reader->wait_for("取消", kRolePushButton);
  ASSERT_TRUE(cancel) << screen_reader->dump();
  // A press on Cancel gives it the focus; releasing away from it clicks nothing.
  EXPECT_EQ(here("xdotool mousemove " + std::to_string(cancel->centre_x()) + " " +
                 std::to_string(cancel->centre_y()) + " mousedown 1 mousemove 640 120 mouseup 1"),
            "");
  ASSERT_TRUE(wait_until(
      [&] {
        auto now = screen_reader->find("取消", kRolePushButton);
        return now && now->focused;
      },
      5s))
      << screen_reader->dump();
  ASSERT_TRUE(screen_reader->find("确认取消固定")) << "the dialog closed without an answer";
  key("Return");
  EXPECT_TRUE(screen_reader->wait_gone("确认取消固定", 5s)) << screen_reader->dump();
  EXPECT_EQ(favourite_aliases(home).size(), 1u);
  EXPECT_TRUE(screen_reader->wait_for("Studio"));
}

}  // namespace
