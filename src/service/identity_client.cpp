#include "service/identity_client.h"

// GCC 12 takes the frame allocation of a long asio coroutine for a mismatched new/delete pair (a
// known false positive).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include "platform/platform_word.h"
#include "service/response.h"
#include "service/room_code.h"
#include "util/encoding.h"

namespace room {
namespace {

using service::HttpRequest;
using service::HttpResponse;

// Bodies are built outside the coroutines: GCC 12 mishandles braced initializer lists whose
// temporaries live across a suspension point.
nlohmann::json registration_body(const std::string& code, const std::string& name,
                                 const std::string& endpoint_id, const std::string& ticket) {
  nlohmann::json body = nlohmann::json::object();
  body["code"] = code;
  body["name"] = name;
  body["endpointId"] = endpoint_id;
  body["ticket"] = ticket;
  return body;
}

nlohmann::json heartbeat_body(const std::string& name, const std::string& ticket) {
  nlohmann::json body = nlohmann::json::object();
  body["name"] = name;
  body["ticket"] = ticket;
  body["status"] = "online";
  return body;
}

nlohmann::json status_body(const std::string& status) {
  nlohmann::json body = nlohmann::json::object();
  body["status"] = status;
  return body;
}

std::string identity_path(const std::string& code) {
  return "/identity/" + service::path_segment(code);
}

}  // namespace

void add_identity_metadata(nlohmann::json& body, const std::optional<std::string>& machine_id_hash,
                           std::string_view client_version) {
  if (machine_id_hash) body["machineIdHash"] = *machine_id_hash;
  body["clientVersion"] = std::string(client_version);
  body["deviceType"] = std::string(platform::platform_word());
}

util::Result<IdentityClient> IdentityClient::build(std::optional<std::string> base_url) {
  KZ_TRY(service::ServiceClient client, service::ServiceClient::build(std::move(base_url)));
  return IdentityClient(std::move(client));
}

util::Result<std::string> IdentityClient::normalize_identity_code(std::string_view code) {
  std::string normalized = normalize_code(code);
  if (normalized.size() != 10)
    return util::fail("identity code must be exactly 10 letters or digits");
  return normalized;
}

namespace {

// The answers are judged in plain functions, so that the coroutines hold nothing but the request
// across their suspension point (GCC 12 miscompiles larger coroutine frames here).

util::Result<IdentityRecord> judge_get(const std::string& normalized,
                                       util::Result<HttpResponse> sent) {
  if (!sent) {
    return util::fail(std::move(sent.error())
                          .context("identity service unreachable (GET /identity)")
                          .with_kind(util::ErrorKind::ServiceUnreachable));
  }
  auto text = sent->text();
  if (!text) return util::fail(std::move(text.error()).context("read identity response"));
  if (sent->status == 404) return util::fail("identity code " + normalized + " not found");
  if (!sent->succeeded())
    return util::fail("get identity failed: " + service::err_body(sent->status, *text));
  auto json = service::parse_json(*text);
  if (!json) {
    return util::fail(util::Error(service::not_the_service(*sent, *text))
                          .context("identity response is not valid JSON"));
  }

  IdentityRecord record;
  auto state = service::text_member(*json, "state");
  if (!state) return util::fail("identity response has no state");
  auto answered = service::text_member(*json, "code");
  if (!answered) return util::fail("identity response has no code");
  auto name = service::text_member(*json, "name");
  if (!name) return util::fail("identity response has no name");
  auto endpoint_id = service::text_member(*json, "endpointId");
  if (!endpoint_id) return util::fail("identity response has no endpointId");
  record.ticket = service::text_member(*json, "ticket");
  auto online = service::bool_member(*json, "online");
  if (!online) return util::fail("identity response has no online status");
  auto last_seen = service::u64_member(*json, "last_seen_secs");
  if (!last_seen) return util::fail("identity response has no last_seen_secs");
  if (*state != "registered") {
    return util::fail("identity service returned unexpected state " + util::quoted(*state));
  }
  if (normalize_code(*answered) != normalized) {
    return util::fail("identity service returned a different code than requested");
  }
  record.state = std::move(*state);
  record.code = std::move(*answered);
  record.name = std::move(*name);
  record.endpoint_id = std::move(*endpoint_id);
  record.online = *online;
  record.last_seen_secs = *last_seen;
  return record;
}

util::Result<std::string> judge_registration(const std::string& normalized,
                                             util::Result<HttpResponse> sent) {
  if (!sent) {
    return util::fail(std::move(sent.error())
                          .context("identity service unreachable (POST /identity)")
                          .with_kind(util::ErrorKind::ServiceUnreachable));
  }
  std::string token = sent->header_text("X-Edit-Token").value_or("");
  auto text = sent->text();
  if (!text)
    return util::fail(std::move(text.error()).context("read identity registration response"));
  if (sent->status == 409)
    return util::fail(util::Error("identity code " + normalized + " already exists")
                          .with_kind(util::ErrorKind::CodeTaken));
  if (!sent->succeeded()) {
    return util::fail("register identity failed: " + service::err_body(sent->status, *text));
  }
  auto json = service::parse_json(*text);
  if (!json) {
    return util::fail(util::Error(service::not_the_service(*sent, *text))
                          .context("identity registration response is not valid JSON"));
  }
  if (!valid_edit_token(token)) {
    return util::fail("register identity failed: server returned an invalid X-Edit-Token");
  }
  auto answered = service::text_member(*json, "code");
  if (!answered) return util::fail("identity registration response has no code");
  if (normalize_code(*answered) != normalized) {
    return util::fail("identity service registered a different code than requested");
  }
  return token;
}

util::Result<uint64_t> judge_heartbeat(util::Result<HttpResponse> sent) {
  if (!sent) {
    return util::fail(std::move(sent.error())
                          .context("identity service unreachable (PUT /identity)")
                          .with_kind(util::ErrorKind::ServiceUnreachable));
  }
  if (sent->succeeded()) {
    nlohmann::json json;
    if (auto text = sent->text()) json = nlohmann::json::parse(*text, nullptr, false);
    return service::u64_member(json, "pending_staging").value_or(0);
  }
  std::string text = sent->text().value_or("");
  return util::fail("identity heartbeat failed: " + service::err_body(sent->status, text));
}

util::Result<void> judge_status(util::Result<HttpResponse> sent) {
  if (!sent) {
    return util::fail(std::move(sent.error())
                          .context("identity service unreachable (PUT /identity status)")
                          .with_kind(util::ErrorKind::ServiceUnreachable));
  }
  if (sent->succeeded()) return {};
  std::string text = sent->text().value_or("");
  return util::fail("identity status update failed: " + service::err_body(sent->status, text));
}

service::ServiceClient::RequestBuilder json_builder(std::string method, std::string path,
                                                    nlohmann::json body,
                                                    std::optional<std::string> edit_token) {
  return [method = std::move(method), path = std::move(path), body = std::move(body),
          edit_token = std::move(edit_token)](const std::string& base) {
    HttpRequest r = service::json_request(method, base + path, body);
    if (edit_token) r.headers.emplace_back("X-Edit-Token", *edit_token);
    return r;
  };
}

service::ServiceClient::RequestBuilder get_builder(std::string path) {
  return [path = std::move(path)](const std::string& base) {
    HttpRequest r;
    r.url = base + path;
    return r;
  };
}

}  // namespace

asio::awaitable<util::Result<IdentityRecord>> IdentityClient::get(std::string code) const {
  auto normalized = normalize_identity_code(code);
  if (!normalized) co_return util::fail(std::move(normalized.error()));
  service::ServiceClient::RequestBuilder builder = get_builder(identity_path(*normalized));
  // Calls are made in statements of their own: GCC 12 mislays the temporaries of a
  // co_await expression.
  auto sending = client_.send("GET /identity", builder);
  auto sent = co_await std::move(sending);
  co_return judge_get(*normalized, std::move(sent));
}

asio::awaitable<util::Result<std::string>> IdentityClient::register_code(
    std::string code, std::string name, std::string endpoint_id, std::string ticket,
    std::optional<std::string> machine_id_hash, std::string client_version) const {
  auto normalized = normalize_identity_code(code);
  if (!normalized) co_return util::fail(std::move(normalized.error()));
  nlohmann::json body = registration_body(*normalized, name, endpoint_id, ticket);
  add_identity_metadata(body, machine_id_hash, client_version);
  service::ServiceClient::RequestBuilder builder =
      json_builder("POST", "/identity", std::move(body), std::nullopt);
  auto sending = client_.send("POST /identity", builder);
  auto sent = co_await std::move(sending);
  co_return judge_registration(*normalized, std::move(sent));
}

asio::awaitable<util::Result<uint64_t>> IdentityClient::heartbeat(
    std::string code, std::string edit_token, std::string name, std::string ticket,
    std::optional<std::string> machine_id_hash, std::string client_version) const {
  auto normalized = normalize_identity_code(code);
  if (!normalized) co_return util::fail(std::move(normalized.error()));
  nlohmann::json body = heartbeat_body(name, ticket);
  add_identity_metadata(body, machine_id_hash, client_version);
  service::ServiceClient::RequestBuilder builder =
      json_builder("PUT", identity_path(*normalized), std::move(body), edit_token);
  auto sending = client_.send("PUT /identity", builder);
  auto sent = co_await std::move(sending);
  co_return judge_heartbeat(std::move(sent));
}

asio::awaitable<util::Result<void>> IdentityClient::set_status(
    std::string code, std::string edit_token, std::string status,
    std::optional<std::string> machine_id_hash, std::string client_version) const {
  auto normalized = normalize_identity_code(code);
  if (!normalized) co_return util::fail(std::move(normalized.error()));
  if (!valid_edit_token(edit_token)) {
    co_return util::fail("identity status update requires a valid X-Edit-Token");
  }
  if (status != "online" && status != "offline") {
    co_return util::fail("invalid identity status " + util::quoted(status));
  }
  nlohmann::json body = status_body(status);
  add_identity_metadata(body, machine_id_hash, client_version);
  service::ServiceClient::RequestBuilder builder =
      json_builder("PUT", identity_path(*normalized), std::move(body), edit_token);
  auto sending = client_.send("PUT /identity status", builder);
  auto sent = co_await std::move(sending);
  co_return judge_status(std::move(sent));
}

}  // namespace room
