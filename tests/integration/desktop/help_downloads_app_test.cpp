// The running application's Help page: with the recording `xdg-open` first on its search path,
// each download button's click runs the opener once with the button's address, and clicks
// anywhere else on the page run nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "desktop_lab.h"

namespace {

using namespace desktop_lab;

// The main window's place and size, written into its settings before it starts.
constexpr int kLeft = 0, kTop = 0;

std::string run_here(const Lab& lab, const std::string& command) {
  return run_apart(lab.display(), command);
}

// The colour of one screen pixel as "rrggbb".
std::string pixel(const Lab& lab, int x, int y) {
  std::string out = run_here(lab, "import -window root -crop 1x1+" + std::to_string(x) + "+" +
                                      std::to_string(y) + " -depth 8 txt:- | tail -n 1");
  auto hash = out.find('#');
  if (hash == std::string::npos) return out;
  std::string colour = out.substr(hash + 1, 6);
  for (char& c : colour) c = char(std::tolower(static_cast<unsigned char>(c)));
  return colour;
}

void click(const Lab& lab, int x, int y) {
  EXPECT_EQ(run_here(lab, "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                              " click 1"),
            "");
}

TEST(HelpPageApp, EachDownloadButtonRunsTheOpenerOnceWithItsAddress) {
  Lab lab(false);
  Home home;
  home.write_settings({{"closeAction", "exit"},
                       {"theme", "light"},
                       {"windowX", std::to_string(kLeft)},
                       {"windowY", std::to_string(kTop)},
                       {"windowWidth", std::to_string(kWidth)},
                       {"windowHeight", std::to_string(kHeight)}});
  Desktop desktop(lab, home);
  ASSERT_TRUE(desktop.wait_for_lifecycle(kShown)) << desktop.process().err();
  // The main window, mapped where and as large as the settings say.
  std::string geometry;
  ASSERT_TRUE(wait_until([&] {
    geometry =
        run_here(lab, "xdotool search --onlyvisible --name \"^RarorUvud$\" getwindowgeometry %@");
    return geometry.find("Position: " + std::to_string(kLeft) + "," + std::to_string(kTop)) !=
               std::string::npos &&
           geometry.find("Geometry: " + std::to_string(kWidth) + "x" + std::to_string(kHeight)) !=
               std::string::npos;
  })) << geometry;
  // The rail's fourth entry opens the Help page; its face turns white once chosen. A click that
  // comes before the window takes input is given again.
  const int rail_x = kLeft + 150, rail_y = kTop + 65 + 3 * 40 + 18;
  bool chosen = false;
  for (int attempt = 0; attempt < 10 && !chosen; ++attempt) {
    click(lab, kLeft + 86, rail_y);
    chosen = wait_until([&] { return pixel(lab, rail_x, rail_y) == "ffffff"; }, 2s);
  }
  if (!chosen) run_here(lab, "import -window root /tmp/help_app_fail_rail.png");
  ASSERT_TRUE(chosen) << pixel(lab, rail_x, rail_y);
  // The wheel takes the page to the end of its range, where the buttons' bottom border lies on
  // the page's last pixel row.
  const int page_left = kLeft + 190, page_bottom = kTop + 16 + (kHeight - 66);
  const double button_width = (kWidth - 298) / 5.0;
  const int first_middle = page_left + int(button_width / 2);
  const auto at_end = [&] {
    return pixel(lab, first_middle, page_bottom - 1) == "e7e9ed" &&
           pixel(lab, first_middle, page_bottom - 3) == "ffffff";
  };
  bool scrolled = false;
  for (int attempt = 0; attempt < 10 && !scrolled; ++attempt) {
    EXPECT_EQ(run_here(lab, "xdotool mousemove " + std::to_string(page_left + 300) + " " +
                                std::to_string(kTop + 300) + " click --repeat 20 5"),
              "");
    scrolled = wait_until(at_end, 2s);
  }
  if (!scrolled) run_here(lab, "import -window root /tmp/help_app_fail_scroll.png");
  ASSERT_TRUE(scrolled) << pixel(lab, first_middle, page_bottom - 1);
  run_here(lab, "import -window root " KAVRI_TEST_BINARY_DIR "/help_downloads_app.png");

  // Clicks on the page but off the buttons: headings, cards, banner, the gaps between buttons.
  const int row_top = page_bottom - 82;
  for (int y = kTop + 30; y < row_top - 4; y += 45) {
    for (int x = page_left + 20; x < page_left + kWidth - 240; x += 150) click(lab, x, y);
  }
  for (int i = 1; i < 5; ++i) click(lab, page_left + int(i * (button_width + 8)) - 4, row_top + 41);
  click(lab, page_left + kWidth - 240 - 10, row_top + 41);

  const char* fragments[] = {"windows", "linux", "macos", "android", "ios"};
  for (int i = 0; i < 5; ++i) {
    click(lab, page_left + int(i * (button_width + 8) + button_width / 2), row_top + 41);
    ASSERT_TRUE(wait_until([&] { return home.opener_lines().size() > size_t(i); })) << fragments[i];
    auto lines = home.opener_lines();
    // The first run is this button's: nothing clicked before ran the opener.
    ASSERT_EQ(lines.size(), size_t(i + 1));
    const std::string expected = std::string("1\thttps://");
    EXPECT_TRUE(lines[i].starts_with(expected)) << lines[i];
    EXPECT_TRUE(lines[i].ends_with(std::string("/raroruvud#") + fragments[i])) << lines[i];
    EXPECT_EQ(lines[i].find('\t', expected.size()), std::string::npos) << lines[i];
  }
}

}  // namespace
