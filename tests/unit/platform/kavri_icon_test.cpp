// The drawn application icon and Dock picture, pixel for pixel against checked-in pictures and
// against hand-computed pixels.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <array>
#include <filesystem>

#include "ui/tray/dock_progress.h"
#include "ui/tray/kavri_icon.h"

namespace {

using Pixel = std::array<int, 4>;

Pixel pixel_at(const std::vector<std::uint8_t>& rgba, unsigned size, unsigned column,
               unsigned row) {
  // Pixels lie row by row, four bytes each in red, green, blue, alpha order. Column 16, row 10 of
  // a 32-pixel picture starts at byte (10 * 32 + 16) * 4 = 1344. Nothing checks the range, so
  // column and row must stay below size.
  const auto* p = &rgba[(row * size + column) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Writes the picture into the build folder for a look, and compares it with the golden one.
void expect_matches_golden(const std::vector<std::uint8_t>& rgba, unsigned size,
                           const std::string& name) {
  const auto png = ui::encode_png(rgba, size);
  ASSERT_FALSE(png.isEmpty());
  // Written before the golden picture is opened, so the drawn one can be looked at even when the
  // golden is missing or differs.
  QFile written(QString::fromStdString(std::string(KAVRI_TEST_BINARY_DIR) + "/" + name));
  ASSERT_TRUE(written.open(QIODevice::WriteOnly));
  written.write(png);
  written.close();

  const auto golden_path =
      std::filesystem::path(KAVRI_TEST_SOURCE_DIR) / "unit" / "platform" / "goldens" / name;
  QImage golden(QString::fromStdString(golden_path.string()));
  ASSERT_FALSE(golden.isNull()) << golden_path;
  // The loaded file may use another pixel layout. The loop below reads four bytes per pixel in the
  // order pixel_at returns them.
  golden = golden.convertToFormat(QImage::Format_RGBA8888);
  ASSERT_EQ(golden.width(), static_cast<int>(size));
  ASSERT_EQ(golden.height(), static_cast<int>(size));
  int differing = 0;
  for (unsigned row = 0; row < size; ++row) {
    const auto* line = golden.constScanLine(static_cast<int>(row));
    for (unsigned column = 0; column < size; ++column) {
      const auto* g = line + column * 4;
      const Pixel expected = {g[0], g[1], g[2], g[3]};
      // differing goes up only on a mismatch, because && skips its right side otherwise. The first
      // five are reported one by one, the rest are only counted.
      if (pixel_at(rgba, size, column, row) != expected && ++differing <= 5) {
        ADD_FAILURE() << name << " differs at column " << column << ", row " << row;
      }
    }
  }
  EXPECT_EQ(differing, 0) << name;
}

TEST(KavriIcon, MatchesTheGoldenPictures) {
  expect_matches_golden(ui::render_kavri_icon_at_size(0, 32), 32, "kavri_icon_32_phase0.png");
  expect_matches_golden(ui::render_kavri_icon_at_size(2, 32), 32, "kavri_icon_32_phase2.png");
  expect_matches_golden(ui::render_dock_progress_icon(ui::DockProgressKind::Determinate, 500, 0),
                        64, "dock_icon_64_progress500.png");
}

TEST(KavriIcon, HandComputedPixelsAtRest) {
  struct Case {
    const char* what;
    unsigned column, row;
    Pixel expected;
  };
  const Case cases[] = {
      {"outside the rounded square", 0, 0, {0, 0, 0, 0}},
      {"outside the rounded square, far corner", 31, 31, {0, 0, 0, 0}},
      {"on the white arrow's shaft", 16, 10, {255, 255, 255, 255}},
      {"on the light arrow's shaft", 16, 21, {182, 248, 229, 255}},
  };
  const auto icon = ui::render_kavri_icon_at_size(0, 32);
  // Fatal, because pixel_at would read past the end of a shorter buffer.
  ASSERT_EQ(icon.size(), 32u * 32 * 4);
  for (const auto& c : cases) {
    EXPECT_EQ(pixel_at(icon, 32, c.column, c.row), c.expected) << c.what;
  }
}

TEST(KavriIcon, OnlyTheThreeLowBitsOfThePhaseCount) {
  EXPECT_EQ(ui::render_kavri_icon_at_size(8, 32), ui::render_kavri_icon_at_size(0, 32));
  EXPECT_EQ(ui::render_kavri_icon_at_size(10, 32), ui::render_kavri_icon_at_size(2, 32));
  // These catch a renderer that ignores the phase and would pass the two checks above. 6 and 2
  // differ only in the third bit, so that bit must count too.
  EXPECT_NE(ui::render_kavri_icon_at_size(2, 32), ui::render_kavri_icon_at_size(0, 32));
  EXPECT_NE(ui::render_kavri_icon_at_size(6, 32), ui::render_kavri_icon_at_size(2, 32));
}

// The lit columns of the bar (index 0 is column 8), read back from the picture.
std::pair<int, int> lit_columns(const std::vector<std::uint8_t>& icon) {
  const Pixel lit = {52, 211, 153, 255}, track = {8, 25, 31, 240};
  int start = -1, end = -1;
  for (unsigned row = 54; row <= 59; ++row) {
    int row_start = -1, row_end = -1;
    for (unsigned i = 0; i < 48; ++i) {
      const auto p = pixel_at(icon, 64, 8 + i, row);
      if (p == lit) {
        if (row_start < 0) row_start = static_cast<int>(i);
        // The end is exclusive: indices 0 to 23 lit give {0, 24}. A row with nothing lit keeps -1
        // for both.
        row_end = static_cast<int>(i) + 1;
      } else {
        EXPECT_EQ(p, track) << "row " << row << " index " << i;
      }
    }
    if (row == 54) {
      start = row_start;
      end = row_end;
    }
    EXPECT_EQ(row_start, start) << "row " << row;
    EXPECT_EQ(row_end, end) << "row " << row;
  }
  return {start, end};
}

TEST(DockIcon, DeterminateBarLightsThousandthsOfFortyEightColumns) {
  struct Case {
    std::uint16_t value;
    std::pair<int, int> lit;
  };
  // The count is value * 48 / 1000 rounded down: 20 gives 0.96 and lights nothing, 21 gives 1.008
  // and lights one column. 1200 stops at the full 48.
  const Case cases[] = {
      {0, {-1, -1}}, {20, {-1, -1}}, {21, {0, 1}}, {500, {0, 24}}, {1000, {0, 48}}, {1200, {0, 48}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        lit_columns(ui::render_dock_progress_icon(ui::DockProgressKind::Determinate, c.value, 3)),
        c.lit)
        << c.value;
  }
}

TEST(DockIcon, IndeterminateBarMovesWithThePhase) {
  // A lit block 16 columns wide ends at 9 * phase and is cut to the bar's 0 to 48. Phase 2 gives 2
  // to 18; phase 6 would give 38 to 54 and is cut to 48; phase 0 ends at 0, so nothing shows.
  const std::pair<int, int> by_phase[] = {{-1, -1}, {0, 9},   {2, 18},  {11, 27},
                                          {20, 36}, {29, 45}, {38, 48}, {47, 48}};
  for (std::uint8_t phase = 0; phase < 8; ++phase) {
    EXPECT_EQ(
        lit_columns(ui::render_dock_progress_icon(ui::DockProgressKind::Indeterminate, 7, phase)),
        by_phase[phase])
        << int(phase);
  }
}

TEST(DockIcon, TheBarLeavesTheRestOfTheIcon) {
  auto with_bar = ui::render_dock_progress_icon(ui::DockProgressKind::Determinate, 500, 2);
  // Same phase as above, since the icon around the bar changes with it.
  auto plain = ui::render_kavri_icon_at_size(2, 64);
  for (unsigned row = 54; row <= 59; ++row) {
    for (unsigned column = 8; column < 56; ++column) {
      for (unsigned channel = 0; channel < 4; ++channel) {
        // Overwrites the bar's 48 by 6 pixels with the plain icon's, so the comparison below
        // covers each pixel outside the bar.
        with_bar[(row * 64 + column) * 4 + channel] = plain[(row * 64 + column) * 4 + channel];
      }
    }
  }
  EXPECT_EQ(with_bar, plain);
}

}  // namespace
