// Where the desktop application keeps its settings, history and logs.
#pragma once

#include <filesystem>

namespace ui {

// "RarorUvud" inside APPDATA or XDG_CONFIG_HOME (the first that is an absolute path), else inside
// ".config" of the home folder: HOME, else the password database's home, else the temporary folder.
// Reads the environment only; creates nothing.
std::filesystem::path user_data_directory();

}  // namespace ui
