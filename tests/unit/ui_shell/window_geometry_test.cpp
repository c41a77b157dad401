/*
 * Checks the arithmetic that stores a window's place and size and later brings them back onto a
 * monitor. The geometry is kept as decimal text under four settings keys; reading it parses each
 * number, accepts or drops each pair as a whole and clamps the size. Further functions move a
 * window back onto its monitor, centre it or choose the monitor. Monitors are plain rectangles
 * passed in as lists, so these tests need no display and share no state.
 */
#include "ui/settings/window_geometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using ui::MonitorArea;
using ui::PhysicalPoint;
using ui::PhysicalSize;

TEST(WindowGeometry, PhysicalIsLogicalTimesScaleRoundedHalfAwayFromZero) {
  // Halves go away from zero on both sides: 100.25 x 2 is 200.5 and gives 201, and its negative
  // gives -201, where adding a half and rounding down would give -200. Products beyond 32 bits
  // stop at the nearer end, so 3e9 gives 2147483647. The literal 2147483648 does not fit in an
  // int, hence the smallest value is built by subtraction.
  const std::tuple<double, double, int32_t> cases[] = {
      {100, 1.0, 100},        {100, 2.0, 200},
      {100.25, 2.0, 201},     {-100.25, 2.0, -201},
      {0.5, 1.0, 1},          {-0.5, 1.0, -1},
      {1.25, 1.5, 2},         {-1440, 1.5, -2160},
      {3e9, 1.0, 2147483647}, {-3e9, 1.0, -2147483647 - 1},
  };
  for (const auto& [logical, scale, physical] : cases) {
    EXPECT_EQ(ui::physical_from_logical(logical, scale), physical) << logical << " x " << scale;
  }
}

TEST(WindowGeometry, ParsesCoordinatesAndDimensions) {
  // The whole text has to be one decimal number. A single sign is accepted, but a blank on either
  // side, a fraction, a hexadecimal prefix or a second sign gives no value instead of the digits
  // read so far. 2147483648 is refused and not clamped, unlike in the conversion from logical
  // pixels.
  const std::pair<std::string, std::optional<int32_t>> coordinates[] = {
      {"0", 0},
      {"-40", -40},
      {"+12", 12},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"12.5", std::nullopt},
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& [text, value] : coordinates) {
    EXPECT_EQ(ui::parse_window_coordinate(text), value) << '"' << text << '"';
  }
  // Dimensions are unsigned, so they reach 4294967295, and -5 is refused instead of wrapping to a
  // huge size. Only the limits of the type count here; the window's own bounds are applied by
  // stored_window_geometry.
  const std::pair<std::string, std::optional<uint32_t>> dimensions[] = {
      {"720", 720u},
      {"+900", 900u},
      {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"-5", std::nullopt},
      {"", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const auto& [text, value] : dimensions) {
    EXPECT_EQ(ui::parse_window_dimension(text), value) << '"' << text << '"';
  }
}

TEST(WindowGeometry, RestoresEachPairOnlyWhenBothKeysParseAndClampsTheSize) {
  struct Case {
    const char* name;
    ui::SettingsMap settings;
    // Position and size are separate results, so a bad value in one pair leaves the other pair
    // usable.
    std::optional<PhysicalPoint> position;
    std::optional<PhysicalSize> size;
  };
  // Width is held between 720 and 8192 and height between 440 and 8192, each on its own: 300 x 100
  // becomes 720 x 440, and 9000 x 8193 becomes 8192 x 8192. Clamping comes after parsing, so a
  // width of -5 is not raised to 720 but drops the size.
  const Case cases[] = {
      {"nothing stored", {}, std::nullopt, std::nullopt},
      {"all stored",
       {{"windowX", "-40"}, {"windowY", "30"}, {"windowWidth", "1000"}, {"windowHeight", "700"}},
       PhysicalPoint{-40, 30},
       PhysicalSize{1000, 700}},
      {"small size restores at the lower bounds",
       {{"windowWidth", "300"}, {"windowHeight", "100"}},
       std::nullopt,
       PhysicalSize{720, 440}},
      {"large size restores at the upper bounds",
       {{"windowWidth", "9000"}, {"windowHeight", "8193"}},
       std::nullopt,
       PhysicalSize{8192, 8192}},
      {"bounds themselves",
       {{"windowWidth", "720"}, {"windowHeight", "8192"}},
       std::nullopt,
       PhysicalSize{720, 8192}},
      {"one coordinate missing", {{"windowX", "10"}}, std::nullopt, std::nullopt},
      {"fractional coordinate",
       {{"windowX", "12.5"}, {"windowY", "3"}},
       std::nullopt,
       std::nullopt},
      {"blank before a coordinate",
       {{"windowX", " 12"}, {"windowY", "3"}},
       std::nullopt,
       std::nullopt},
      {"empty coordinate", {{"windowX", ""}, {"windowY", "3"}}, std::nullopt, std::nullopt},
      {"negative width skips the size only",
       {{"windowX", "5"}, {"windowY", "6"}, {"windowWidth", "-5"}, {"windowHeight", "500"}},
       PhysicalPoint{5, 6},
       std::nullopt},
  };
  for (const auto& c : cases) {
    auto stored = ui::stored_window_geometry(c.settings);
    EXPECT_EQ(stored.position, c.position) << c.name;
    EXPECT_EQ(stored.size, c.size) << c.name;
  }
}

TEST(WindowGeometry, StoresFourDecimalKeysThatRestoreAsStored) {
  ui::SettingsMap settings;
  // A negative x is an ordinary position, as for a monitor to the left of the one at the origin.
  ui::store_window_geometry(settings, {-1920, 25}, {1280, 800});
  EXPECT_EQ(settings, (ui::SettingsMap{{"windowHeight", "800"},
                                       {"windowWidth", "1280"},
                                       {"windowX", "-1920"},
                                       {"windowY", "25"}}));
  // The round trip gives back the same size because 1280 x 800 lies within the bounds. A smaller
  // size would be stored as it is and come back clamped.
  auto stored = ui::stored_window_geometry(settings);
  EXPECT_EQ(stored.position, (PhysicalPoint{-1920, 25}));
  EXPECT_EQ(stored.size, (PhysicalSize{1280, 800}));
}

TEST(WindowGeometry, KeepsWindowsOnAMonitor) {
  // A 1920x1080 monitor and a 2560x1440 one to its right.
  const std::vector<MonitorArea> monitors = {{{0, 0}, {1920, 1080}}, {{1920, 0}, {2560, 1440}}};
  struct Case {
    const char* name;
    PhysicalPoint position;
    PhysicalSize size;
    // current is an index into monitors, or empty when it is not known. moved is the new top left
    // corner, or empty when the window already fits and has to stay.
    std::optional<size_t> current;
    std::optional<PhysicalPoint> moved;
  };
  // Each axis is pulled back on its own. A window at x 1150 with width 800 ends at 1950, so x
  // becomes 1920 - 800 = 1120 and y stays. On the second monitor the last fitting corner is 1920 +
  // 2560 - 800 = 3680 and 1440 - 600 = 840. A window wider than its monitor cannot fit and starts
  // at the left edge.
  const Case cases[] = {
      {"inside the first", {100, 100}, {800, 600}, 0, std::nullopt},
      {"exactly filling the first", {0, 0}, {1920, 1080}, 0, std::nullopt},
      {"inside the second", {2000, 50}, {1000, 800}, 1, std::nullopt},
      {"right edge 30 px out", {1150, 100}, {800, 600}, 0, PhysicalPoint{1120, 100}},
      {"above and left", {-50, -20}, {800, 600}, 0, PhysicalPoint{0, 0}},
      {"below the second", {3000, 1000}, {800, 600}, 1, PhysicalPoint{3000, 840}},
      {"wider than its monitor", {500, 100}, {2000, 600}, 0, PhysicalPoint{0, 100}},
      {"across both, current unknown: first monitor",
       {1800, 100},
       {400, 300},
       std::nullopt,
       PhysicalPoint{1520, 100}},
      {"off every monitor, current second", {9000, 9000}, {800, 600}, 1, PhysicalPoint{3680, 840}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::position_kept_on_monitor(c.position, c.size, monitors, c.current), c.moved)
        << c.name;
  }
  // With no monitors there is nothing to fit to, so even this far position is left alone.
  EXPECT_EQ(ui::position_kept_on_monitor({9000, 0}, {800, 600}, {}, std::nullopt), std::nullopt);
}

TEST(WindowGeometry, CentresOnTheMonitor) {
  const MonitorArea monitor{{1920, -200}, {2560, 1440}};
  // The offset is half of the free space: (2560 - 560) / 2 = 1000 and (1440 - 440) / 2 = 500. A
  // window of 561 x 441 leaves 1999 and 999, whose halves are cut to 999 and 499.
  const std::pair<PhysicalSize, PhysicalPoint> cases[] = {
      {{560, 440}, {1920 + 1000, -200 + 500}},
      {{561, 441}, {1920 + 999, -200 + 499}},  // halves rounded down
      {{3000, 2000}, {1920, -200}},            // larger than the monitor: its origin
      {{2560, 1440}, {1920, -200}},
  };
  for (const auto& [size, position] : cases) {
    EXPECT_EQ(ui::centered_on_monitor(monitor, size), position) << size.width;
  }
}

TEST(WindowGeometry, ChoosesTheCurrentMonitorElseTheFirst) {
  // The two monitors differ in the x of their origin, so that one number tells which was chosen.
  const std::vector<MonitorArea> monitors = {{{0, 0}, {100, 100}}, {{100, 0}, {200, 200}}};
  EXPECT_EQ(ui::chosen_monitor(monitors, 1)->origin.x, 100);
  EXPECT_EQ(ui::chosen_monitor(monitors, std::nullopt)->origin.x, 0);
  // An index past the end, as can remain after a monitor is unplugged, counts as unknown.
  EXPECT_EQ(ui::chosen_monitor(monitors, 5)->origin.x, 0);
  // An empty list gives no monitor even for index 0, so a caller has to check the result before
  // using it.
  EXPECT_FALSE(ui::chosen_monitor({}, 0));
}

}  // namespace
