#include "ui/tray/dock_progress.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <cmath>

#include "platform/desktop/application_icon.h"

namespace ui {

DockProgress derive_dock_progress(std::span<const TransferRow> rows) {
  double weight_sum = 0, done_sum = 0;
  std::uint16_t transferring = 0;
  for (const auto& row : rows) {
    if (row.state_icon != QStringLiteral("transferring")) continue;
    ++transferring;
    const double total = row.progress_total;
    const double weight = std::isnan(total) ? 0.0 : std::max(total, 0.0);
    weight_sum += weight;
    done_sum += weight * std::clamp(static_cast<double>(row.fraction_done), 0.0, 1.0);
  }
  if (transferring == 0) return {DockProgressKind::Idle, 0};
  if (weight_sum <= 0) return {DockProgressKind::Indeterminate, transferring};
  const double thousandths = std::clamp(std::round(done_sum / weight_sum * 1000), 0.0, 1000.0);
  return {DockProgressKind::Determinate, static_cast<std::uint16_t>(thousandths)};
}

void update_taskbar_progress(std::span<const TransferRow> rows,
                             std::optional<std::uint8_t> icon_phase,
                             std::uint16_t& dock_progress_kind, std::uint16_t& dock_progress_value,
                             platform::LauncherProgress& launcher) {
  const auto progress = derive_dock_progress(rows);
  const auto kind = static_cast<std::uint16_t>(progress.kind);
  if (progress.kind == DockProgressKind::Idle) {
    if (dock_progress_kind == kind) return;
    update_macos_dock_progress_icon(launcher, kind, progress.value, 0);
  } else {
    // Redrawn on every tick: the phase moves the arrows and the indeterminate bar.
    update_macos_dock_progress_icon(launcher, kind, progress.value, icon_phase.value_or(0));
  }
  dock_progress_kind = kind;
  dock_progress_value = progress.value;
}

void update_macos_dock_progress_icon(platform::LauncherProgress& launcher, std::uint16_t kind,
                                     std::uint16_t value, std::uint8_t phase) {
  const auto progress_kind = static_cast<DockProgressKind>(kind);
#ifdef __APPLE__
  (void)launcher;
  if (progress_kind == DockProgressKind::Idle) {
    platform::set_application_icon_image({});
    return;
  }
  const auto png = encode_png(render_dock_progress_icon(progress_kind, value, phase), 64);
  if (!png.isEmpty()) platform::set_application_icon_image(png);
#else
  // The launcher draws its own bar: the phase has nothing to move there.
  (void)phase;
  switch (progress_kind) {
    case DockProgressKind::Idle:
      launcher.hide();
      break;
    case DockProgressKind::Indeterminate:
      launcher.show(0);
      break;
    case DockProgressKind::Determinate:
      launcher.show(std::min<std::uint16_t>(value, 1000) / 1000.0);
      break;
  }
#endif
}

QByteArray encode_png(const std::vector<std::uint8_t>& rgba, unsigned size) {
  if (rgba.size() != static_cast<std::size_t>(size) * size * 4) return {};
  const QImage image(rgba.data(), size, size, size * 4, QImage::Format_RGBA8888);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
  return bytes;
}

}  // namespace ui
