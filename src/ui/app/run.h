// The desktop application's entry on the main thread.
#pragma once

#include "util/error.h"

namespace ui {

// Runs the desktop application until it quits.
util::Result<void> run();

}  // namespace ui
