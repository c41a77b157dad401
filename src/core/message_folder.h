// Where received text and images are kept: the engine writes them there and the desktop's history
// points at them.
#pragma once

#include <filesystem>

namespace engine::storage {

// The folder the message folder lies under: on macOS HOME, elsewhere XDG_DATA_HOME when it is an
// absolute path, else HOME joined with ".local/share"; an unset HOME stands for the temporary
// folder. Does not touch the file system.
std::filesystem::path message_payload_base_directory();
// On macOS the base joined with "Library", "Application Support", "RarorUvud" and "Messages";
// elsewhere the base joined with "RarorUvud" and "Messages".
std::filesystem::path message_payload_directory();

}  // namespace engine::storage
