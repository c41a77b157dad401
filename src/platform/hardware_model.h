// The hardware model name the firmware gives this computer: the device tree's `model` on boards
// that have one, else the DMI product name.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Read below `root` ("/" for this machine), trailing NUL bytes and line ends dropped; a value that
// is empty or not UTF-8 counts as missing. None when neither source gives one.
std::optional<std::string> hardware_model(const std::filesystem::path& root = "/");

}  // namespace platform
