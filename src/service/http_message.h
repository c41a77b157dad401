// What the HTTP(S) client of the rendezvous service sends and gets back, and the reading of an
// answer's head line by line, without the transfer machinery.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "service/settings.h"
#include "util/error.h"

namespace service {

struct HttpSettings {
  std::chrono::milliseconds connect_timeout = kConnectTimeout;
  std::chrono::milliseconds request_timeout = kRequestTimeout;
  std::string user_agent = std::string(kUserAgent);  // empty: no User-Agent header
  // Trust anchors to verify servers with instead of the system store (tests' own CA).
  std::optional<std::string> ca_file;
};

struct HttpResponse;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
  // When set, body bytes are handed here as they arrive instead of being kept in the response's
  // body; the head (status and headers) is complete by the first call. Returning false stops the
  // transfer, which then ends with the response's body_error set. Runs on the blocking pool.
  std::function<bool(const HttpResponse& head, std::string_view chunk)> body_sink;
  // When set, the request body (of `body_size` bytes, sent with that Content-Length) is read from
  // here piece by piece instead of from `body`: each call fills the buffer and returns the count,
  // 0 at the end; a failure stops the transfer. Runs on the blocking pool.
  std::function<util::Result<size_t>(std::span<char> buffer)> body_source;
  uint64_t body_size = 0;
};

struct HttpResponse {
  long status = 0;
  // Header names as the server sent them, values as raw bytes without surrounding blanks.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Set when the answer's head arrived but its body could not be read to the end.
  std::optional<std::string> body_error;

  // The first header of that name (case-insensitive), when its value holds only visible ASCII
  // characters and TAB.
  std::optional<std::string> header_text(std::string_view name) const;
  // The body as UTF-8 text with undecodable bytes replaced, or the reason it could not be read.
  util::Result<std::string> text() const;
  // A status of the 2xx class.
  bool succeeded() const { return status >= 200 && status <= 299; }
};

// A request that got no HTTP answer.
struct TransportError {
  enum class Kind { Timeout, Connect, Other };
  Kind kind = Kind::Other;
  std::string message;
};

using HttpResult = tl::expected<HttpResponse, TransportError>;

// The standard reason phrase of a status ("Not Found"), or "<unknown status code>".
std::string_view reason_phrase(long status);

// `s` without the blanks, CRs and LFs around it (a header line, a name or a value).
std::string_view strip_blanks(std::string_view s);

// Takes one line of an answer's head (a status line, a header or the blank line that ends the
// head) into `response`; `head_done` tells whether the head is complete. A new status line (after
// an interim 1xx answer) starts a new head.
void read_header_line(HttpResponse& response, bool& head_done, std::string_view line);

}  // namespace service
