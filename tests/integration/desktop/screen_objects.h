// What the running application shows, read over the accessibility bus (AT-SPI): every object with
// its role, name and screen box, so that a test can read the texts on screen and click on them.
// The desktop must run with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 (kAccessibilityOn).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop_lab.h"

namespace desktop_lab {

inline constexpr const char* kAccessibilityOn = "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1";

struct ScreenObject {
  int depth = 0;
  std::string role;  // as AT-SPI names it: "push button", "label", "frame", ...
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  bool showing = false;
  int centre_x() const { return x + width / 2; }
  int centre_y() const { return y + height / 2; }
};

using ScreenObjects = std::vector<ScreenObject>;

// Why the tree cannot be read here (no python3-pyatspi), or empty.
std::string accessibility_impossible();

// The objects of the application with process id `pid`, depth-first; empty when it shows none.
ScreenObjects screen_objects(const Lab& lab, pid_t pid);

// The showing objects with exactly this name (and role, when given), in tree order.
std::vector<ScreenObject> showing(const ScreenObjects& tree, const std::string& name,
                                  const std::string& role = {});
// The first showing object with this name (and role) that comes after the first showing object
// named `anchor`, in the same window: as a button of the dialog that shows the anchor text.
std::optional<ScreenObject> after(const ScreenObjects& tree, const std::string& anchor,
                                  const std::string& name, const std::string& role = {});
// The names of the showing objects, one per line, for failure messages.
std::string showing_names(const ScreenObjects& tree);

}  // namespace desktop_lab
