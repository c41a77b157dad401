// The report that the device's identity code goes offline, handed at shutdown to a short-lived
// engine process that outlives the desktop.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "ui/children/child_start.h"

namespace ui {

// The compact JSON array [code, token, rendezvous URL or null] the hidden engine mode reads; none
// when the code is not 10 characters of A–Z and 0–9 or the token not 48 hexadecimal digits. A
// rendezvous URL of white space only is null.
std::optional<std::string> identity_offline_input(const std::string& code, const std::string& token,
                                                  const std::string& rendezvous_url);

// Starts `executable --internal-identity-offline` detached (own session, not a child of this
// process, not killed with it), writes `input` to its standard input and closes it. Output is
// discarded; every failure is ignored.
void start_identity_offline_report(const EngineProgram& executable, const std::string& input);

}  // namespace ui
