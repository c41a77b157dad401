// The staged pickup pass of the identity keep-alive: staging's retrieval pass, which lists the
// files waiting for this identity code, restores them one by one and reports each with its own
// line. Tests may put another pass in its place through set_staging_ops.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "util/asio.h"
#include "util/error.h"

namespace service {

struct StagingOps {
  // One whole pass: the number of files received, or the failure of the pass as a whole.
  std::function<asio::awaitable<util::Result<uint64_t>>(
      std::optional<std::string> rendezvous_url, std::string identity_code, std::string edit_token,
      std::string secret_key_hex, std::filesystem::path receive_folder)>
      receive_pending;
};

// Installs the pass for the whole process; an empty one brings back staging's own.
void set_staging_ops(StagingOps ops);

struct StagedPickupRequest {
  std::optional<std::string> rendezvous_url;
  std::string identity_code;
  std::string edit_token;
  std::string secret_key_hex;
  std::filesystem::path receive_folder;
};

asio::awaitable<util::Result<uint64_t>> run_staged_pickup(StagedPickupRequest request);

}  // namespace service
