// A fake of the maker's update server for tests: HTTPS on 127.0.0.1 with a certificate that a CA
// made at test time signed, serving scripted answers per path (the manifest and packages).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace fakes {

// A CA and a server certificate for 127.0.0.1 and the given host names, made with the openssl
// command in `dir`.
struct TestCertificates {
  std::string ca_file;
  std::string cert_file;
  std::string key_file;

  // Throws std::runtime_error when openssl fails.
  static TestCertificates create(const std::string& dir,
                                 const std::vector<std::string>& host_names = {});
};

struct UpdateReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool chunked = false;  // no Content-Length: the body goes out in chunked transfer coding
  // A body sent with its Content-Length in twenty pieces spread over this time, so that a client
  // can be seen while it downloads.
  std::chrono::milliseconds spread{0};
};

struct UpdateRequest {
  std::string path;
  std::optional<std::string> user_agent;
};

class FakeUpdateServer {
 public:
  // Listens on `address` and `port`, an ephemeral port when 0.
  explicit FakeUpdateServer(const TestCertificates& certificates,
                            const std::string& address = "127.0.0.1", int port = 0);
  ~FakeUpdateServer();
  FakeUpdateServer(const FakeUpdateServer&) = delete;
  FakeUpdateServer& operator=(const FakeUpdateServer&) = delete;

  // "<address>:<port>", the host part of the server's URLs.
  std::string host() const;
  // Answers GET of `path` with `reply` from now on; other paths get 404.
  void set(const std::string& path, UpdateReply reply);
  std::vector<UpdateRequest> requests() const;
  // While held, a body sent in pieces (`spread`) stops before its last piece, so that a client
  // stays in the middle of its download until the release.
  void hold_bodies();
  void release_bodies();

 private:
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  std::string address_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool holding_ = false;
  std::map<std::string, UpdateReply> replies_;
  std::vector<UpdateRequest> log_;
};

}  // namespace fakes
