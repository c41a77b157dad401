// Feeds arbitrary bytes, as a rendezvous server (or anything posing as one) may answer, to the
// readers of an answer's head and body: the head's lines must give a status of at most three
// digits and headers without surrounding blanks, the header texts handed out must be visible
// ASCII, and the body's readers must give UTF-8 texts and the service's error line without
// crashing. A path segment built from the body's text must decode back to it.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "service/response.h"
#include "util/utf8.h"

namespace {

bool visible(std::string_view text) {
  for (unsigned char c : text) {
    if (c != '\t' && (c < 0x20 || c > 0x7e)) return false;
  }
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void head(std::string_view text) {
  service::HttpResponse response;
  bool done = false;
  // libcurl hands the head over one line at a time, each with its line end.
  while (!text.empty()) {
    size_t end = text.find('\n');
    end = end == std::string_view::npos ? text.size() : end + 1;
    service::read_header_line(response, done, text.substr(0, end));
    text.remove_prefix(end);
  }
  if (response.status < 0 || response.status > 999) std::abort();
  for (const auto& [name, value] : response.headers) {
    if (service::strip_blanks(name) != name || service::strip_blanks(value) != value) std::abort();
    if (auto shown = response.header_text(name); shown && !visible(*shown)) std::abort();
  }
  (void)response.succeeded();
}

void body(std::string_view text, long status) {
  service::HttpResponse response;
  response.status = status;
  response.body = std::string(text);
  auto shown = response.text();
  if (!shown || !utf8::is_valid(*shown)) std::abort();
  if (auto parsed = service::parse_json(text)) {
    for (const char* key : {"error", "code", "roomCode", "expiresAt", "ok"}) {
      auto member = service::text_member(*parsed, key);
      if (member && !utf8::is_valid(*member)) std::abort();
      (void)service::u64_member(*parsed, key);
      (void)service::bool_member(*parsed, key);
    }
  }
  const std::string line = service::err_body(status, text);
  if (!line.starts_with(std::to_string(status) + " ") || !utf8::is_valid(line)) std::abort();
  // A path segment holds only letters, digits and escapes, and decodes to the bytes it came from.
  const std::string segment = service::path_segment(text.substr(0, 256));
  std::string decoded;
  for (size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] != '%') {
      if (!std::isalnum(static_cast<unsigned char>(segment[i]))) std::abort();
      decoded += segment[i];
      continue;
    }
    if (i + 2 >= segment.size()) std::abort();
    int high = hex_value(segment[i + 1]), low = hex_value(segment[i + 2]);
    if (high < 0 || low < 0) std::abort();
    decoded += char(high * 16 + low);
    i += 2;
  }
  if (decoded != text.substr(0, 256)) std::abort();
}

}  // namespace

// The first byte picks the part: even for the head, odd for the body (its status from the byte).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    head(text);
  } else {
    body(text, 200 + long(data[0] >> 1) * 3);
  }
  return 0;
}
