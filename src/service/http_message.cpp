/*
 * Turns raw header lines into an HttpResponse and reads values back out of it. The transfer's
 * header callback passes one line at a time to read_header_line, which keeps its state in the
 * response and in the caller's head_done flag, so lines must come in the order received.
 */
#include "service/http_message.h"

#include <algorithm>

#include "util/decimal.h"
#include "util/utf8.h"

namespace service {
namespace {

// Folds ASCII letters only, so the result does not depend on the locale.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// Line ends are cut at the back, so a bare line end becomes empty, which is how read_header_line
// finds the end of a head. The result points into the argument's storage and must not outlive it.
std::string_view strip_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

void read_header_line(HttpResponse& response, bool& head_done, std::string_view line) {
  if (line.rfind("HTTP/", 0) == 0) {
    // A new status line (after an interim 1xx answer) starts a new head.
    response.headers.clear();
    // After an interim 100 and its blank line the flag is already true; left so, a transfer that
    // broke off inside the next head would pass for an answered one.
    head_done = false;
    // The status as the line gives it, so a body sink already sees it; a code of more than three
    // digits is none.
    size_t space = line.find(' ');
    std::string_view code = space == std::string_view::npos ? "" : line.substr(space + 1);
    // From "200 OK" this leaves "200". When the digits run to the end of the text the search gives
    // npos, which min turns into the full length.
    code = code.substr(0, std::min(code.find_first_not_of("0123456789"), code.size()));
    std::optional<uint64_t> status =
        code.size() <= 3 ? util::parse_unsigned_decimal(code) : std::nullopt;
    response.status = status ? long(*status) : 0;
  } else if (strip_blanks(line).empty()) {
    head_done = true;
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    // Splits at the first colon, so "X: a:80" gives the name "X" and the value "a:80". Repeated
    // names stay separate entries in order of arrival; a line without a colon is dropped.
    response.headers.emplace_back(std::string(strip_blanks(line.substr(0, colon))),
                                  std::string(strip_blanks(line.substr(colon + 1))));
  }
}

// The first header of that name decides: if its value holds a byte other than tab and printable
// ASCII, the answer is empty, even when a later one of the same name would pass.
std::optional<std::string> HttpResponse::header_text(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    if (!iequals(n, name)) continue;
    for (unsigned char c : v) {
      if (c != '\t' && (c < 0x20 || c > 0x7e)) return std::nullopt;
    }
    return v;
  }
  return std::nullopt;
}

// A body that broke off is an error here, even though the part that arrived may be in body.
util::Result<std::string> HttpResponse::text() const {
  if (body_error) return util::fail("error decoding response body: " + *body_error);
  return utf8::to_valid(body);
}

// The views point at string literals, so they stay valid for the whole run of the program.
std::string_view reason_phrase(long status) {
  switch (status) {
    case 100:
      return "Continue";
    case 101:
      return "Switching Protocols";
    case 102:
      return "Processing";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 203:
      return "Non Authoritative Information";
    case 204:
      return "No Content";
    case 205:
      return "Reset Content";
    case 206:
      return "Partial Content";
    case 207:
      return "Multi-Status";
    case 208:
      return "Already Reported";
    case 226:
      return "IM Used";
    case 300:
      return "Multiple Choices";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 305:
      return "Use Proxy";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 407:
      return "Proxy Authentication Required";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 411:
      return "Length Required";
    case 412:
      return "Precondition Failed";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 416:
      return "Range Not Satisfiable";
    case 417:
      return "Expectation Failed";
    case 418:
      return "I'm a teapot";
    case 421:
      return "Misdirected Request";
    case 422:
      return "Unprocessable Entity";
    case 423:
      return "Locked";
    case 424:
      return "Failed Dependency";
    case 426:
      return "Upgrade Required";
    case 428:
      return "Precondition Required";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 451:
      return "Unavailable For Legal Reasons";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    case 505:
      return "HTTP Version Not Supported";
    case 506:
      return "Variant Also Negotiates";
    case 507:
      return "Insufficient Storage";
    case 508:
      return "Loop Detected";
    case 510:
      return "Not Extended";
    case 511:
      return "Network Authentication Required";
    // Also reached for 0, the status read_header_line stores when it finds no usable code.
    default:
      return "<unknown status code>";
  }
}

}  // namespace service
