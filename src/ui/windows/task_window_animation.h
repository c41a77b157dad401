// The slide of the transfer-tasks window out of the main window's tasks button and back, as a pure
// function of the time since it started.
#pragma once

#include <chrono>
#include <cstdint>

#include "ui/settings/window_geometry.h"

namespace ui {

using WindowPoint = PhysicalPoint;

// Signed, since the slide works with differences of sizes.
struct WindowExtent {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const WindowExtent&) const = default;
};

// A window's place and size in physical pixels.
struct WindowGeometry {
  WindowPoint position;
  WindowExtent size;
  bool operator==(const WindowGeometry&) const = default;
};

struct TaskWindowAnimation {
  std::chrono::steady_clock::time_point started_at;
  std::chrono::milliseconds duration{250};
  WindowPoint from_position;
  WindowExtent from_size;
  WindowPoint to_position;
  WindowExtent to_size;
  // Shrinking away into the button; growing out of it when false.
  bool hiding = false;
};

struct TaskWindowFrame {
  WindowGeometry geometry;
  // The last frame: the geometry is the target exactly.
  bool last = false;
};

// Where the window is `elapsed` after the animation started: smoothstep easing, each coordinate
// rounded half away from zero, each side at least 1; the target exactly once the time is up.
TaskWindowFrame task_window_frame(const TaskWindowAnimation& animation,
                                  std::chrono::steady_clock::duration elapsed);

}  // namespace ui
