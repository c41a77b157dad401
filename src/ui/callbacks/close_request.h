// What closing the main window does: hide it to the menu bar, ask first while transfers run, or
// quit.
#pragma once

#include "ui/state/state_cell.h"

namespace ui {

WindowObject::CloseResponse handle_main_window_close(const WeakWindow<AppWindow>& main_window,
                                                     const SharedState& state);

}  // namespace ui
