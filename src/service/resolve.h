// Turning a code a user typed into the ticket to dial: an identity code (10 characters) through the
// identity record of the device, a pairing code (6 to 8) through its room.
#pragma once

#include <optional>
#include <string>

#include "util/asio.h"
#include "util/error.h"

namespace service {

// The ticket text as the service returned it. Failures carry no context of their own.
asio::awaitable<util::Result<std::string>> resolve_code_ticket(std::optional<std::string> base_url,
                                                               std::string code);

}  // namespace service
