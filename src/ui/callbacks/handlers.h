// The main window's callbacks, installed in groups. `bind_callbacks` installs every group in one
// fixed order, the close request last; each group replaces whatever its callbacks had before.
#pragma once

#include "ui/state/state_cell.h"
#include "ui/windows/windows.h"

namespace ui {

void bind_callbacks(AppWindow& window, const SharedState& state);

// History entries, opening and revealing, the image viewer.
void bind_history_callbacks(AppWindow& window, const SharedState& state);
// The send text, quick guides, choosing and pasting attachments, sending and staging.
void bind_send_page_callbacks(AppWindow& window, const SharedState& state);
// Device choice, pairing rooms, favourite names and the pure code checks.
void bind_device_callbacks(AppWindow& window, const SharedState& state);
// Adding a paired device by identity code, and registering a new own code.
void bind_paired_device_callbacks(AppWindow& window, const SharedState& state);
// Folder-filter schemes chosen, edited, saved, deleted and restored.
void bind_folder_filter_callbacks(AppWindow& window, const SharedState& state);
// Receiving with a code, requests, the transfer tasks.
void bind_receive_callbacks(AppWindow& window, const SharedState& state);
// The Settings page.
void bind_settings_callbacks(AppWindow& window, const SharedState& state);
// Page selection and the server probe.
void bind_page_callbacks(AppWindow& window, const SharedState& state);
// Updates, logs, the notice and the main window's close request (installed last).
void bind_update_and_close_callbacks(AppWindow& window, const SharedState& state);

}  // namespace ui
