// A fake of the rendezvous service on 127.0.0.1 for tests: rooms and identity codes with edit
// tokens, a log of every request, and scripted answers and faults for the next matching requests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace fakes {

struct TestCertificates;

struct LoggedRequest {
  std::string method;
  std::string path;                                          // without the query
  std::vector<std::pair<std::string, std::string>> query;    // decoded, in the order given
  std::vector<std::pair<std::string, std::string>> headers;  // in the order received
  std::string body;
  std::chrono::steady_clock::time_point arrived;  // when the fake had read it

  // The value of the first header of that name (case-insensitive).
  std::optional<std::string> header(const std::string& name) const;
  // The value of the first query parameter of that name.
  std::optional<std::string> query_value(const std::string& name) const;
};

struct FakeReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // sent as application/json unless a Content-Type header is given
};

// A further route: called with the request and the match of the whole path against the route's
// regular expression (so capture groups name the path's parts). It runs on a server thread without
// the fake's lock held, so it may call the fake's public functions.
using RouteHandler = std::function<FakeReply(const LoggedRequest&, const std::smatch&)>;

// An answer or a fault that replaces the service's own behaviour for matching requests.
struct Scripted {
  enum class Action {
    Reply,      // answer with status, headers and body
    Hang,       // accept the request and never answer (until the fake stops)
    Truncated,  // send the head and a part of the body, then close the connection
  };
  Action action = Action::Reply;
  std::string method;       // empty: any method
  std::string path_prefix;  // empty: any path
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  int times = 1;  // how many matching requests it serves
};

struct FakeRoom {
  std::optional<std::string> ticket;
  std::set<std::string> tokens;
  bool empty_created = false;  // sender-created
  std::chrono::steady_clock::time_point expires;
};

struct FakeIdentity {
  std::string name;
  std::string endpoint_id;
  std::optional<std::string> ticket;
  std::string token;
  std::optional<std::string> machine_id_hash;
  bool online = false;
  uint64_t last_seen_secs = 0;
  std::string status = "online";
};

class FakeRendezvous {
 public:
  // Listens on 127.0.0.1 with an ephemeral port.
  FakeRendezvous();
  // Serves HTTPS with the given certificate on `address` and `port`, as the built-in service does
  // where tests map its host name to that address.
  FakeRendezvous(const TestCertificates& certificates, const std::string& address, int port);
  ~FakeRendezvous();
  FakeRendezvous(const FakeRendezvous&) = delete;
  FakeRendezvous& operator=(const FakeRendezvous&) = delete;

  int port() const { return port_; }
  std::string url() const;

  std::vector<LoggedRequest> requests() const;
  size_t request_count() const;
  void clear_requests();
  // Waits until at least `n` requests were logged.
  bool wait_for_requests(size_t n, std::chrono::milliseconds timeout) const;

  void script(Scripted s);
  // Adds a route consulted before the built-in ones (after scripted answers), in the order added.
  // An empty method matches any method. Requests it serves are logged like all others.
  void add_route(std::string method, const std::string& path_regex, RouteHandler handler);
  void set_room_lifetime(std::chrono::seconds lifetime);
  void set_pending_staging(uint64_t n);
  // Every request of a code with another machine id hash is refused with "machine_mismatch".
  void set_machine_check(bool on);
  // Tickets that rooms and identities receive are stored as the filter returns them (for instance
  // with only the addresses a test can reach). It runs under the fake's lock: it must not call the
  // fake.
  void set_ticket_filter(std::function<std::string(const std::string&)> filter);

  std::optional<FakeRoom> room(const std::string& code) const;
  std::optional<FakeIdentity> identity(const std::string& code) const;
  void put_room(const std::string& code, FakeRoom room);
  void put_identity(const std::string& code, FakeIdentity identity);
  void remove_identity(const std::string& code);

  // Stops listening; the port is then closed.
  void stop();

  static std::string new_token();

 private:
  struct Route {
    std::string method;
    std::regex path;
    RouteHandler handler;
  };
  using Reply = FakeReply;
  std::optional<Reply> handle_added(const LoggedRequest& req);
  Reply handle(const LoggedRequest& req);
  Reply handle_room(const LoggedRequest& req);
  Reply handle_identity(const LoggedRequest& req);
  std::optional<Scripted> take_script(const LoggedRequest& req);
  std::string stored_ticket(const std::string& ticket) const;
  void hang();

  void serve(const std::string& address, int port);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::string base_url_;
  int port_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  bool stopping_ = false;
  std::vector<LoggedRequest> log_;
  std::deque<Scripted> scripts_;
  std::vector<std::shared_ptr<const Route>> routes_;
  std::map<std::string, FakeRoom> rooms_;
  std::map<std::string, FakeIdentity> identities_;
  std::chrono::seconds room_lifetime_{600};
  uint64_t pending_staging_ = 0;
  bool machine_check_ = true;
  std::function<std::string(const std::string&)> ticket_filter_;
};

// A base URL on 127.0.0.1 where nothing listens.
std::string closed_port_url();

// Accepts TCP connections on 127.0.0.1 and never answers.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  std::string url() const;
  size_t accepted() const;

 private:
  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<int> clients_;
  bool stopping_ = false;
};

}  // namespace fakes
