// The application icon drawn in code (two arrows on a teal rounded square), and the Dock picture
// with a progress bar along its lower edge.
#pragma once

#include <cstdint>
#include <vector>

namespace ui {

// How the launcher shows transfer progress.
enum class DockProgressKind : std::uint16_t { Idle = 0, Indeterminate = 1, Determinate = 2 };

// A size × size picture, rows top to bottom, straight RGBA bytes. Only the three low bits of the
// phase count; phase 0 draws the arrows at rest.
std::vector<std::uint8_t> render_kavri_icon_at_size(unsigned phase, unsigned size);

// The 64 px icon at the phase with the progress bar drawn over it: for Determinate `value` is in
// thousandths, for Indeterminate the phase moves the lit part and `value` is ignored.
std::vector<std::uint8_t> render_dock_progress_icon(DockProgressKind kind, std::uint16_t value,
                                                    std::uint8_t phase);

}  // namespace ui
