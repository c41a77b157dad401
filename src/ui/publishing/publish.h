// The steps of one publishing pass that belong to a page: `sync_ui` calls them in its fixed
// order. Each writes its properties and brings its list models up to date; `language` is the
// resolved UI language of the pass.
#pragma once

#include <string>

#include "ui/state/app_state.h"
#include "ui/windows/windows.h"

namespace ui {

// Send page: the send-list counts, footer, clipboard previews, attachment summary and rows.
void publish_send_list(AppWindow& window, AppState& state, const std::string& language);
// The folder-filter scheme lists, selections, editor fields and summary.
void publish_folder_filters(AppWindow& window, AppState& state, const std::string& language);

// History page: the footer, counts and management values.
void publish_history_summary(AppWindow& window, AppState& state, const std::string& language);
// The history direction filter and search text.
void publish_history_query(AppWindow& window, AppState& state, const std::string& language);
// The history rows, details and image previews.
void publish_history_rows(AppWindow& window, AppState& state, const std::string& language);

// Whether a LAN peer can be reached.
void publish_lan_peer_reachable(AppWindow& window, AppState& state, const std::string& language);
// Discovery flags, pairing-code values and the device lists.
void publish_device_lists(AppWindow& window, AppState& state, const std::string& language);
// The pairing room that is shown as active.
void publish_active_room_code(AppWindow& window, AppState& state, const std::string& language);
// The send route: selected device, send and staging availability, staging progress and guide.
void publish_send_route(AppWindow& window, AppState& state, const std::string& language);

}  // namespace ui
