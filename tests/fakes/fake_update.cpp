/*
 * Makes short-lived TLS certificates by running openssl, and serves scripted replies over HTTPS
 * from a thread of its own. A test creates the certificates first, hands them to FakeUpdateServer,
 * sets replies by path and reads the request log afterwards. The handler and the test share
 * replies_, log_ and holding_ under mutex_, and the handler works on a copy of its reply, so set()
 * affects only later requests.
 */
#include "fakes/fake_update.h"

#include <httplib.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace fakes {
namespace {

void run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
    throw std::runtime_error("command failed: " + command);
  }
}

}  // namespace

TestCertificates TestCertificates::create(const std::string& dir,
                                          const std::vector<std::string>& host_names) {
  TestCertificates c{dir + "/ca.pem", dir + "/server.pem", dir + "/server.key"};
  const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  run("openssl req -x509" + ec + " -keyout " + dir + "/ca.key -out " + c.ca_file +
      " -days 2 -subj '/CN=kavri test CA' -addext basicConstraints=critical,CA:TRUE"
      " -addext keyUsage=critical,keyCertSign,cRLSign");
  // The server key and its signing request come second, since the last command signs that request
  // with the CA key made above.
  run("openssl req" + ec + " -keyout " + c.key_file + " -out " + dir +
      "/server.csr -subj '/CN=127.0.0.1'");
  {
    std::ofstream ext(dir + "/server.ext");
    ext << "subjectAltName=IP:127.0.0.1";
    for (const auto& name : host_names) ext << ",DNS:" << name;
    ext << "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
  }
  run("openssl x509 -req -in " + dir + "/server.csr -CA " + c.ca_file + " -CAkey " + dir +
      "/ca.key -CAcreateserial -out " + c.cert_file + " -days 2 -extfile " + dir + "/server.ext");
  return c;
}

FakeUpdateServer::FakeUpdateServer(const TestCertificates& certificates, const std::string& address,
                                   int port)
    : server_(std::make_unique<httplib::SSLServer>(certificates.cert_file.c_str(),
                                                   certificates.key_file.c_str())),
      address_(address) {
  if (!server_->is_valid()) throw std::runtime_error("test TLS server could not load its key");
  server_->Get(".*", [this](const httplib::Request& in, httplib::Response& out) {
    UpdateReply reply{404, {}, "not found", false};
    {
      std::lock_guard lock(mutex_);
      UpdateRequest logged{in.path, std::nullopt};
      if (in.has_header("User-Agent")) logged.user_agent = in.get_header_value("User-Agent");
      log_.push_back(std::move(logged));
      if (auto it = replies_.find(in.path); it != replies_.end()) reply = it->second;
    }
    out.status = reply.status;
    std::string content_type = "application/octet-stream";
    for (const auto& [n, v] : reply.headers) {
      // The content setters below take the type as an argument, so it is kept apart from the other
      // headers.
      if (n == "Content-Type") {
        content_type = v;
      } else {
        out.set_header(n, v);
      }
    }
    // The providers run after this handler has returned and `reply` is gone, so they share
    // ownership of the body.
    auto body = std::make_shared<std::string>(reply.body);
    if (!reply.chunked && reply.spread.count() > 0) {
      // A body of 1000 bytes goes out as 19 pieces of 51 and one of 31. The added 1 keeps the
      // piece from being empty for bodies under 20 bytes; those take fewer pieces and less time.
      const size_t piece = body->size() / 20 + 1;
      const auto pause = reply.spread / 20;
      out.set_content_provider(
          body->size(), content_type,
          [this, body, piece, pause](size_t offset, size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(pause);
            const size_t n = std::min(piece, body->size() - offset);
            // Only the piece that completes the body waits for the release. The wait gives up
            // mutex_, so other requests are still answered.
            if (offset + n == body->size()) {
              std::unique_lock lock(mutex_);
              released_.wait(lock, [this] { return !holding_; });
            }
            return sink.write(body->data() + offset, n);
          });
      return;
    }
    if (!reply.chunked) {
      out.set_content(reply.body, content_type);
      return;
    }
    out.set_chunked_content_provider(content_type, [body](size_t offset, httplib::DataSink& sink) {
      size_t n = std::min<size_t>(4096, body->size() - offset);
      if (n > 0) sink.write(body->data() + offset, n);
      // 10000 bytes go out as 4096, 4096 and 1808, and done() then ends the chunked body. An empty
      // body goes straight to done().
      if (offset + n >= body->size()) sink.done();
      return true;
    });
  });
  // Both ways of binding report failure as a negative port, which the next check turns into an
  // exception.
  port_ = port == 0 ? server_->bind_to_any_port(address_)
                    : (server_->bind_to_port(address_, port) ? port : -1);
  if (port_ < 0) throw std::runtime_error("test TLS server could not listen on " + address_);
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeUpdateServer::~FakeUpdateServer() {
  // A handler still waiting on a held body would keep the server thread from ending, so bodies are
  // released before the stop.
  release_bodies();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string FakeUpdateServer::host() const {
  return address_ + ":" + std::to_string(port_);
}

void FakeUpdateServer::set(const std::string& path, UpdateReply reply) {
  std::lock_guard lock(mutex_);
  replies_[path] = std::move(reply);
}

void FakeUpdateServer::hold_bodies() {
  std::lock_guard lock(mutex_);
  holding_ = true;
}

void FakeUpdateServer::release_bodies() {
  {
    std::lock_guard lock(mutex_);
    holding_ = false;
  }
  released_.notify_all();
}

std::vector<UpdateRequest> FakeUpdateServer::requests() const {
  std::lock_guard lock(mutex_);
  return log_;
}

}  // namespace fakes
