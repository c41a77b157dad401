#include "port_mapping/upnp/igd.h"

// GCC 12 reports a false mismatched-new-delete on the frames of large coroutines.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <curl/curl.h>
#include <sodium.h>

#include <array>
#include <atomic>
#include <charconv>
#include <memory>
#include <mutex>

#include "port_mapping/log.h"
#include "port_mapping/upnp/xml.h"
#include "util/encoding.h"
#include "util/guarded_call.h"
#include "util/runtime.h"

namespace port_mapping::upnp {

namespace {

constexpr std::string_view kDeviceType = "urn:schemas-upnp-org:device:InternetGatewayDevice:1";
constexpr std::string_view kServiceV1 = "urn:schemas-upnp-org:service:WANIPConnection:1";
constexpr std::string_view kServiceV2 = "urn:schemas-upnp-org:service:WANIPConnection:2";
// Gateway answers are small; anything larger is refused rather than buffered.
constexpr size_t kMaxBody = 256 * 1024;
constexpr long kConnectTimeoutMs = 2000;
constexpr long kRequestTimeoutMs = long(kRequestTimeout.count());
constexpr int kFaultConflict = 718;
constexpr int kFaultOnlyPermanent = 725;

struct HttpAnswer {
  long status = 0;
  std::string body;
};

// libcurl is C: a failed append ends the transfer (as a write error) instead of unwinding.
size_t collect(char* data, size_t size, size_t n, void* user) noexcept {
  auto* body = static_cast<std::string*>(user);
  auto append = [&] {
    if (body->size() + size * n > kMaxBody) return size_t(0);
    body->append(data, size * n);
    return size * n;
  };
  return util::call_guarded(size_t(0), append, [](std::string_view) {});
}

struct CurlList {
  curl_slist* list = nullptr;
  ~CurlList() { curl_slist_free_all(list); }
  void add(const std::string& s) { list = curl_slist_append(list, s.c_str()); }
};

// libcurl looks at this between its waits; once the exchange is abandoned, it ends the transfer.
int end_if_abandoned(void* abandoned, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
  return static_cast<const std::atomic<bool>*>(abandoned)->load() ? 1 : 0;
}

using HttpResult = tl::expected<HttpAnswer, IgdError>;

// One blocking HTTP exchange on the LAN; redirects are not followed.
HttpResult http(const std::string& url, const std::string* post_body,
                const std::vector<std::string>& headers, long timeout_ms,
                const std::atomic<bool>& abandoned) {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return tl::unexpected(IgdError{IgdError::Kind::Http, "curl_easy_init failed"});
  HttpAnswer answer;
  CurlList list;
  for (const auto& h : headers) list.add(h);
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeout_ms, kConnectTimeoutMs));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeout_ms);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.list);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, end_if_abandoned);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &abandoned);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  if (post_body) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, post_body->c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(post_body->size()));
  }
  CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) return tl::unexpected(IgdError{IgdError::Kind::Http, curl_easy_strerror(rc)});
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
  return answer;
}

// One exchange on the blocking pool that a stopped attempt does not wait for: when the awaiting
// task is cancelled, this returns at once and the exchange ends at libcurl's next look at it,
// instead of holding the attempt until a gateway that stopped answering times out.
asio::awaitable<HttpResult> exchange(std::string url, std::optional<std::string> post_body,
                                     std::vector<std::string> headers, long timeout_ms) {
  struct Pending {
    explicit Pending(asio::any_io_executor ex) : done(ex, 1) {}
    std::atomic<bool> abandoned{false};
    std::mutex mutex;
    std::optional<HttpResult> result;
    asio::experimental::concurrent_channel<void(asio::error_code, bool)> done;
  };
  // Set on every way out, also when the wait is cancelled before it begins.
  struct Abandon {
    std::shared_ptr<Pending> pending;
    ~Abandon() { pending->abandoned = true; }
  };
  auto pending = std::make_shared<Pending>(co_await asio::this_coro::executor);
  Abandon abandon{pending};
  auto job = [pending, url = std::move(url), post_body = std::move(post_body),
              headers = std::move(headers), timeout_ms] {
    HttpResult r =
        http(url, post_body ? &*post_body : nullptr, headers, timeout_ms, pending->abandoned);
    {
      std::lock_guard lock(pending->mutex);
      pending->result = std::move(r);
    }
    pending->done.close();
  };
  asio::post(rt::Runtime::get().blocking_pool(), std::move(job));
  co_await pending->done.async_receive(rt::use_tuple);
  std::lock_guard lock(pending->mutex);
  if (!pending->result) {
    co_return tl::unexpected(IgdError{IgdError::Kind::Http, "exchange abandoned"});
  }
  co_return std::move(*pending->result);
}

// `relative` resolved against `base`; none when either does not parse as an http URL.
std::optional<std::string> resolve_url(const std::string& base, const std::string& relative) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
  if (!u || curl_url_set(u.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) return std::nullopt;
  if (curl_url_set(u.get(), CURLUPART_URL, relative.c_str(), 0) != CURLUE_OK) return std::nullopt;
  char* scheme = nullptr;
  char* out = nullptr;
  std::optional<std::string> result;
  if (curl_url_get(u.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      std::string_view(scheme) == "http" &&
      curl_url_get(u.get(), CURLUPART_URL, &out, 0) == CURLUE_OK) {
    result = out;
  }
  curl_free(scheme);
  curl_free(out);
  return result;
}

// The IPv4 address and port of an http URL.
std::optional<asio::ip::tcp::endpoint> url_endpoint(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  char* host = nullptr;
  char* port = nullptr;
  std::optional<asio::ip::tcp::endpoint> result;
  if (curl_url_get(u.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(u.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    asio::error_code ec;
    auto ip = asio::ip::make_address_v4(host, ec);
    unsigned p = 0;
    std::string_view ps(port);
    auto [end, pec] = std::from_chars(ps.data(), ps.data() + ps.size(), p);
    if (!ec && pec == std::errc() && end == ps.data() + ps.size() && p > 0 && p <= 65535) {
      result = asio::ip::tcp::endpoint(ip, uint16_t(p));
    }
  }
  curl_free(host);
  curl_free(port);
  return result;
}

std::string_view protocol_text(Protocol p) {
  return p == Protocol::Udp ? "UDP" : "TCP";
}

using Args = std::vector<std::pair<std::string_view, std::string>>;

std::string soap_body(const Gateway& gw, std::string_view action, const Args& args) {
  std::string body =
      "<?xml version=\"1.0\"?>\r\n"
      "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:";
  body += action;
  body += " xmlns:u=\"" + xml::escape(gw.service_type) + "\">";
  for (const auto& [name, value] : args) {
    body += "<" + std::string(name) + ">" + xml::escape(value) + "</" + std::string(name) + ">";
  }
  body += "</u:";
  body += action;
  body += "></s:Body></s:Envelope>\r\n";
  return body;
}

std::vector<std::string> soap_headers(const Gateway& gw, std::string_view action) {
  std::vector<std::string> headers;
  headers.push_back("Content-Type: text/xml; charset=\"utf-8\"");
  headers.push_back("SOAPAction: \"" + gw.service_type + "#" + std::string(action) + "\"");
  headers.push_back("Expect:");
  return headers;
}

// Runs one SOAP action and hands back the contents of its "<action>Response" element.
asio::awaitable<tl::expected<std::string, IgdError>> soap(const Gateway& gw,
                                                          std::string_view action, Args args) {
  std::string body = soap_body(gw, action, args);
  std::vector<std::string> headers = soap_headers(gw, action);
  std::string url = gw.control_url;
  auto answer =
      co_await exchange(std::move(url), std::move(body), std::move(headers), kRequestTimeoutMs);
  if (!answer) co_return tl::unexpected(answer.error());
  if (answer->status != 200)
    co_return tl::unexpected(fault_from_answer(answer->status, answer->body));
  auto found = xml::elements(answer->body, std::string(action) + "Response");
  if (found.empty()) {
    co_return tl::unexpected(IgdError{IgdError::Kind::InvalidResponse,
                                      "no " + std::string(action) + "Response element"});
  }
  co_return std::string(found.front());
}

Args mapping_args(Protocol proto, uint16_t external_port, asio::ip::tcp::endpoint internal,
                  uint32_t lease, std::string_view description) {
  return {{"NewRemoteHost", std::string()},
          {"NewExternalPort", std::to_string(external_port)},
          {"NewProtocol", std::string(protocol_text(proto))},
          {"NewInternalPort", std::to_string(internal.port())},
          {"NewInternalClient", internal.address().to_string()},
          {"NewEnabled", "1"},
          {"NewPortMappingDescription", std::string(description)},
          {"NewLeaseDuration", std::to_string(lease)}};
}

std::optional<uint16_t> parse_port(std::string_view text) {
  unsigned v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || v > 65535) return std::nullopt;
  return uint16_t(v);
}

// Answers to an M-SEARCH: an HTTP-like status line and headers.
std::optional<std::string> ssdp_location(std::string_view answer) {
  if (!answer.starts_with("HTTP/1.1 200") && !answer.starts_with("HTTP/1.0 200")) {
    return std::nullopt;
  }
  size_t pos = 0;
  while (pos < answer.size()) {
    size_t eol = answer.find('\n', pos);
    std::string_view line = answer.substr(pos, eol == std::string_view::npos ? eol : eol - pos);
    pos = eol == std::string_view::npos ? answer.size() : eol + 1;
    auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name;
    for (char ch : util::trim(line.substr(0, colon)))
      name.push_back(char(std::tolower(uint8_t(ch))));
    if (name == "location") return std::string(util::trim(line.substr(colon + 1)));
  }
  return std::nullopt;
}

// Fetches and reads the device description at `url`.
asio::awaitable<tl::expected<Gateway, IgdError>> describe(std::string url, long timeout_ms) {
  auto described = co_await exchange(url, std::nullopt, {}, timeout_ms);
  if (!described) co_return tl::unexpected(described.error());
  if (described->status != 200) {
    co_return tl::unexpected(IgdError{IgdError::Kind::Http, "description answered HTTP status " +
                                                                std::to_string(described->status)});
  }
  co_return gateway_from_description(url, described->body);
}

}  // namespace

std::string Gateway::url_text() const {
  return root_url;
}

IgdError fault_from_answer(long status, std::string_view body) {
  auto code_text = xml::text_of(body, "errorCode");
  int code = 0;
  if (code_text) {
    auto [p, ec] = std::from_chars(code_text->data(), code_text->data() + code_text->size(), code);
    if (ec != std::errc() || p != code_text->data() + code_text->size()) code = 0;
  }
  if (code == 0) {
    return IgdError{IgdError::Kind::Http, "HTTP status " + std::to_string(status)};
  }
  if (code == kFaultOnlyPermanent) {
    return IgdError{IgdError::Kind::OnlyPermanentLeasesSupported, "", code};
  }
  auto description = xml::text_of(body, "errorDescription").value_or("");
  // The description is the gateway's text; keep it printable and short in log lines.
  std::string clean;
  for (char ch : description.substr(0, 120)) clean.push_back(ch >= 0x20 && ch < 0x7f ? ch : '?');
  return IgdError{IgdError::Kind::Fault, clean, code};
}

tl::expected<Gateway, IgdError> gateway_from_description(std::string_view location,
                                                         std::string_view description) {
  auto bad = [](std::string what) {
    return tl::unexpected(IgdError{IgdError::Kind::NoIgd, std::move(what)});
  };
  auto endpoint = url_endpoint(std::string(location));
  if (!endpoint) return bad("location is not an http URL with an IPv4 address");
  std::string base = xml::text_of(description, "URLBase").value_or("");
  if (base.empty()) base = std::string(location);
  for (auto service : xml::elements(description, "service")) {
    auto type = xml::text_of(service, "serviceType");
    if (!type || (*type != kServiceV1 && *type != kServiceV2)) continue;
    auto control = xml::text_of(service, "controlURL");
    if (!control || control->empty()) continue;
    auto url = resolve_url(base, *control);
    if (!url) continue;
    // Requests go only to the host that answered the search.
    auto control_endpoint = url_endpoint(*url);
    if (!control_endpoint || control_endpoint->address() != endpoint->address()) continue;
    Gateway gw;
    gw.addr = *endpoint;
    gw.root_url = std::string(location);
    gw.control_url = *url;
    gw.service_type = *type;
    gw.supports_add_any = *type == kServiceV2;
    return gw;
  }
  return bad("no WANIPConnection service");
}

asio::awaitable<tl::expected<Gateway, std::variant<IoError, IgdError>>> search(
    SearchOptions options) {
  using Result = tl::expected<Gateway, std::variant<IoError, IgdError>>;
  auto ex = co_await asio::this_coro::executor;
  auto deadline = std::chrono::steady_clock::now() + options.timeout;
  asio::ip::udp::socket socket(ex);
  asio::error_code ec;
  socket.open(asio::ip::udp::v4(), ec);
  if (!ec && options.interface && options.target.address().is_multicast()) {
    socket.set_option(asio::ip::multicast::outbound_interface(*options.interface), ec);
  }
  if (ec) co_return Result(tl::unexpect, IoError::from(ec));
  unsigned mx = unsigned(std::max<int64_t>(1, options.timeout.count() / 1000));
  std::string request =
      "M-SEARCH * HTTP/1.1\r\n"
      "HOST: 239.255.255.250:1900\r\n"
      "MAN: \"ssdp:discover\"\r\n"
      "MX: " +
      std::to_string(mx) +
      "\r\n"
      "ST: " +
      std::string(kDeviceType) + "\r\n\r\n";
  auto [sec, sent] =
      co_await socket.async_send_to(asio::buffer(request), options.target, rt::use_tuple);
  (void)sent;
  if (sec) co_return Result(tl::unexpect, IoError::from(sec));
  std::optional<IgdError> last;
  std::array<char, 2048> buffer{};
  while (true) {
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer timer(ex, deadline);
    asio::ip::udp::endpoint from;
    auto got = co_await (socket.async_receive_from(asio::buffer(buffer), from, rt::use_tuple) ||
                         timer.async_wait(rt::use_tuple));
    if (got.index() == 1) break;
    auto [rec, n] = std::get<0>(got);
    if (rec) {
      if (rec == asio::error::operation_aborted) break;
      continue;
    }
    auto location = ssdp_location(std::string_view(buffer.data(), n));
    if (!location) continue;
    auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    long timeout_ms = std::max<long>(1, long(remaining.count()));
    auto gw = co_await describe(*location, timeout_ms);
    if (gw) co_return *gw;
    last = gw.error();
  }
  if (last) co_return Result(tl::unexpect, *last);
  co_return Result(tl::unexpect, IoError::timed_out("UPnP gateway discovery timed out"));
}

asio::awaitable<tl::expected<asio::ip::address, IgdError>> get_external_ip(const Gateway& gw) {
  auto answer = co_await soap(gw, "GetExternalIPAddress", Args{});
  if (!answer) co_return tl::unexpected(answer.error());
  auto text = xml::text_of(*answer, "NewExternalIPAddress");
  asio::error_code ec;
  auto ip = asio::ip::make_address(text.value_or(""), ec);
  if (!text || ec) {
    co_return tl::unexpected(IgdError{IgdError::Kind::InvalidResponse, "no external IP address"});
  }
  co_return ip;
}

asio::awaitable<tl::expected<void, IgdError>> add_port(const Gateway& gw, Protocol proto,
                                                       uint16_t external_port,
                                                       asio::ip::tcp::endpoint internal,
                                                       uint32_t lease_seconds,
                                                       std::string_view description) {
  auto answer =
      co_await soap(gw, "AddPortMapping",
                    mapping_args(proto, external_port, internal, lease_seconds, description));
  if (!answer) co_return tl::unexpected(answer.error());
  co_return tl::expected<void, IgdError>{};
}

asio::awaitable<tl::expected<uint16_t, IgdError>> add_any_port(const Gateway& gw, Protocol proto,
                                                               asio::ip::tcp::endpoint internal,
                                                               uint32_t lease_seconds,
                                                               std::string_view description) {
  if (gw.supports_add_any) {
    auto answer =
        co_await soap(gw, "AddAnyPortMapping",
                      mapping_args(proto, internal.port(), internal, lease_seconds, description));
    if (!answer) co_return tl::unexpected(answer.error());
    auto port = parse_port(xml::text_of(*answer, "NewReservedPort").value_or("x"));
    if (!port) {
      co_return tl::unexpected(IgdError{IgdError::Kind::InvalidResponse, "no reserved port"});
    }
    co_return *port;
  }
  // A version-1 service has no any-port action: try the internal port, then a few random ones,
  // moving on only when the port is taken.
  std::vector<uint16_t> candidates{internal.port()};
  for (int i = 0; i < 3; ++i)
    candidates.push_back(uint16_t(1024 + randombytes_uniform(65536 - 1024)));
  IgdError last{IgdError::Kind::Fault, "ConflictInMappingEntry", kFaultConflict};
  for (uint16_t port : candidates) {
    auto added = co_await add_port(gw, proto, port, internal, lease_seconds, description);
    if (added) co_return port;
    last = added.error();
    if (last.kind != IgdError::Kind::Fault || last.fault_code != kFaultConflict) break;
  }
  co_return tl::unexpected(last);
}

asio::awaitable<tl::expected<void, IgdError>> remove_port(const Gateway& gw, Protocol proto,
                                                          uint16_t external_port) {
  Args args;
  args.emplace_back("NewRemoteHost", std::string());
  args.emplace_back("NewExternalPort", std::to_string(external_port));
  args.emplace_back("NewProtocol", std::string(protocol_text(proto)));
  auto answer = co_await soap(gw, "DeletePortMapping", std::move(args));
  if (!answer) co_return tl::unexpected(answer.error());
  co_return tl::expected<void, IgdError>{};
}

}  // namespace port_mapping::upnp
