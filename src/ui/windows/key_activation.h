// Return, Enter and Space press the control that holds the keyboard focus, in every window of the
// program: the same default action a click and a screen reader run, so that custom buttons,
// switches and choices act from the keyboard as the standard controls do.
#pragma once

namespace ui {

// Installs the handler on the application once; later calls do nothing.
void install_key_activation();

}  // namespace ui
