// The update installer: a POSIX shell script the application writes into its updates folder and
// starts through /bin/sh before quitting. It waits for the application to end, swaps in the new
// version with a backup, starts it, and puts the old version back when anything fails.
//
// Arguments: process id, platform word ("macos"; anything else takes the Linux branch), archive,
// installed application, installed icon (or empty), log file, updates folder.
#pragma once

#include <string_view>

namespace update {

std::string_view installer_script_text();

}  // namespace update
