#include "update/update_http.h"

#include <system_error>

#include <fmt/format.h>

#include "util/runtime.h"

namespace update {

util::Result<std::shared_ptr<service::HttpClient>> make_update_client(
    std::chrono::milliseconds total_timeout, const UpdateServer& server) {
  service::HttpSettings settings;
  // The whole request shares one limit, so connecting may use all of it.
  settings.connect_timeout = total_timeout;
  settings.request_timeout = total_timeout;
  settings.user_agent = std::string(kUpdateUserAgent);
  settings.ca_file = server.ca_file;
  return service::HttpClient::create(std::move(settings));
}

std::string status_error_text(long status, std::string_view url) {
  return fmt::format("HTTP status {} error ({} {}) for url ({})",
                     status < 500 ? "client" : "server", status, service::reason_phrase(status),
                     url);
}

util::Result<void> start_on_runtime(asio::awaitable<void> task) {
  try {
    rt::Runtime::get().start();
  } catch (const std::system_error& e) {
    return util::fail(util::Error::from_os(e.code()));
  }
  // The task reports its own end; no caller aborts it, so it runs detached.
  rt::spawn_with(rt::TaskLocals{}, std::move(task)).detach();
  return {};
}

}  // namespace update
