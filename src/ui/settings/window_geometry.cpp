/*
 * Converts between the window keys of the settings map and pixel geometry, and computes positions
 * that keep a window on a monitor. Position and size are restored independently, so a bad value in
 * one pair does not cost the other. Sums of coordinates and lengths are made in 64 bits, because
 * 32-bit ones could overflow or wrap.
 */
#include "ui/settings/window_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "util/decimal.h"

namespace ui {

namespace {

// The view points into the map's own string, so it must not outlive that entry or a change to it.
std::optional<std::string_view> setting(const SettingsMap& settings, const char* key) {
  auto found = settings.find(key);
  if (found == settings.end()) return std::nullopt;
  return std::string_view(found->second);
}

// The new start of the window along one axis.
int64_t pulled_inside(int64_t start, int64_t length, int64_t monitor_start, int64_t extent) {
  if (start < monitor_start) return monitor_start;
  // The inner maximum handles a window longer than the monitor. On a monitor from 0 to 1920, start
  // 1800 with length 400 becomes 1520, while length 2400 would give -480 and is held at 0.
  return std::min(start, std::max(monitor_start, monitor_start + extent - length));
}

}  // namespace

int32_t physical_from_logical(double logical, double scale) {
  double value = std::round(logical * scale);
  // Negated so that NaN, which fails every comparison, also ends here; converting it or an
  // out-of-range double to int32_t would be undefined.
  if (!(value >= double(std::numeric_limits<int32_t>::min()))) {
    return std::numeric_limits<int32_t>::min();
  }
  if (value > double(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  return int32_t(value);
}

std::optional<int32_t> parse_window_coordinate(std::string_view text) {
  auto value = util::parse_signed_decimal(text);
  if (!value || *value < std::numeric_limits<int32_t>::min() ||
      *value > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return int32_t(*value);
}

std::optional<uint32_t> parse_window_dimension(std::string_view text) {
  auto value = util::parse_unsigned_decimal(text);
  if (!value || *value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return uint32_t(*value);
}

StoredWindowGeometry stored_window_geometry(const SettingsMap& settings) {
  StoredWindowGeometry stored;
  auto x = setting(settings, "windowX");
  auto y = setting(settings, "windowY");
  if (x && y) {
    auto px = parse_window_coordinate(*x);
    auto py = parse_window_coordinate(*y);
    if (px && py) stored.position = PhysicalPoint{*px, *py};
  }
  auto width = setting(settings, "windowWidth");
  auto height = setting(settings, "windowHeight");
  if (width && height) {
    auto w = parse_window_dimension(*width);
    auto h = parse_window_dimension(*height);
    if (w && h) {
      // Sizes that parse are clamped, not rejected: a stored width of 100 reopens as 720.
      stored.size = PhysicalSize{std::clamp(*w, kMinWindowWidth, kMaxWindowWidth),
                                 std::clamp(*h, kMinWindowHeight, kMaxWindowHeight)};
    }
  }
  return stored;
}

void store_window_geometry(SettingsMap& settings, PhysicalPoint position, PhysicalSize size) {
  settings["windowX"] = std::to_string(position.x);
  settings["windowY"] = std::to_string(position.y);
  settings["windowWidth"] = std::to_string(size.width);
  settings["windowHeight"] = std::to_string(size.height);
}

std::optional<MonitorArea> chosen_monitor(std::span<const MonitorArea> monitors,
                                          std::optional<size_t> current) {
  // An index beyond the list is treated like no index and falls through to the first monitor.
  if (current && *current < monitors.size()) return monitors[*current];
  if (monitors.empty()) return std::nullopt;
  return monitors.front();
}

std::optional<PhysicalPoint> position_kept_on_monitor(PhysicalPoint position, PhysicalSize size,
                                                      std::span<const MonitorArea> monitors,
                                                      std::optional<size_t> current) {
  int64_t x = position.x, y = position.y, w = size.width, h = size.height;
  for (const auto& monitor : monitors) {
    int64_t mx = monitor.origin.x, my = monitor.origin.y;
    // Touching an edge counts as inside. A window spread over two monitors is wholly on neither,
    // so it goes on to be pulled onto one.
    if (x >= mx && y >= my && x + w <= mx + int64_t(monitor.extent.width) &&
        y + h <= my + int64_t(monitor.extent.height)) {
      return std::nullopt;
    }
  }
  // The target is the current or first monitor, not the nearest one.
  auto monitor = chosen_monitor(monitors, current);
  if (!monitor) return std::nullopt;
  PhysicalPoint moved{
      int32_t(pulled_inside(x, w, monitor->origin.x, monitor->extent.width)),
      int32_t(pulled_inside(y, h, monitor->origin.y, monitor->extent.height)),
  };
  // A window too large for the monitor but already at its origin lands here, as there is no better
  // place for it.
  if (moved == position) return std::nullopt;
  return moved;
}

PhysicalPoint centered_on_monitor(const MonitorArea& monitor, PhysicalSize size) {
  // Widened before subtracting, since unsigned values would wrap for a window larger than the
  // monitor. With origin 1920, extent 1920 and width 1000, the spare 920 gives x = 2380.
  int64_t spare_x = std::max<int64_t>(int64_t(monitor.extent.width) - size.width, 0);
  int64_t spare_y = std::max<int64_t>(int64_t(monitor.extent.height) - size.height, 0);
  return PhysicalPoint{int32_t(monitor.origin.x + spare_x / 2),
                       int32_t(monitor.origin.y + spare_y / 2)};
}

}  // namespace ui
