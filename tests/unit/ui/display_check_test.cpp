/*
 * Runs hand-built environments through the display check, without touching the process's own
 * variables, and compares both the verdict and its one fixed message.
 */
#include "ui/app/display_check.h"

#include <gtest/gtest.h>

namespace {

using ui::DisplayEnvironment;

TEST(MissingDisplay, OnlyWhenEveryPossiblePluginNeedsOne) {
  const std::optional<std::string> unset;
  struct Case {
    DisplayEnvironment env;
    bool missing;
  };
  // An empty value counts as unset. The platform value is a list split at semicolons, with options
  // after a colon: "wayland-egl;xcb" needs a display for both entries, while "xcb;offscreen" has
  // one that works without, so nothing is missing. Either display variable is enough by itself.
  const Case cases[] = {
      {{unset, unset, unset}, true},
      {{"", "", ""}, true},
      {{unset, unset, "xcb"}, true},
      {{unset, unset, "wayland"}, true},
      {{unset, unset, "wayland-egl;xcb"}, true},
      {{unset, unset, "xcb:no_grab"}, true},
      {{":0", unset, unset}, false},
      {{unset, "wayland-0", unset}, false},
      {{unset, unset, "offscreen"}, false},
      {{unset, unset, "minimal"}, false},
      {{unset, unset, "xcb;offscreen"}, false},
      {{unset, unset, "offscreen:fontconfig"}, false},
      {{unset, unset, "linuxfb:fb=/dev/fb0"}, false},
  };
  for (const auto& c : cases) {
    const std::string shown = c.env.display.value_or("<unset>") + " " +
                              c.env.wayland_display.value_or("<unset>") + " " +
                              c.env.qpa_platform.value_or("<unset>");
    auto missing = ui::missing_display(c.env);
    EXPECT_EQ(missing.has_value(), c.missing) << shown;
    if (missing) {
      EXPECT_EQ(*missing,
                "no display for the desktop application: neither DISPLAY nor WAYLAND_DISPLAY is "
                "set");
    }
  }
}

}  // namespace
