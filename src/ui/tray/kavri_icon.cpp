#include "ui/tray/kavri_icon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace ui {
namespace {

// All drawing arithmetic is single precision, so the pictures are the same on every machine the
// build flags allow (no contraction into fused multiply-adds).
struct Point {
  float x, y;
};

struct Segment {
  Point a, b;
};

struct Rgb {
  int r, g, b;
};

float distance_to_segment(Point p, const Segment& s) {
  const float dx = s.b.x - s.a.x;
  const float dy = s.b.y - s.a.y;
  const float length_squared = dx * dx + dy * dy;
  float t = 0.0f;
  if (length_squared > 0.0f) {
    t = std::clamp(((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / length_squared, 0.0f, 1.0f);
  }
  const float nx = s.a.x + t * dx - p.x;
  const float ny = s.a.y + t * dy - p.y;
  return std::sqrt(nx * nx + ny * ny);
}

int channel(float value) {
  return std::min(255, static_cast<int>(std::round(value)));
}

class IconShapes {
 public:
  IconShapes(unsigned phase, unsigned size)
      : s_(static_cast<float>(size)),
        e_(s_ / 32.0f),
        stroke_(1.2f * e_),
        inset_(8.25f * e_),
        radius_(7.25f * e_) {
    const float g = 0.16f * e_;
    const float c = s_ / 2.0f;
    const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(phase % 8) / 8.0f;
    const float d = 1.8f * e_ * std::sin(angle);
    upper_ = {{
        {{c - 67 * g + d, c - 34 * g}, {c + 65 * g + d, c - 34 * g}},
        {{c + 65 * g + d, c - 34 * g}, {c + 36 * g + d, c - 61 * g}},
        {{c + 36 * g + d, c - 7 * g}, {c + 65 * g + d, c - 34 * g}},
    }};
    lower_ = {{
        {{c + 67 * g - d, c + 34 * g}, {c - 65 * g - d, c + 34 * g}},
        {{c - 36 * g - d, c + 7 * g}, {c - 65 * g - d, c + 34 * g}},
        {{c - 65 * g - d, c + 34 * g}, {c - 36 * g - d, c + 61 * g}},
    }};
    upper_box_ = box_around(upper_);
    lower_box_ = box_around(lower_);
  }

  // The colour of the first shape holding the point (lower arrow, upper arrow, background).
  bool sample(Point p, Rgb& out) const {
    if (on_arrow(lower_, lower_box_, p)) {
      const float u = std::clamp((p.x - 5 * e_) / (22 * e_), 0.0f, 1.0f);
      out = {channel(153 + 56 * u), channel(246 + 4 * u), channel(228 + u)};
      return true;
    }
    if (on_arrow(upper_, upper_box_, p)) {
      out = {255, 255, 255};
      return true;
    }
    const float qx = p.x - std::clamp(p.x, inset_, s_ - inset_);
    const float qy = p.y - std::clamp(p.y, inset_, s_ - inset_);
    if (qx * qx + qy * qy <= radius_ * radius_) {
      const float t = std::clamp(((p.x - e_) + (p.y - e_)) / (2 * (s_ - 2 * e_)), 0.0f, 1.0f);
      out = {channel(15 + 2 * t), channel(118 - 24 * t), channel(110 - 21 * t)};
      return true;
    }
    return false;
  }

 private:
  using Arrow = std::array<Segment, 3>;

  // The box around an arrow's segments, widened by the stroke and a pixel to spare for rounding.
  struct Box {
    float left, top, right, bottom;
  };

  Box box_around(const Arrow& arrow) const {
    Box box{arrow[0].a.x, arrow[0].a.y, arrow[0].a.x, arrow[0].a.y};
    for (const Segment& s : arrow)
      for (Point end : {s.a, s.b}) {
        box.left = std::min(box.left, end.x);
        box.top = std::min(box.top, end.y);
        box.right = std::max(box.right, end.x);
        box.bottom = std::max(box.bottom, end.y);
      }
    const float margin = stroke_ + 1.0f;
    return {box.left - margin, box.top - margin, box.right + margin, box.bottom + margin};
  }

  // Most samples lie far from an arrow: only those inside its box are measured.
  bool on_arrow(const Arrow& arrow, const Box& box, Point p) const {
    if (p.x < box.left || p.x > box.right || p.y < box.top || p.y > box.bottom) return false;
    return std::any_of(arrow.begin(), arrow.end(),
                       [&](const Segment& s) { return distance_to_segment(p, s) <= stroke_; });
  }

  float s_, e_, stroke_, inset_, radius_;
  Arrow upper_, lower_;
  Box upper_box_{}, lower_box_{};
};

}  // namespace

std::vector<std::uint8_t> render_kavri_icon_at_size(unsigned phase, unsigned size) {
  static constexpr std::array<float, 4> offsets = {0.125f, 0.375f, 0.625f, 0.875f};
  const IconShapes shapes(phase, size);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4, 0);
  for (unsigned row = 0; row < size; ++row) {
    for (unsigned column = 0; column < size; ++column) {
      int covered = 0;
      int red = 0, green = 0, blue = 0;
      for (float oy : offsets) {
        for (float ox : offsets) {
          Rgb colour;
          if (!shapes.sample({static_cast<float>(column) + ox, static_cast<float>(row) + oy},
                             colour)) {
            continue;
          }
          ++covered;
          red += colour.r;
          green += colour.g;
          blue += colour.b;
        }
      }
      if (covered == 0) continue;
      // The rounded mean colour of the covered samples, and the covered share as alpha.
      const int weight = 255 * covered;
      auto* pixel = &pixels[(static_cast<std::size_t>(row) * size + column) * 4];
      pixel[0] = static_cast<std::uint8_t>((weight / 2 + 255 * red) / weight);
      pixel[1] = static_cast<std::uint8_t>((weight / 2 + 255 * green) / weight);
      pixel[2] = static_cast<std::uint8_t>((weight / 2 + 255 * blue) / weight);
      pixel[3] = static_cast<std::uint8_t>((weight + 8) / 16);
    }
  }
  return pixels;
}

std::vector<std::uint8_t> render_dock_progress_icon(DockProgressKind kind, std::uint16_t value,
                                                    std::uint8_t phase) {
  constexpr unsigned size = 64, first_row = 54, last_row = 59, first_column = 8, columns = 48;
  auto pixels = render_kavri_icon_at_size(phase, size);
  if (kind == DockProgressKind::Idle) return pixels;
  unsigned start = 0, end = 0;
  if (kind == DockProgressKind::Determinate) {
    end = std::min<unsigned>(value, 1000) * columns / 1000;
  } else {
    const unsigned p = (phase * 9u) % 64;
    end = std::min(p, columns);
    start = p > 16 ? p - 16 : 0;
  }
  static constexpr std::array<std::uint8_t, 4> lit = {52, 211, 153, 255};
  static constexpr std::array<std::uint8_t, 4> track = {8, 25, 31, 240};
  for (unsigned row = first_row; row <= last_row; ++row) {
    for (unsigned i = 0; i < columns; ++i) {
      const auto& colour = (start <= i && i < end) ? lit : track;
      std::copy(colour.begin(), colour.end(), &pixels[(row * size + first_column + i) * 4]);
    }
  }
  return pixels;
}

}  // namespace ui
