#include "service/response.h"

#include "util/decimal.h"
#include "util/encoding.h"
#include "util/utf8.h"

namespace service {

HttpRequest json_request(std::string method, std::string url, const nlohmann::json& body) {
  HttpRequest r;
  r.method = std::move(method);
  r.url = std::move(url);
  r.headers.emplace_back("Content-Type", "application/json");
  r.body = body.dump();
  return r;
}

std::string path_segment(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (plain) {
      out.push_back(char(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

util::Result<nlohmann::json> parse_json(std::string_view text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    return util::fail(e.what());
  }
}

namespace {

const nlohmann::json* member(const nlohmann::json& j, std::string_view key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return nullptr;
  return &*it;
}

}  // namespace

std::optional<std::string> text_member(const nlohmann::json& j, std::string_view key) {
  const nlohmann::json* m = member(j, key);
  if (!m || !m->is_string()) return std::nullopt;
  return m->get<std::string>();
}

std::optional<uint64_t> u64_member(const nlohmann::json& j, std::string_view key) {
  const nlohmann::json* m = member(j, key);
  if (!m) return std::nullopt;
  if (m->is_number_unsigned()) return m->get<uint64_t>();
  if (m->is_number_integer() && m->get<int64_t>() >= 0) return uint64_t(m->get<int64_t>());
  return std::nullopt;
}

std::optional<bool> bool_member(const nlohmann::json& j, std::string_view key) {
  const nlohmann::json* m = member(j, key);
  if (!m || !m->is_boolean()) return std::nullopt;
  return m->get<bool>();
}

namespace {

std::string first_characters(std::string_view body) {
  std::u32string chars = utf8::decode_lossy(body);
  if (chars.size() > 120) chars.resize(120);
  return utf8::encode(chars);
}

}  // namespace

std::optional<uint64_t> retry_after_secs(const HttpResponse& response) {
  auto value = response.header_text("Retry-After");
  if (!value) return std::nullopt;
  return util::parse_unsigned_decimal(*value);
}

std::string not_the_service(const HttpResponse& response, std::string_view body) {
  const std::string type = response.header_text("Content-Type").value_or("no content type");
  return "the answer is not the rendezvous service's (" + std::to_string(response.status) + " " +
         std::string(reason_phrase(response.status)) + ", " + type +
         "): " + util::quoted(first_characters(body));
}

std::string err_body(long status, std::string_view body) {
  std::string message;
  auto parsed = nlohmann::json::parse(body, nullptr, false);
  if (auto error = parsed.is_discarded() ? std::nullopt : text_member(parsed, "error")) {
    message = *error;
  } else {
    message = first_characters(body);
  }
  return std::to_string(status) + " " + std::string(reason_phrase(status)) + " " + message;
}

}  // namespace service
