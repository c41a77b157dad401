// Where the main window reopens and how windows are kept on and centred on a monitor, as plain
// computations over physical pixels; the window code reads and applies the values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ui/settings/settings_file.h"

namespace ui {

struct PhysicalPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PhysicalPoint&) const = default;
};

struct PhysicalSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

// A monitor's origin (its display bounds' origin times its scale factor) and its size.
struct MonitorArea {
  PhysicalPoint origin;
  PhysicalSize extent;
};

inline constexpr uint32_t kMinWindowWidth = 720;
inline constexpr uint32_t kMaxWindowWidth = 8192;
inline constexpr uint32_t kMinWindowHeight = 440;
inline constexpr uint32_t kMaxWindowHeight = 8192;

// A logical length times the scale factor, rounded to the nearest integer (halves away from
// zero) and held within 32 bits.
int32_t physical_from_logical(double logical, double scale);

// An optional "+" or "-", then digits only, within 32-bit signed range.
std::optional<int32_t> parse_window_coordinate(std::string_view text);
// An optional "+", then digits only, within 32-bit unsigned range.
std::optional<uint32_t> parse_window_dimension(std::string_view text);

// What restoring applies: each pair only when both of its keys parse; the size within bounds.
struct StoredWindowGeometry {
  std::optional<PhysicalPoint> position;
  std::optional<PhysicalSize> size;
};
StoredWindowGeometry stored_window_geometry(const SettingsMap& settings);

// Sets windowX, windowY, windowWidth and windowHeight.
void store_window_geometry(SettingsMap& settings, PhysicalPoint position, PhysicalSize size);

// The window's current monitor, else the first one; nothing without monitors.
std::optional<MonitorArea> chosen_monitor(std::span<const MonitorArea> monitors,
                                          std::optional<size_t> current);

// The position that pulls the window back onto its monitor, or nothing when it lies wholly on
// one of the monitors (or would not move).
std::optional<PhysicalPoint> position_kept_on_monitor(PhysicalPoint position, PhysicalSize size,
                                                      std::span<const MonitorArea> monitors,
                                                      std::optional<size_t> current);

// The window's position centred on the monitor; at the origin when it is larger.
PhysicalPoint centered_on_monitor(const MonitorArea& monitor, PhysicalSize size);

}  // namespace ui
