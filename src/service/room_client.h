// Rooms at the rendezvous service: short-lived entries under a pairing code of 6 to 8 letters and
// digits that hold the ticket of the waiting side, created by a receiver (with its ticket) or by a
// sender (empty, claimed later by a receiver).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "service/client.h"
#include "service/room_code.h"
#include "util/asio.h"
#include "util/error.h"

namespace room {

struct CreatedRoom {
  std::string code;  // as the service spelled it
  std::string edit_token;
};

struct EmptyRoom {
  std::string code;  // normalised
  std::string edit_token;
  uint64_t lifetime_secs = 0;
};

struct ClaimedRoom {
  std::string code;  // normalised
  std::string edit_token;
};

struct RoomPollResult {
  enum class Kind { Waiting, RateLimited, Claimed };
  Kind kind = Kind::Waiting;
  std::chrono::seconds wait{0};  // RateLimited: time before the next poll
  std::string ticket;            // Claimed: the receiver's ticket
};

class RoomClient {
 public:
  // The service client of `base_url` (else KAVRI_RENDEZVOUS_URL, else the shared route).
  static util::Result<RoomClient> build(std::optional<std::string> base_url);
  explicit RoomClient(service::ServiceClient client) : client_(std::move(client)) {}

  static std::string normalize_code(std::string_view code) { return room::normalize_code(code); }
  static bool valid_edit_token(std::string_view token) { return room::valid_edit_token(token); }
  static std::string err_body(long status, std::string_view body);

  // A room that holds `ticket`; the service chooses the code.
  asio::awaitable<util::Result<CreatedRoom>> create(std::string ticket) const;
  // An empty room under `code`.
  asio::awaitable<util::Result<EmptyRoom>> create_empty(std::string code) const;
  // Stores the receiver's ticket in a sender-created room.
  asio::awaitable<util::Result<ClaimedRoom>> claim(std::string code, std::string ticket) const;
  // The ticket the room holds.
  asio::awaitable<util::Result<std::string>> fetch(std::string code) const;
  // Replaces the room's ticket; the code and the token are sent as given.
  asio::awaitable<util::Result<void>> update(std::string code, std::string edit_token,
                                             std::string ticket) const;
  // One poll of a sender-created room (the code is sent as given).
  asio::awaitable<util::Result<RoomPollResult>> poll_ticket(std::string code) const;
  // Polls until a receiver claims the room or `wait_limit_secs` (at least 1) pass.
  asio::awaitable<util::Result<std::string>> wait_for_claim(std::string code,
                                                            uint64_t wait_limit_secs) const;
  // Deletes the room; every failure is dropped.
  asio::awaitable<void> close(std::string code, std::string edit_token) const;

  const service::ServiceClient& service() const { return client_; }

 private:
  service::ServiceClient client_;
};

// The room a receive command created or claimed.
struct RoomHandle {
  RoomClient client;
  std::string code;
  std::string edit_token;
};

// Closes the room (when there is one) and logs "room {} closed".
asio::awaitable<void> close_room(const std::optional<RoomHandle>& handle);

}  // namespace room
