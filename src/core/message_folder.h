// Where received text and images are kept: the engine writes them there and the desktop's history
// points at them.
#pragma once

#include <filesystem>

#include "util/error.h"

namespace engine::storage {

// The folder the message folder lies under: on macOS HOME, elsewhere XDG_DATA_HOME when it is an
// absolute path, else HOME joined with ".local/share". An unset or empty HOME stands for a folder
// of this user's own in the temporary folder (private_home_fallback). Does not touch the file
// system.
std::filesystem::path message_payload_base_directory();
// On macOS the base joined with "Library", "Application Support", "RarorUvud" and "Messages";
// elsewhere the base joined with "RarorUvud" and "Messages".
std::filesystem::path message_payload_directory();

// "RarorUvud-" and the effective user id in the temporary folder: what stands for HOME when it
// is unset or empty. The temporary folder is shared by every user, so only a folder this user
// owns and no one else may write to is ever used there.
std::filesystem::path private_home_fallback();

// Creates the message base folder with its missing parents. When it lies in the private fallback,
// that folder is created with mode 0700 first, and refused when it is not a real folder, belongs to
// another user or others may write to it, so no one else can read or plant what this user
// receives.
util::Result<void> create_message_payload_base_directory();

}  // namespace engine::storage
