/*
 * Runs blocking libcurl transfers for coroutines. The awaiting side posts the work to the blocking
 * pool and waits on a channel; on the pool thread, run borrows a curl handle, sets it up from the
 * request and settings, and lets the callbacks fill a Transfer. The Transfer and the result live
 * in one shared block that outlasts whichever side ends first. A waiter that gives up sets the
 * abandoned flag, which the progress callback polls.
 */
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

// A connect phase that runs out of time also arrives as CURLE_OPERATION_TIMEDOUT, so it counts as
// Timeout, not Connect.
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
// Written inside call_once, which also makes the value visible to each thread that passes it; a
// failed initialisation is not tried again.
bool curl_init_ok = false;

// One transfer as the worker thread fills it.
struct Transfer {
  HttpResponse response;
  const HttpRequest* request = nullptr;
  bool head_done = false;
  // Set by the waiting side while the worker may still be in the transfer, hence atomic.
  std::atomic<bool> abandoned{false};
  // Why a callback gave up on the transfer because something in it threw.
  std::optional<std::string> callback_failure;
};

size_t take_header_line(Transfer& t, const char* data, size_t length) {
  read_header_line(t.response, t.head_done, std::string_view(data, length));
  return length;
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
      // The sink sees the response with the status and headers read so far. When it refuses,
      // returning 0 for a chunk that has bytes makes libcurl stop with a write error.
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
    // An empty optional aborts the upload; a piece of 0 bytes tells libcurl that the body has
    // ended.
    return piece ? *piece : CURL_READFUNC_ABORT;
  };
  return util::call_guarded(size_t(CURL_READFUNC_ABORT), body, failure_of(t));
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
  // A nonzero return makes libcurl abort the transfer. It calls this regularly, also while no data
  // moves.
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

  // A handle belongs to one run from here until give_back, as an easy handle must not be used by
  // two threads at once.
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
    // The reset drops the options, which point at the request, the Transfer and run's error
    // buffer, but keeps the open connections. It has to come before the push, after which another
    // thread may take the handle.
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
    // A name with nothing after the colon removes the header; libcurl could otherwise announce a
    // larger body with "Expect: 100-continue" and hold it back for the answer.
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
      // libcurl does not copy these bytes; they stay in req, which outlasts curl_easy_perform.
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, req.body->data());
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(req.body->size()));
    }
    CURLcode rc = curl_easy_perform(h);
    long status = 0;
    // Has to be read before give_back, after which the handle may already serve another transfer.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    give_back(h);

    std::string detail = t.callback_failure ? *t.callback_failure
                         : errbuf[0]        ? std::string(strip_blanks(errbuf))
                                            : curl_easy_strerror(rc);
    // Once a full head has arrived the request counts as answered, even if the body broke off: a
    // 200 whose connection drops midway comes back with status 200 and body_error set, so
    // ServiceClient does not send it again. Without a head it is a TransportError, which is
    // retried there.
    if (rc == CURLE_OK || (t.head_done && status > 0)) {
      t.response.status = status;
      if (rc != CURLE_OK) t.response.body_error = detail;
      return std::move(t.response);
    }
    std::string message = "error sending request for url (" + req.url + "): " + detail;
    return tl::unexpected(TransportError{kind_of(rc), std::move(message)});
  }
};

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
  // Owned by both the coroutine and the pool task. The channel has room for one message, so a
  // signal sent before the coroutine starts to receive is kept.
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
  // Captures impl_ and not the client, so the handles and settings stay alive if the client goes
  // away during the transfer.
  asio::post(rt::Runtime::get().blocking_pool(),
             [shared, impl = impl_, request = std::move(request)] {
               shared->result = impl->run(request, shared->transfer);
               // Comes after the result is stored, because the receiver reads it as soon as this
               // signal arrives.
               shared->done.try_send(asio::error_code{}, true);
             });
  auto [ec, done] = co_await shared->done.async_receive(rt::use_tuple);
  // The error code is tested first: after a cancelled wait the worker may still be writing result,
  // so it must not be looked at.
  if (ec || !done || !shared->result) {
    shared->transfer.abandoned.store(true);
    co_return tl::unexpected(TransportError{TransportError::Kind::Other, "request abandoned"});
  }
  co_return std::move(*shared->result);
}

}  // namespace service
