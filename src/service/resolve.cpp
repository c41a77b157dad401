#include "service/resolve.h"

#include "core/ticket.h"
#include "service/identity_client.h"
#include "service/room_client.h"

namespace service {
namespace {

// Judged in a plain function so that the coroutine holds little across its suspension point.
util::Result<std::string> ticket_of_record(const std::string& normalized,
                                           util::Result<room::IdentityRecord> record) {
  if (!record) return util::fail(std::move(record.error()));
  if (!record->online) {
    return util::fail(util::Error("identity code " + normalized + " is offline (last seen " +
                                  std::to_string(record->last_seen_secs) + " seconds ago)")
                          .with_kind(util::ErrorKind::PeerOffline));
  }
  if (!record->ticket) return util::fail("identity response has no current ticket");
  KZ_TRY_VOID(engine::decode_ticket(*record->ticket));
  if (engine::ticket_endpoint_id(*record->ticket) != record->endpoint_id) {
    return util::fail("identity service returned a ticket for a different endpoint ID");
  }
  return std::move(*record->ticket);
}

}  // namespace

asio::awaitable<util::Result<std::string>> resolve_code_ticket(std::optional<std::string> base_url,
                                                               std::string code) {
  std::string normalized = room::normalize_code(code);
  if (normalized.size() == 10) {
    auto client = room::IdentityClient::build(std::move(base_url));
    if (!client) co_return util::fail(std::move(client.error()));
    auto record = co_await client->get(normalized);
    co_return ticket_of_record(normalized, std::move(record));
  }
  auto client = room::RoomClient::build(std::move(base_url));
  if (!client) co_return util::fail(std::move(client.error()));
  co_return co_await client->fetch(normalized);
}

}  // namespace service
