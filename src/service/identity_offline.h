// Telling the identity service that this device's identity code goes offline.
#pragma once

#include <optional>
#include <string>

#include "util/asio.h"
#include "util/error.h"

namespace service {

asio::awaitable<util::Result<void>> report_identity_offline(std::string identity_code,
                                                            std::string edit_token,
                                                            std::optional<std::string> base_url);

}  // namespace service
