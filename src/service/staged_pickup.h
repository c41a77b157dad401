// The staged pickup pass of the identity keep-alive: the retrieval pass that lists the files
// waiting for this identity code, restores them one by one and reports each with its own line.
// The keep-alive is handed the pass by its starter, since the pass itself lives in staging, a
// module that stands on this one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "util/asio.h"
#include "util/error.h"

namespace service {

struct StagedPickupRequest {
  std::optional<std::string> rendezvous_url;
  std::string identity_code;
  std::string edit_token;
  std::string secret_key_hex;
  std::filesystem::path receive_folder;
};

// One whole pass: the number of files received, or the failure of the pass as a whole.
using StagedPickup =
    std::function<asio::awaitable<util::Result<uint64_t>>(StagedPickupRequest request)>;

}  // namespace service
