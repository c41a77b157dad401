// The feed's announcements on screen: one small window per queued announcement, one at a time,
// filled once, centred on the main window's monitor and kept above it, with its dismiss, link and
// close handlers.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/state/app_state.h"
#include "ui/values/row_records.h"
#include "ui/windows/windows.h"
#include "update/announcement.h"
#include "util/error.h"

namespace ui {

// How a window comes to be and to be shown; the defaults are the window object's own.
struct AnnouncementWindowOps {
  std::function<util::Result<std::shared_ptr<AnnouncementWindow>>()> create;
  std::function<util::Result<void>(AnnouncementWindow&)> show;
};

// The translated label of a priority, compared byte for byte: "warning", "critical", else general.
std::string announcement_priority_label(const AppState& state, std::string_view priority);
// No row, or one row for a link the check accepts: its normalised form, labelled with the action
// text when that holds more than white space, else "查看详情" translated.
std::vector<AnnouncementLinkRow> announcement_link_rows(
    const AppState& state, const update::announcement::Announcement& record);

// Run on every tick after the events: shows the oldest queued announcement unless an announcement
// window is visible. A record that cannot be shown is dropped.
void show_zori_announcement_window(AppWindow& main_window, AppState& state,
                                   const AnnouncementWindowOps& ops = {});

// Opens an announcement link that passes the check again with the desktop's opener, not waiting.
void open_announcement_url(const QString& url);

}  // namespace ui
