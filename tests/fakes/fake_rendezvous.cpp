/*
 * Runs an HTTP or HTTPS server inside the test process. One handler logs each request, wakes those
 * waiting on the log, and then takes its answer from the first source that has one: a scripted
 * answer, an added route, or the built-in room and identity endpoints. The log, scripts, routes,
 * rooms and identities share one non-recursive mutex, which each stage takes anew and added route
 * handlers run without. Construction returns once the server is running, and stopping first
 * releases handlers that hang. Two socket helpers at the end provide a port without a listener and
 * a server that never answers.
 */
#include "fakes/fake_rendezvous.h"

#include "fakes/fake_update.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <stdexcept>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace fakes {
namespace {

// The size check makes b[i] valid for each index of a. The casts matter because tolower is
// undefined for negative char values.
bool iequals(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
  }
  return true;
}

std::string error_json(const std::string& text) {
  return nlohmann::json{{"error", text}}.dump();
}

// Draws six characters from a set of 32 that leaves out I, O, 0 and 1. Uniqueness is up to the
// caller.
std::string random_code() {
  // sizeof counts the terminating zero, so 1 is subtracted where the index is drawn.
  static const char kChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  // One generator per thread, since requests are handled on several server threads and a shared
  // one would need a lock.
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::string code;
  for (int i = 0; i < 6; ++i) code.push_back(kChars[rng() % (sizeof(kChars) - 1)]);
  return code;
}

}  // namespace

std::optional<std::string> LoggedRequest::header(const std::string& name) const {
  for (const auto& [n, v] : headers) {
    if (iequals(n, name)) return v;
  }
  return std::nullopt;
}

// Names are compared exactly here, unlike header names.
std::optional<std::string> LoggedRequest::query_value(const std::string& name) const {
  for (const auto& [n, v] : query) {
    if (n == name) return v;
  }
  return std::nullopt;
}

// Returns 48 hex digits, that is 192 random bits. It touches no member state, so it can be called
// with or without the lock.
std::string FakeRendezvous::new_token() {
  thread_local std::mt19937_64 rng{std::random_device{}()};
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 48; ++i) token.push_back(kHex[rng() % 16]);
  return token;
}

FakeRendezvous::FakeRendezvous() : server_(std::make_unique<httplib::Server>()) {
  // Port 0 asks for a free port. The base URL is built afterwards because port_ is only known once
  // serve() has bound it.
  serve("127.0.0.1", 0);
  base_url_ = "http://127.0.0.1:" + std::to_string(port_);
}

FakeRendezvous::FakeRendezvous(const TestCertificates& certificates, const std::string& address,
                               int port)
    : server_(std::make_unique<httplib::SSLServer>(certificates.cert_file.c_str(),
                                                   certificates.key_file.c_str())) {
  // httplib reports a certificate or key it could not load through is_valid() and not by throwing,
  // so this check turns it into an error before anything listens.
  if (!server_->is_valid()) throw std::runtime_error("test TLS server could not load its key");
  serve(address, port);
  base_url_ = "https://" + address + ":" + std::to_string(port_);
}

void FakeRendezvous::serve(const std::string& address, int port) {
  auto handler = [this](const httplib::Request& in, httplib::Response& out) {
    LoggedRequest req;
    req.method = in.method;
    req.path = in.path;
    for (const auto& [n, v] : in.params) req.query.emplace_back(n, v);
    req.body = in.body;
    req.arrived = std::chrono::steady_clock::now();
    for (const auto& [n, v] : in.headers) {
      // httplib adds these four entries itself; leaving them out keeps the log to what the client
      // sent.
      if (n == "REMOTE_ADDR" || n == "REMOTE_PORT" || n == "LOCAL_ADDR" || n == "LOCAL_PORT")
        continue;
      req.headers.emplace_back(n, v);
    }
    {
      // The lock ends with this block because take_script() locks the same mutex. Logging comes
      // before answering, so a request that is about to hang already counts for
      // wait_for_requests().
      std::lock_guard lock(mutex_);
      log_.push_back(req);
    }
    cv_.notify_all();
    if (auto s = take_script(req)) {
      // Blocks this server thread; the 503 is set only once hang() returns, at stop or after its
      // time limit.
      if (s->action == Scripted::Action::Hang) {
        hang();
        out.status = 503;
        return;
      }
      out.status = s->status;
      std::string scripted_type = "application/json";
      for (const auto& [n, v] : s->headers) {
        // The content type is held back because set_content() takes it as an argument; the other
        // headers are set directly.
        if (iequals(n, "Content-Type")) {
          scripted_type = v;
        } else {
          out.set_header(n, v);
        }
      }
      if (s->action == Scripted::Action::Truncated) {
        std::string part = s->body;
        // Announces 100 bytes more than will be sent: a 20-byte body is declared as 120, so the
        // client can tell that the answer was cut off.
        out.set_content_provider(part.size() + 100, "application/json",
                                 [part](size_t offset, size_t, httplib::DataSink& sink) {
                                   // Writes the part once, at offset 0. Returning false then makes
                                   // httplib give up the response with the announced length unmet.
                                   if (offset == 0 && !part.empty())
                                     sink.write(part.data(), part.size());
                                   return false;
                                 });
        return;
      }
      out.set_content(s->body, scripted_type);
      return;
    }
    std::optional<Reply> added = handle_added(req);
    Reply r = added ? std::move(*added) : handle(req);
    out.status = r.status;
    std::string content_type = "application/json";
    for (const auto& [n, v] : r.headers) {
      if (iequals(n, "Content-Type")) {
        content_type = v;
      } else {
        out.set_header(n, v);
      }
    }
    out.set_content(r.body, content_type);
  };
  // The same catch-all pattern is registered for each method, so unknown paths are logged too and
  // get the fake's own 404.
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Delete(".*", handler);
  server_->Patch(".*", handler);
  // Both ways of binding are brought to one form: the port on success, a negative number on
  // failure. Throwing here is possible because the thread has not started yet; a joinable
  // std::thread destroyed on the way out would end the process.
  port_ = port == 0 ? server_->bind_to_any_port(address)
                    : (server_->bind_to_port(address, port) ? port : -1);
  if (port_ < 0) throw std::runtime_error("fake rendezvous could not listen on " + address);
  // The wait below matters for stop() as well: httplib's stop() acts only on a server that is
  // already running.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeRendezvous::~FakeRendezvous() {
  stop();
}

// The flag and the wake-up come first, because the listening thread ends only after its handlers
// do, and a hanging one would delay the join by up to a minute. A second call, such as the
// destructor's after an explicit stop(), finds nothing left to join.
void FakeRendezvous::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void FakeRendezvous::hang() {
  std::unique_lock lock(mutex_);
  // The predicate reads stopping_ under the lock, so a stop that came before the wait ends it at
  // once. Wake-ups for newly logged requests are ignored.
  cv_.wait_for(lock, std::chrono::seconds(60), [this] { return stopping_; });
}

std::string FakeRendezvous::url() const {
  return base_url_;
}

// Returns a copy, so a test can walk through it while further requests arrive.
std::vector<LoggedRequest> FakeRendezvous::requests() const {
  std::lock_guard lock(mutex_);
  return log_;
}

size_t FakeRendezvous::request_count() const {
  std::lock_guard lock(mutex_);
  return log_.size();
}

void FakeRendezvous::clear_requests() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

// Counts from the start or the last clear_requests(), not from this call: with 3 requests logged,
// waiting for 3 returns at once. False means the time ran out.
bool FakeRendezvous::wait_for_requests(size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, timeout, [&] { return log_.size() >= n; });
}

void FakeRendezvous::script(Scripted s) {
  std::lock_guard lock(mutex_);
  scripts_.push_back(std::move(s));
}

void FakeRendezvous::add_route(std::string method, const std::string& path_regex,
                               RouteHandler handler) {
  // The expression is compiled before the lock is taken, and a malformed one throws without adding
  // a route.
  auto route = std::make_shared<const Route>(
      Route{std::move(method), std::regex(path_regex), std::move(handler)});
  std::lock_guard lock(mutex_);
  routes_.push_back(std::move(route));
}

std::optional<FakeRendezvous::Reply> FakeRendezvous::handle_added(const LoggedRequest& req) {
  std::vector<std::shared_ptr<const Route>> routes;
  {
    std::lock_guard lock(mutex_);
    // Copies only shared pointers. The copy keeps the routes alive and lets a handler call locking
    // functions, even add_route(), without deadlock.
    routes = routes_;
  }
  for (const auto& route : routes) {
    if (!route->method.empty() && route->method != req.method) continue;
    std::smatch match;
    // The match points into req.path, so a handler must not keep it beyond the call.
    if (std::regex_match(req.path, match, route->path)) return route->handler(req, match);
  }
  return std::nullopt;
}

void FakeRendezvous::set_room_lifetime(std::chrono::seconds lifetime) {
  std::lock_guard lock(mutex_);
  room_lifetime_ = lifetime;
}

void FakeRendezvous::set_pending_staging(uint64_t n) {
  std::lock_guard lock(mutex_);
  pending_staging_ = n;
}

void FakeRendezvous::set_machine_check(bool on) {
  std::lock_guard lock(mutex_);
  machine_check_ = on;
}

void FakeRendezvous::set_ticket_filter(std::function<std::string(const std::string&)> filter) {
  std::lock_guard lock(mutex_);
  ticket_filter_ = std::move(filter);
}

// Called with mutex_ already held by the room and identity handlers; locking here would deadlock.
// Without a filter the ticket is stored unchanged.
std::string FakeRendezvous::stored_ticket(const std::string& ticket) const {
  return ticket_filter_ ? ticket_filter_(ticket) : ticket;
}

std::optional<FakeRoom> FakeRendezvous::room(const std::string& code) const {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(code);
  // An expired room counts as absent even though its entry stays in the map until the next room
  // request removes it.
  if (it == rooms_.end() || it->second.expires <= std::chrono::steady_clock::now())
    return std::nullopt;
  return it->second;
}

std::optional<FakeIdentity> FakeRendezvous::identity(const std::string& code) const {
  std::lock_guard lock(mutex_);
  auto it = identities_.find(code);
  if (it == identities_.end()) return std::nullopt;
  return it->second;
}

// Replaces a room already stored under the code. The caller has to set expires: a default time
// point is the clock's epoch, which counts as expired.
void FakeRendezvous::put_room(const std::string& code, FakeRoom room) {
  std::lock_guard lock(mutex_);
  rooms_[code] = std::move(room);
}

void FakeRendezvous::put_identity(const std::string& code, FakeIdentity identity) {
  std::lock_guard lock(mutex_);
  identities_[code] = std::move(identity);
}

void FakeRendezvous::remove_identity(const std::string& code) {
  std::lock_guard lock(mutex_);
  identities_.erase(code);
}

// Uses up one turn of the earliest script that matches; later matching scripts wait until it is
// spent.
std::optional<Scripted> FakeRendezvous::take_script(const LoggedRequest& req) {
  std::lock_guard lock(mutex_);
  for (auto it = scripts_.begin(); it != scripts_.end(); ++it) {
    if (!it->method.empty() && it->method != req.method) continue;
    // rfind with position 0 tests only the start of the path, so the prefix "/room" also matches
    // "/room/ABC234".
    if (!it->path_prefix.empty() && req.path.rfind(it->path_prefix, 0) != 0) continue;
    // Copied before the count drops, because erasing the entry invalidates the iterator. With
    // times = 2 the first match leaves 1 and the second removes the script.
    Scripted s = *it;
    if (--it->times <= 0) scripts_.erase(it);
    return s;
  }
  return std::nullopt;
}

FakeRendezvous::Reply FakeRendezvous::handle(const LoggedRequest& req) {
  if (req.method == "GET" && req.path == "/announcements") {
    return {200, {}, R"({"announcements":[]})"};
  }
  // The slash in the prefix keeps a path such as "/rooms" out, which ends in the 404 below.
  if (req.path == "/room" || req.path.rfind("/room/", 0) == 0) return handle_room(req);
  if (req.path == "/identity" || req.path.rfind("/identity/", 0) == 0) return handle_identity(req);
  return {404, {}, error_json("no such endpoint")};
}

FakeRendezvous::Reply FakeRendezvous::handle_room(const LoggedRequest& req) {
  // Held for the whole request, so checking that a code is unused and storing the room are one
  // step for concurrent clients.
  std::lock_guard lock(mutex_);
  auto now = std::chrono::steady_clock::now();
  // Expired rooms go first, so their codes answer 404 below and can be created again.
  for (auto it = rooms_.begin(); it != rooms_.end();) {
    it = it->second.expires <= now ? rooms_.erase(it) : std::next(it);
  }
  // With exceptions turned off, an empty or malformed body gives a discarded value. is_object() is
  // false for it, which leads to a 400 where a body is needed and does not disturb GET or DELETE.
  auto body = nlohmann::json::parse(req.body, nullptr, false);
  auto ttl = nlohmann::json(uint64_t(room_lifetime_.count()));
  if (req.path == "/room") {
    if (req.method != "POST") return {405, {}, error_json("method not allowed")};
    if (!body.is_object()) return {400, {}, error_json("body must be a JSON object")};
    FakeRoom room;
    // The expiry is fixed at creation: a later PUT does not extend it, and set_room_lifetime()
    // affects only rooms created afterwards.
    room.expires = now + room_lifetime_;
    std::string token = new_token();
    room.tokens.insert(token);
    std::string code;
    // A body with a code creates an empty room that waits for a ticket; one with only a ticket
    // gets a random code. When both are given, the code decides and the ticket is not stored.
    if (body.contains("code") && body["code"].is_string()) {
      code = body["code"].get<std::string>();
      if (rooms_.count(code)) return {409, {}, error_json("room exists")};
      room.empty_created = true;
    } else if (body.contains("ticket") && body["ticket"].is_string()) {
      do {
        code = random_code();
      } while (rooms_.count(code));
      room.ticket = stored_ticket(body["ticket"].get<std::string>());
    } else {
      return {400, {}, error_json("ticket or code required")};
    }
    rooms_[code] = room;
    return {
        200, {{"X-Edit-Token", token}}, nlohmann::json{{"code", code}, {"ttl_secs", ttl}}.dump()};
  }
  // Skips the 6 characters of "/room/", so "/room/ABC234" gives "ABC234".
  std::string code = req.path.substr(6);
  auto it = rooms_.find(code);
  if (it == rooms_.end()) return {404, {}, error_json("room not found")};
  FakeRoom& room = it->second;
  auto token = req.header("X-Edit-Token");
  if (req.method == "GET") {
    if (!room.ticket) return {200, {}, R"({"state":"waiting","waiting":true})"};
    return {200, {}, nlohmann::json{{"state", "claimed"}, {"ticket", *room.ticket}}.dump()};
  }
  if (req.method == "PUT") {
    if (!body.is_object() || !body.contains("ticket") || !body["ticket"].is_string()) {
      return {400, {}, error_json("ticket required")};
    }
    // The header decides the kind of PUT: without a token it is a claim, with one it is an update
    // that must name a token of this room.
    if (!token) {
      // A claim: only a sender-created room without a ticket may be claimed.
      if (room.ticket || !room.empty_created) return {403, {}, error_json("room already claimed")};
      room.ticket = stored_ticket(body["ticket"].get<std::string>());
      std::string claim_token = new_token();
      // Added beside the creator's token, so either side can update or delete the room afterwards.
      room.tokens.insert(claim_token);
      return {200, {{"X-Edit-Token", claim_token}}, R"({"ok":true})"};
    }
    if (!room.tokens.count(*token)) return {403, {}, error_json("bad edit token")};
    room.ticket = stored_ticket(body["ticket"].get<std::string>());
    return {204, {}, ""};
  }
  if (req.method == "DELETE") {
    if (!token || !room.tokens.count(*token)) return {403, {}, error_json("bad edit token")};
    // Ends the life of the room reference above, so nothing may use it after this.
    rooms_.erase(it);
    return {204, {}, ""};
  }
  return {405, {}, error_json("method not allowed")};
}

FakeRendezvous::Reply FakeRendezvous::handle_identity(const LoggedRequest& req) {
  std::lock_guard lock(mutex_);
  auto body = nlohmann::json::parse(req.body, nullptr, false);
  // Gives nothing for a missing key, a value that is not a string, or a body that is not an
  // object, so a field of the wrong type is treated as absent.
  auto text = [&](const char* key) -> std::optional<std::string> {
    if (!body.is_object() || !body.contains(key) || !body[key].is_string()) return std::nullopt;
    return body[key].get<std::string>();
  };
  if (req.path == "/identity") {
    if (req.method != "POST") return {405, {}, error_json("method not allowed")};
    auto code = text("code");
    auto name = text("name");
    auto endpoint = text("endpointId");
    auto ticket = text("ticket");
    // The machine id hash is not among the required fields; an identity registered without one
    // skips the machine comparison on later updates.
    if (!code || !name || !endpoint || !ticket) return {400, {}, error_json("missing fields")};
    if (identities_.count(*code)) return {409, {}, error_json("identity code already exists")};
    FakeIdentity id;
    id.name = *name;
    id.endpoint_id = *endpoint;
    id.ticket = stored_ticket(*ticket);
    id.token = new_token();
    id.machine_id_hash = text("machineIdHash");
    id.online = true;
    identities_[*code] = id;
    return {200,
            {{"X-Edit-Token", id.token}},
            nlohmann::json{{"code", *code}, {"state", "registered"}}.dump()};
  }
  // Skips the 10 characters of "/identity/".
  std::string code = req.path.substr(10);
  auto it = identities_.find(code);
  if (it == identities_.end()) return {404, {}, error_json("identity not found")};
  FakeIdentity& id = it->second;
  if (req.method == "GET") {
    nlohmann::json out = {{"state", "registered"}, {"code", code},
                          {"name", id.name},       {"endpointId", id.endpoint_id},
                          {"online", id.online},   {"last_seen_secs", id.last_seen_secs}};
    if (id.ticket) out["ticket"] = *id.ticket;
    return {200, {}, out.dump()};
  }
  if (req.method == "PUT") {
    auto token = req.header("X-Edit-Token");
    // Checked before the machine hash, so a request that is wrong in both gets "bad edit token".
    if (!token || *token != id.token) return {403, {}, error_json("bad edit token")};
    auto hash = text("machineIdHash");
    // Compares only when the check is on and both the request and the identity carry a hash.
    if (machine_check_ && hash && id.machine_id_hash && *hash != *id.machine_id_hash) {
      return {403, {}, error_json("machine_mismatch")};
    }
    auto status = text("status");
    // The last check before any field is written, so a refused update leaves the identity as it
    // was.
    if (!status || (*status != "online" && *status != "offline")) {
      return {400, {}, error_json("bad status")};
    }
    id.status = *status;
    id.online = *status == "online";
    id.last_seen_secs = 0;
    // Name and ticket are optional in an update; an absent one keeps its stored value.
    if (auto name = text("name")) id.name = *name;
    if (auto ticket = text("ticket")) id.ticket = stored_ticket(*ticket);
    return {200, {}, nlohmann::json{{"pending_staging", pending_staging_}}.dump()};
  }
  return {405, {}, error_json("method not allowed")};
}

// Binds to port 0 so that the system picks a free port, reads the number back and closes the
// socket without ever listening on it.
std::string closed_port_url() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  int port = ntohs(addr.sin_port);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(port);
}

// The socket listens before the thread starts, so clients can connect as soon as the constructor
// returns; until accepted they wait in the backlog.
SilentServer::SilentServer() {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listen_fd_, 64);
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] {
    while (true) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
      }
      pollfd p{listen_fd_, POLLIN, 0};
      // Waits at most 50 ms at a time so that the loop comes back to check stopping_; a plain
      // blocking accept() would keep the destructor waiting for a next client.
      if (::poll(&p, 1, 50) > 0) {
        int c = ::accept(listen_fd_, nullptr, nullptr);
        if (c >= 0) {
          std::lock_guard lock(mutex_);
          // Kept open on purpose: closing it would show the client an end of connection instead of
          // silence.
          clients_.push_back(c);
        }
      }
    }
  });
}

SilentServer::~SilentServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Joined before the descriptors are closed, because the thread still polls the listening socket
  // and adds clients. After the join clients_ can be read without the lock.
  thread_.join();
  for (int c : clients_) ::close(c);
  ::close(listen_fd_);
}

std::string SilentServer::url() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

// Counts connections accepted so far, including those the client has since closed.
size_t SilentServer::accepted() const {
  std::lock_guard lock(mutex_);
  return clients_.size();
}

}  // namespace fakes
