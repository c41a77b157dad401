// Opening files, folders and web pages with the desktop's default applications, and showing an
// item in the file manager.
#pragma once

#include <QString>

namespace platform {

// Starts the desktop's opener on one absolute path or absolute URL without waiting for it; anything
// else is refused (false), as is a failure to start.
bool open_with_desktop(const QString& target);

// Asks the file manager to show the item selected; when no file manager answers, opens the folder
// that holds it. Needs the event loop to run for the fallback.
void reveal_in_file_manager(const QString& path);

}  // namespace platform
