// The HTTP(S) client of the rendezvous service on libcurl: one request at a time per call, a pool
// of reusable handles (and so of kept-alive connections) per client, awaitable and abandonable.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "service/http_message.h"
#include "service/settings.h"
#include "util/asio.h"
#include "util/error.h"

namespace service {

class HttpClient {
 public:
  static util::Result<std::shared_ptr<HttpClient>> create(HttpSettings settings = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Sends the request on the blocking pool. Redirects are not followed. Abandoning the wait (a
  // cancelled task, a caller's time limit) aborts the transfer.
  asio::awaitable<HttpResult> perform(HttpRequest request);

  const HttpSettings& settings() const { return settings_; }

  struct Impl;

 private:
  explicit HttpClient(HttpSettings settings);
  HttpSettings settings_;
  std::shared_ptr<Impl> impl_;
};

}  // namespace service
