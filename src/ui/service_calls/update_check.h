// The desktop's update check and download: each one's outcome arrives through the event queue.
#pragma once

#include <filesystem>

#include "ui/events/event_queue.h"
#include "update/update_manifest.h"
#include "util/error.h"

namespace ui {

// Starts the thread "kavri-zori-update-check", which pushes one UiEvent::UpdateChecked; fails only
// when the thread cannot be started.
util::Result<void> start_update_check(const EventQueueHandle& events);

// Starts the thread "kavri-zori-update-download", which downloads the update into the folder and
// pushes one UiEvent::UpdateDownload; fails only when the thread cannot be started.
util::Result<void> start_update_download(const EventQueueHandle& events, update::UpdateInfo info,
                                         std::filesystem::path updates_dir);

}  // namespace ui
