// What the operating system says about this computer: its user-visible name and a machine-unique
// id.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The computer name a user gave this machine (macOS: scutil's ComputerName; Linux: the pretty host
// name of /etc/machine-info). Untrimmed; none when the system has none.
std::optional<std::string> computer_name();

// A stable id of this machine (macOS: the platform UUID; Linux: /etc/machine-id or D-Bus's copy).
std::optional<std::string> machine_unique_id();

}  // namespace platform
