#include "service/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "util/decimal.h"
#include "util/guarded_call.h"
#include "util/runtime.h"
#include "util/utf8.h"

namespace service {
namespace {

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view strip_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

TransportError::Kind kind_of(CURLcode rc) {
  switch (rc) {
    case CURLE_OPERATION_TIMEDOUT:
      return TransportError::Kind::Timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
      return TransportError::Kind::Connect;
    default:
      return TransportError::Kind::Other;
  }
}

std::once_flag curl_init_once;
bool curl_init_ok = false;

// One transfer as the worker thread fills it.
struct Transfer {
  HttpResponse response;
  const HttpRequest* request = nullptr;
  bool head_done = false;
  std::atomic<bool> abandoned{false};
  // Why a callback gave up on the transfer because something in it threw.
  std::optional<std::string> callback_failure;
};

size_t take_header_line(Transfer& t, const char* data, size_t length) {
  std::string_view line(data, length);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new status line (after an interim 1xx answer) starts a new head.
    t.response.headers.clear();
    t.head_done = false;
    // The status as the line gives it, so a body sink already sees it; a code of more than three
    // digits is none.
    size_t space = line.find(' ');
    std::string_view code = space == std::string_view::npos ? "" : line.substr(space + 1);
    code = code.substr(0, std::min(code.find_first_not_of("0123456789"), code.size()));
    std::optional<uint64_t> status =
        code.size() <= 3 ? util::parse_unsigned_decimal(code) : std::nullopt;
    t.response.status = status ? long(*status) : 0;
  } else if (strip_blanks(line).empty()) {
    t.head_done = true;
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    t.response.headers.emplace_back(std::string(strip_blanks(line.substr(0, colon))),
                                    std::string(strip_blanks(line.substr(colon + 1))));
  }
  return line.size();
}

// libcurl is C: a callback body that throws ends the transfer with the callback's abort value,
// and the reason becomes the transfer's error text.
auto failure_of(Transfer* t) {
  return [t](std::string_view why) {
    t->callback_failure = "transfer callback failed: " + std::string(why);
  };
}

size_t on_header(char* data, size_t size, size_t count, void* user) noexcept {
  auto* t = static_cast<Transfer*>(user);
  return util::call_guarded(
      size_t(0), [&] { return take_header_line(*t, data, size * count); }, failure_of(t));
}

size_t on_body(char* data, size_t size, size_t count, void* user) noexcept {
  auto* t = static_cast<Transfer*>(user);
  auto body = [&]() -> size_t {
    std::string_view chunk(data, size * count);
    if (t->request && t->request->body_sink) {
      return t->request->body_sink(t->response, chunk) ? chunk.size() : 0;
    }
    t->response.body.append(chunk);
    return chunk.size();
  };
  return util::call_guarded(size_t(0), body, failure_of(t));
}

size_t on_read(char* data, size_t size, size_t count, void* user) noexcept {
  auto* t = static_cast<Transfer*>(user);
  auto body = [&]() -> size_t {
    auto piece = t->request->body_source(std::span<char>(data, size * count));
    return piece ? *piece : CURL_READFUNC_ABORT;
  };
  return util::call_guarded(size_t(CURL_READFUNC_ABORT), body, failure_of(t));
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
  return static_cast<Transfer*>(user)->abandoned.load() ? 1 : 0;
}

}  // namespace

struct HttpClient::Impl {
  HttpSettings settings;
  std::mutex mutex;
  std::vector<CURL*> idle;  // handles keep their connections between requests

  ~Impl() {
    for (CURL* h : idle) curl_easy_cleanup(h);
  }

  CURL* take() {
    {
      std::lock_guard lock(mutex);
      if (!idle.empty()) {
        CURL* h = idle.back();
        idle.pop_back();
        return h;
      }
    }
    return curl_easy_init();
  }

  void give_back(CURL* h) {
    curl_easy_reset(h);
    std::lock_guard lock(mutex);
    idle.push_back(h);
  }

  HttpResult run(const HttpRequest& req, Transfer& t) {
    CURL* h = take();
    if (!h)
      return tl::unexpected(TransportError{TransportError::Kind::Other, "curl_easy_init failed"});
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : req.headers) {
      headers = curl_slist_append(headers, (name + ": " + value).c_str());
    }
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(h, CURLOPT_URL, req.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    if (!settings.user_agent.empty()) {
      curl_easy_setopt(h, CURLOPT_USERAGENT, settings.user_agent.c_str());
    }
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(settings.connect_timeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(settings.request_timeout.count()));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    if (settings.ca_file) curl_easy_setopt(h, CURLOPT_CAINFO, settings.ca_file->c_str());
    t.request = &req;
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    if (req.method == "GET") {
      curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, req.method.c_str());
    }
    if (req.body_source) {
      curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(h, CURLOPT_READFUNCTION, on_read);
      curl_easy_setopt(h, CURLOPT_READDATA, &t);
      curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(req.body_size));
    } else if (req.body) {
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, req.body->data());
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(req.body->size()));
    }
    CURLcode rc = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    give_back(h);

    std::string detail = t.callback_failure ? *t.callback_failure
                         : errbuf[0]        ? std::string(strip_blanks(errbuf))
                                            : curl_easy_strerror(rc);
    if (rc == CURLE_OK || (t.head_done && status > 0)) {
      t.response.status = status;
      if (rc != CURLE_OK) t.response.body_error = detail;
      return std::move(t.response);
    }
    std::string message = "error sending request for url (" + req.url + "): " + detail;
    return tl::unexpected(TransportError{kind_of(rc), std::move(message)});
  }
};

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

util::Result<std::string> HttpResponse::text() const {
  if (body_error) return util::fail("error decoding response body: " + *body_error);
  return utf8::to_valid(body);
}

HttpClient::HttpClient(HttpSettings settings)
    : settings_(std::move(settings)), impl_(std::make_shared<Impl>()) {
  impl_->settings = settings_;
}

HttpClient::~HttpClient() = default;

util::Result<std::shared_ptr<HttpClient>> HttpClient::create(HttpSettings settings) {
  std::call_once(curl_init_once, [] { curl_init_ok = curl_global_init(CURL_GLOBAL_DEFAULT) == 0; });
  if (!curl_init_ok) return util::fail("curl_global_init failed");
  return std::shared_ptr<HttpClient>(new HttpClient(std::move(settings)));
}

asio::awaitable<HttpResult> HttpClient::perform(HttpRequest request) {
  using Channel = asio::experimental::concurrent_channel<void(asio::error_code, bool)>;
  struct Shared {
    explicit Shared(asio::any_io_executor ex) : done(ex, 1) {}
    Channel done;
    Transfer transfer;
    std::optional<HttpResult> result;
  };
  // The channel belongs to the runtime's context, which outlives every caller: the pool task may
  // drop the last reference after a caller with a private io_context (a blocking probe) has
  // destroyed it. The wake-up still runs on the awaiting coroutine's own executor.
  auto shared = std::make_shared<Shared>(rt::Runtime::get().executor());
  asio::post(rt::Runtime::get().blocking_pool(),
             [shared, impl = impl_, request = std::move(request)] {
               shared->result = impl->run(request, shared->transfer);
               shared->done.try_send(asio::error_code{}, true);
             });
  auto [ec, done] = co_await shared->done.async_receive(rt::use_tuple);
  if (ec || !done || !shared->result) {
    shared->transfer.abandoned.store(true);
    co_return tl::unexpected(TransportError{TransportError::Kind::Other, "request abandoned"});
  }
  co_return std::move(*shared->result);
}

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
    default:
      return "<unknown status code>";
  }
}

}  // namespace service
