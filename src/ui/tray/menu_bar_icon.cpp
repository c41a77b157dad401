#include "ui/tray/menu_bar_icon.h"

#include <fmt/format.h>

#include <QImage>
#include <QPixmap>

#include <array>
#include <cstdint>
#include <vector>

#include "ui/tray/kavri_icon.h"

namespace ui {
namespace {

constexpr unsigned tray_icon_size = 32;
const QString show_entry_id = QStringLiteral("raroruvud-show");
const QString exit_entry_id = QStringLiteral("raroruvud-exit");

std::string icon_ids(const platform::TrayIcon& icon) {
  return fmt::format("id={}; shell_rect_probe=unsupported", icon.id());
}

std::vector<platform::TrayMenuEntry> tray_menu(const Translate& translate) {
  return {
      {show_entry_id, translate(QStringLiteral("主窗口"))},
      {exit_entry_id, translate(QStringLiteral("退出"))},
  };
}

}  // namespace

util::Result<QIcon> make_tray_icon(unsigned phase) {
  // A transfer animates the icons through the eight phases over and over, a new one each tick:
  // each is drawn and made an icon once (on the UI thread, the only one that makes icons). The
  // icons are never released, so none outlives the application's graphics at exit.
  static auto* made = new std::array<QIcon, 8>;
  QIcon& icon = (*made)[phase % made->size()];
  if (icon.isNull()) {
    std::vector<std::uint8_t> pixels = render_kavri_icon_at_size(phase, tray_icon_size);
    const QImage image(pixels.data(), tray_icon_size, tray_icon_size, tray_icon_size * 4,
                       QImage::Format_RGBA8888);
    // The pixmap copies the pixels, which leave with this call.
    icon = QIcon(QPixmap::fromImage(image.copy()));
  }
  if (icon.isNull()) return util::fail("the image was refused");
  return icon;
}

util::Result<void> ensure_tray_icon(std::unique_ptr<platform::TrayIcon>& menu_bar_icon,
                                    const Translate& translate, const LogLine& log) {
  if (menu_bar_icon) {
    log("tray icon ensure reused existing object; " + icon_ids(*menu_bar_icon));
    return {};
  }
  auto image = make_tray_icon(0);
  if (!image) return util::fail(std::move(image.error()).context("could not create tray image"));
  auto icon = platform::TrayIcon::create(*image, QStringLiteral("RarorUvud"), tray_menu(translate));
  if (!icon) {
    return util::fail(std::move(icon.error()).context("could not create system tray icon"));
  }
  menu_bar_icon = std::move(*icon);
  log("tray icon build returned; " + icon_ids(*menu_bar_icon));
  return {};
}

void retranslate_tray_menu(platform::TrayIcon* menu_bar_icon, const Translate& translate) {
  if (menu_bar_icon) menu_bar_icon->set_menu_texts(tray_menu(translate));
}

void poll_tray_events(platform::TrayIcon* menu_bar_icon,
                      const std::function<void(TrayRequest)>& push, const LogLine& log) {
  if (!menu_bar_icon) return;
  for (auto activation : menu_bar_icon->take_activations()) {
    if (activation != platform::TrayActivation::LeftRelease) continue;
    log("tray left click received; toggle queued");
    push(TrayRequest::ToggleMainWindow);
  }
  for (const auto& id : menu_bar_icon->take_menu_choices()) {
    if (id == show_entry_id) {
      log("tray menu main-window selected; toggle queued");
      push(TrayRequest::ToggleMainWindow);
    } else if (id == exit_entry_id) {
      log("tray menu exit selected; shutdown queued");
      push(TrayRequest::QuitRequested);
    }
  }
}

}  // namespace ui
