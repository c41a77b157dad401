// The staged pickup pass of the identity keep-alive: fetches the files that wait in the staging
// area for this identity code and restores them one by one. The staging module supplies the two
// operations it needs through set_staging_ops.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "service/client.h"
#include "service/keepalive_output.h"
#include "util/asio.h"
#include "util/error.h"

namespace service {

// One entry of the pending list: its staging id and the whole record as the service sent it.
struct PendingStagedFile {
  std::string id;
  nlohmann::json record;
};

struct StagingOps {
  // The pending list of GET /v1/staging/pending for the code, sent with the edit token.
  std::function<asio::awaitable<util::Result<std::vector<PendingStagedFile>>>(
      const ServiceClient& client, std::string code, std::string edit_token)>
      pending_files;
  // Downloads, verifies and restores one file into the receive folder.
  std::function<asio::awaitable<util::Result<void>>(
      PendingStagedFile file, std::optional<std::string> rendezvous_url, std::string edit_token,
      std::string secret_key_hex, std::filesystem::path receive_folder)>
      receive_pending;
};

// Installs the staging operations for the whole process.
void set_staging_ops(StagingOps ops);

struct StagedPickupRequest {
  std::optional<std::string> rendezvous_url;
  std::string identity_code;
  std::string edit_token;
  std::string secret_key_hex;
  std::filesystem::path receive_folder;
};

// One pass: the number of files received, or the failure of the pass as a whole. A pass finds the
// process-wide pickup lock held: nothing happens and 0 is returned.
asio::awaitable<util::Result<uint64_t>> run_staged_pickup(StagedPickupRequest request,
                                                          const KeepAliveOutput& out);

}  // namespace service
