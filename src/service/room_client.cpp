#include "service/room_client.h"

#include <algorithm>

#include "core/output.h"
#include "service/response.h"
#include "util/encoding.h"

namespace room {
namespace {

using service::HttpRequest;
using service::HttpResponse;

util::Result<std::string> checked_code(std::string_view code) {
  std::string normalized = normalize_code(code);
  if (normalized.size() < 6 || normalized.size() > 8) {
    return util::fail(
        util::Error("bad room code " + util::quoted(code) + ": expected 6–8 characters")
            .with_kind(util::ErrorKind::CodeFormat));
  }
  return normalized;
}

std::string edit_token_of(const HttpResponse& response) {
  return response.header_text("X-Edit-Token").value_or("");
}

// The body as text, or the read error under `context`.
util::Result<std::string> body_text(const HttpResponse& response, const char* context) {
  auto text = response.text();
  if (!text) return util::fail(std::move(text.error()).context(context));
  return text;
}

// The body as JSON; an answer that is not JSON is not the service's, and is named as such.
util::Result<nlohmann::json> body_json(const HttpResponse& response, const std::string& text,
                                       const char* context) {
  auto json = service::parse_json(text);
  if (!json)
    return util::fail(util::Error(service::not_the_service(response, text)).context(context));
  return json;
}

// One-key bodies, built outside the coroutines: GCC 12 mishandles braced initializer lists whose
// temporaries live across a suspension point.
nlohmann::json one_key_body(const char* key, const std::string& value) {
  nlohmann::json body = nlohmann::json::object();
  body[key] = value;
  return body;
}

util::Error not_found(const std::string& code) {
  return util::Error("room " + code + " not found or expired (rooms live 10 minutes)")
      .with_kind(util::ErrorKind::CodeNotFound);
}

util::Error unreachable(util::Error cause, std::string call) {
  return std::move(cause)
      .context("rendezvous unreachable (" + call + ")")
      .with_kind(util::ErrorKind::ServiceUnreachable);
}

}  // namespace

util::Result<RoomClient> RoomClient::build(std::optional<std::string> base_url) {
  KZ_TRY(service::ServiceClient client, service::ServiceClient::build(std::move(base_url)));
  return RoomClient(std::move(client));
}

std::string RoomClient::err_body(long status, std::string_view body) {
  return service::err_body(status, body);
}

asio::awaitable<util::Result<CreatedRoom>> RoomClient::create(std::string ticket) const {
  nlohmann::json body = one_key_body("ticket", ticket);
  service::ServiceClient::RequestBuilder builder = [body](const std::string& base) {
    return service::json_request("POST", base + "/room", body);
  };
  // Calls are made in statements of their own: GCC 12 mislays the temporaries of a
  // co_await expression.
  auto sending = client_.send("POST /room", builder);
  auto sent = co_await std::move(sending);
  if (!sent) co_return util::fail(unreachable(std::move(sent.error()), "POST /room"));
  std::string token = edit_token_of(*sent);
  KZ_CO_TRY(std::string text, body_text(*sent, "read create response"));
  if (!sent->succeeded())
    co_return util::fail("create room failed: " + err_body(sent->status, text));
  // An answer that is not the service's carries no token either: it is named for what it is.
  KZ_CO_TRY(nlohmann::json json, body_json(*sent, text, "create response is not JSON"));
  if (!valid_edit_token(token)) {
    co_return util::fail("create room failed: server returned an invalid X-Edit-Token");
  }
  auto code = service::text_member(json, "code");
  if (!code) co_return util::fail("create response has no code");
  // The code goes into the paths of later updates and the close.
  if (!is_room_code(*code))
    co_return util::fail("create response has an invalid code " + util::quoted(*code));
  co_return CreatedRoom{std::move(*code), std::move(token)};
}

asio::awaitable<util::Result<EmptyRoom>> RoomClient::create_empty(std::string code) const {
  KZ_CO_TRY(std::string normalized, checked_code(code));
  nlohmann::json body = one_key_body("code", normalized);
  service::ServiceClient::RequestBuilder builder = [body](const std::string& base) {
    return service::json_request("POST", base + "/room", body);
  };
  auto sending = client_.send("POST /room empty room", builder);
  auto sent = co_await std::move(sending);
  if (!sent) co_return util::fail(unreachable(std::move(sent.error()), "POST /room"));
  std::string token = edit_token_of(*sent);
  KZ_CO_TRY(std::string text, body_text(*sent, "read empty-room response"));
  if (sent->status == 409)
    co_return util::fail(util::Error("room " + normalized + " already exists")
                             .with_kind(util::ErrorKind::CodeTaken));
  if (!sent->succeeded())
    co_return util::fail("create room failed: " + err_body(sent->status, text));
  KZ_CO_TRY(nlohmann::json json, body_json(*sent, text, "empty-room response is not JSON"));
  if (!valid_edit_token(token)) {
    co_return util::fail("create room failed: server returned an invalid X-Edit-Token");
  }
  auto answered = service::text_member(json, "code");
  if (!answered) co_return util::fail("create response has no code");
  if (normalize_code(*answered) != normalized) {
    // Remove the stray room, but only under a code that can be put into a path as it is.
    if (is_room_code(*answered)) co_await close(*answered, token);
    co_return util::fail("room service returned unexpected code " + *answered +
                         " for requested code " + normalized);
  }
  uint64_t lifetime =
      service::u64_member(json, "ttl_secs").value_or(service::kDefaultRoomLifetimeSecs);
  co_return EmptyRoom{std::move(normalized), std::move(token), lifetime};
}

asio::awaitable<util::Result<ClaimedRoom>> RoomClient::claim(std::string code,
                                                             std::string ticket) const {
  KZ_CO_TRY(std::string normalized, checked_code(code));
  nlohmann::json body = one_key_body("ticket", ticket);
  std::string path = "/room/" + service::path_segment(normalized);
  service::ServiceClient::RequestBuilder builder = [body, path](const std::string& base) {
    return service::json_request("PUT", base + path, body);
  };
  auto sending = client_.send("PUT /room claim", builder);
  auto sent = co_await std::move(sending);
  if (!sent) {
    co_return util::fail(unreachable(std::move(sent.error()), "PUT /room claim"));
  }
  std::string token = edit_token_of(*sent);
  KZ_CO_TRY(std::string text, body_text(*sent, "read claim response"));
  if (sent->status == 403)
    co_return util::fail(util::Error("room " + normalized + " already claimed")
                             .with_kind(util::ErrorKind::CodeTaken));
  if (sent->status == 404) co_return util::fail(not_found(normalized));
  if (!sent->succeeded())
    co_return util::fail("claim room failed: " + err_body(sent->status, text));
  if (!valid_edit_token(token)) {
    if (!service::parse_json(text)) {
      co_return util::fail("claim room failed: " + service::not_the_service(*sent, text));
    }
    co_return util::fail("claim room failed: server returned an invalid X-Edit-Token");
  }
  co_return ClaimedRoom{std::move(normalized), std::move(token)};
}

asio::awaitable<util::Result<std::string>> RoomClient::fetch(std::string code) const {
  KZ_CO_TRY(std::string normalized, checked_code(code));
  std::string path = "/room/" + service::path_segment(normalized);
  service::ServiceClient::RequestBuilder builder = [path](const std::string& base) {
    HttpRequest r;
    r.url = base + path;
    return r;
  };
  auto sending = client_.send("GET /room", builder);
  auto sent = co_await std::move(sending);
  if (!sent) co_return util::fail(unreachable(std::move(sent.error()), "GET /room"));
  KZ_CO_TRY(std::string text, body_text(*sent, "read fetch response"));
  if (sent->status == 404) co_return util::fail(not_found(normalized));
  if (!sent->succeeded())
    co_return util::fail("fetch room failed: " + err_body(sent->status, text));
  KZ_CO_TRY(nlohmann::json json, body_json(*sent, text, "fetch response is not JSON"));
  auto ticket = service::text_member(json, "ticket");
  if (!ticket && (service::text_member(json, "state") == std::optional<std::string>("waiting") ||
                  service::bool_member(json, "waiting") == true)) {
    // A room that `host` made holds no ticket until its receiver claims it.
    co_return util::fail("room " + normalized +
                         " belongs to a sender waiting for its receiver (made by host): receive "
                         "from it with recv --claim " +
                         normalized);
  }
  if (!ticket) co_return util::fail("fetch response has no ticket");
  co_return std::move(*ticket);
}

asio::awaitable<util::Result<void>> RoomClient::update(std::string code, std::string edit_token,
                                                       std::string ticket) const {
  nlohmann::json body = one_key_body("ticket", ticket);
  std::string path = "/room/" + service::path_segment(code);
  service::ServiceClient::RequestBuilder builder = [body, path,
                                                    edit_token](const std::string& base) {
    HttpRequest r = service::json_request("PUT", base + path, body);
    r.headers.emplace_back("X-Edit-Token", edit_token);
    return r;
  };
  auto sending = client_.send("PUT /room", builder);
  auto sent = co_await std::move(sending);
  if (!sent) co_return util::fail(unreachable(std::move(sent.error()), "PUT /room"));
  if (sent->succeeded()) co_return util::Result<void>{};
  std::string text = sent->text().value_or("");
  co_return util::fail("update room failed: " + err_body(sent->status, text));
}

asio::awaitable<util::Result<RoomPollResult>> RoomClient::poll_ticket(std::string code) const {
  std::string path = "/room/" + service::path_segment(code);
  service::ServiceClient::RequestBuilder builder = [path](const std::string& base) {
    HttpRequest r;
    r.url = base + path;
    return r;
  };
  auto sending =
      client_.send("GET /room poll", builder, service::ServiceClient::RateLimits::Return);
  auto sent = co_await std::move(sending);
  if (!sent) {
    co_return util::fail(unreachable(std::move(sent.error()), "GET /room poll"));
  }
  std::optional<uint64_t> retry_after = service::retry_after_secs(*sent);
  KZ_CO_TRY(std::string text, body_text(*sent, "read poll response"));
  if (sent->status == 404) co_return util::fail(not_found(code));
  if (sent->status == 429) {
    uint64_t floor = uint64_t(service::kMinRateLimitWait.count());
    uint64_t wait = retry_after && *retry_after > floor ? *retry_after : floor;
    engine::log_line("room " + code +
                     " poll rate limited; keeping the room alive and retrying in " +
                     std::to_string(wait) + "s");
    RoomPollResult r;
    r.kind = RoomPollResult::Kind::RateLimited;
    r.wait = std::chrono::seconds(std::min<uint64_t>(wait, uint64_t(INT32_MAX)));
    co_return r;
  }
  if (!sent->succeeded()) co_return util::fail("poll room failed: " + err_body(sent->status, text));
  KZ_CO_TRY(nlohmann::json json, body_json(*sent, text, "poll response is not JSON"));
  RoomPollResult r;
  auto ticket = service::text_member(json, "ticket");
  if (auto state = service::text_member(json, "state")) {
    if (*state == "waiting") co_return r;
    if (*state == "claimed") {
      if (!ticket) co_return util::fail("claimed room response has no ticket");
      r.kind = RoomPollResult::Kind::Claimed;
      r.ticket = std::move(*ticket);
      co_return r;
    }
    co_return util::fail("room " + code + " returned unknown state " + util::quoted(*state));
  }
  if (service::bool_member(json, "waiting") == true) co_return r;
  if (ticket) {
    r.kind = RoomPollResult::Kind::Claimed;
    r.ticket = std::move(*ticket);
    co_return r;
  }
  co_return util::fail("room response has no state or ticket");
}

asio::awaitable<util::Result<std::string>> RoomClient::wait_for_claim(
    std::string code, uint64_t wait_limit_secs) const {
  KZ_CO_TRY(std::string normalized, checked_code(code));
  service::Clock& clock = client_.clock();
  auto limit = std::chrono::seconds(std::clamp<uint64_t>(wait_limit_secs, 1, uint64_t(INT32_MAX)));
  auto deadline = clock.now() + limit;
  std::chrono::milliseconds interval = service::kClaimPollInterval;
  while (true) {
    if (clock.now() >= deadline) {
      co_return util::fail(
          util::Error("room " + normalized + " expired while waiting for the receiver")
              .with_kind(util::ErrorKind::CodeNotFound));
    }
    KZ_CO_TRY(RoomPollResult poll, co_await poll_ticket(normalized));
    if (poll.kind == RoomPollResult::Kind::Claimed) co_return std::move(poll.ticket);
    if (poll.kind == RoomPollResult::Kind::RateLimited) {
      interval = std::max<std::chrono::milliseconds>(interval, poll.wait);
    }
    auto now = clock.now();
    if (now < deadline) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
      co_await clock.sleep(std::min(interval, left));
    }
  }
}

asio::awaitable<void> RoomClient::close(std::string code, std::string edit_token) const {
  std::string path = "/room/" + service::path_segment(code);
  service::ServiceClient::RequestBuilder builder = [path, edit_token](const std::string& base) {
    HttpRequest r;
    r.method = "DELETE";
    r.url = base + path;
    r.headers.emplace_back("X-Edit-Token", edit_token);
    return r;
  };
  auto sending = client_.send("DELETE /room", builder);
  co_await std::move(sending);
}

asio::awaitable<void> close_room(const std::optional<RoomHandle>& handle) {
  if (!handle) co_return;
  co_await handle->client.close(handle->code, handle->edit_token);
  engine::log_line("room " + handle->code + " closed");
}

}  // namespace room
