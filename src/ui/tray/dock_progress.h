// Transfer progress on the launcher (the Dock on macOS): derived from the transfer rows and shown
// as a bar in the Dock icon there, or on the launcher entry elsewhere.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/desktop/launcher_progress.h"
#include "ui/tray/kavri_icon.h"
#include "ui/values/row_records.h"

namespace ui {

struct DockProgress {
  DockProgressKind kind;
  // Thousandths for Determinate; the number of transferring rows otherwise.
  std::uint16_t value;
  bool operator==(const DockProgress&) const = default;
};

// The progress of the rows whose state icon is "transferring", weighted by their totals.
DockProgress derive_dock_progress(std::span<const TransferRow> rows);

// One tick: shows the progress of the rows at the icon phase (none: 0). `dock_progress_kind` and
// `dock_progress_value` are the remembered last state; Idle is shown once, when it begins.
void update_taskbar_progress(std::span<const TransferRow> rows,
                             std::optional<std::uint8_t> icon_phase,
                             std::uint16_t& dock_progress_kind, std::uint16_t& dock_progress_value,
                             platform::LauncherProgress& launcher);

// Shows one state: on macOS the drawn Dock icon (Idle brings back the bundle's icon), elsewhere
// the launcher entry's bar (Indeterminate as a visible empty bar, Idle hidden).
void update_macos_dock_progress_icon(platform::LauncherProgress& launcher, std::uint16_t kind,
                                     std::uint16_t value, std::uint8_t phase);

// A size × size straight RGBA picture as PNG bytes; empty when encoding fails.
QByteArray encode_png(const std::vector<std::uint8_t>& rgba, unsigned size);

}  // namespace ui
