// Small helpers that the room and identity clients share for building requests and judging
// answers: JSON bodies, members of a given type, path segments, and the service's error text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "service/http_message.h"
#include "util/error.h"

namespace service {

// A JSON request with the content type set.
HttpRequest json_request(std::string method, std::string url, const nlohmann::json& body);
// Percent-encodes everything but ASCII letters and digits.
std::string path_segment(std::string_view text);

// The parsed body, or the parser's error.
util::Result<nlohmann::json> parse_json(std::string_view text);
// The member `key` of an object when it is a text (null counts as missing).
std::optional<std::string> text_member(const nlohmann::json& j, std::string_view key);
// The member `key` when it is a non-negative integer that fits in 64 bits (no fraction, no
// exponent).
std::optional<uint64_t> u64_member(const nlohmann::json& j, std::string_view key);
std::optional<bool> bool_member(const nlohmann::json& j, std::string_view key);

// "Retry-After" in whole seconds: digits only with one optional leading "+", fitting 64 bits.
std::optional<uint64_t> retry_after_secs(const HttpResponse& response);

// Why an answer is not one the rendezvous service gives: its status, content type and first 120
// characters, for an answer a proxy, captive portal or another server gave in its place.
std::string not_the_service(const HttpResponse& response, std::string_view body);

// "{status} {reason} {message}": the JSON "error" text of the body, else its first 120 characters.
std::string err_body(long status, std::string_view body);

}  // namespace service
