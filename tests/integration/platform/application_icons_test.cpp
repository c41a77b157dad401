// The window's own icon follows the animation phases on the test's display.
#include <gtest/gtest.h>

#include <QImage>
#include <QWindow>

#include "desktop_session.h"
#include "ui/tray/application_icons.h"
#include "ui/tray/kavri_icon.h"

namespace {

using namespace std::chrono_literals;

// Compared premultiplied, as the window keeps its icon.
QImage icon_picture(unsigned phase) {
  // The picture is 32 by 32 with four bytes a pixel, so a row is 128 bytes. QImage only borrows
  // `pixels`; the conversion to another format makes an image with its own storage, which may
  // outlive this function.
  const auto pixels = ui::render_kavri_icon_at_size(phase, 32);
  return QImage(pixels.data(), 32, 32, 32 * 4, QImage::Format_RGBA8888)
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage window_picture(const QWindow& window) {
  return window.icon()
      .pixmap(QSize(32, 32))
      .toImage()
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(ApplicationIcons, TheWindowIconMovesWhileActiveAndRestsAfter) {
  QWindow window;
  window.show();
  // `started` and `phase` carry the animation's state from one update call to the next, so the
  // calls below depend on their order.
  std::optional<std::chrono::steady_clock::time_point> started;
  std::optional<std::uint8_t> phase;
  const auto t0 = std::chrono::steady_clock::now();

  ui::update_application_icons(&window, nullptr, false, t0, started, phase);
  EXPECT_TRUE(window.icon().isNull()) << "idle from the start: nothing drawn";
  ui::update_application_icons(&window, nullptr, true, t0, started, phase);
  EXPECT_EQ(window_picture(window), icon_picture(0));
  // The clock value is an argument, so 250 ms pass without sleeping; by then the icon has reached
  // phase 2.
  ui::update_application_icons(&window, nullptr, true, t0 + 250ms, started, phase);
  EXPECT_EQ(window_picture(window), icon_picture(2));
  // Going idle draws the resting phase 0 and empties `phase`.
  ui::update_application_icons(&window, nullptr, false, t0 + 300ms, started, phase);
  EXPECT_EQ(window_picture(window), icon_picture(0));
  EXPECT_FALSE(phase);
}

}  // namespace
