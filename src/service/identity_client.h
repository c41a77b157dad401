// Identity codes at the rendezvous service: the permanent 10-character code under which a device
// registers its name, endpoint id and current ticket and keeps itself online with heartbeats.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "service/client.h"
#include "util/asio.h"
#include "util/error.h"

namespace room {

struct IdentityRecord {
  std::string state;
  std::string code;  // as the service spelled it
  std::string name;
  std::string endpoint_id;
  std::optional<std::string> ticket;
  bool online = false;
  uint64_t last_seen_secs = 0;
};

// Sets "machineIdHash" (when given), "clientVersion" and "deviceType" on a request body.
void add_identity_metadata(nlohmann::json& body, const std::optional<std::string>& machine_id_hash,
                           std::string_view client_version);

class IdentityClient {
 public:
  static util::Result<IdentityClient> build(std::optional<std::string> base_url);
  explicit IdentityClient(service::ServiceClient client) : client_(std::move(client)) {}

  // The normalised code when it has exactly 10 characters.
  static util::Result<std::string> normalize_identity_code(std::string_view code);

  asio::awaitable<util::Result<IdentityRecord>> get(std::string code) const;
  // Registers the code for this device; returns the edit token.
  asio::awaitable<util::Result<std::string>> register_code(
      std::string code, std::string name, std::string endpoint_id, std::string ticket,
      std::optional<std::string> machine_id_hash, std::string client_version) const;
  // Marks the code online with a fresh name and ticket; returns the number of staged files waiting.
  asio::awaitable<util::Result<uint64_t>> heartbeat(std::string code, std::string edit_token,
                                                    std::string name, std::string ticket,
                                                    std::optional<std::string> machine_id_hash,
                                                    std::string client_version) const;
  // Sets the status to "online" or "offline".
  asio::awaitable<util::Result<void>> set_status(std::string code, std::string edit_token,
                                                 std::string status,
                                                 std::optional<std::string> machine_id_hash,
                                                 std::string client_version) const;

  const service::ServiceClient& service() const { return client_; }

 private:
  service::ServiceClient client_;
};

}  // namespace room
