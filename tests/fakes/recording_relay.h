// A relay for tests that keeps a copy of every datagram it forwards, so a test can look at exactly
// what a relay operator would see. It speaks the relay protocol on 127.0.0.1 (TLS, key proof,
// forwarding, pings) on its own thread; lookups are never answered and it has no probe ports.
#pragma once

#include <sodium.h>

#include <map>
#include <mutex>
#include <thread>

#include "p2p/relay_link.h"
#include "p2p/relay_proto.h"
#include "util/asio.h"

namespace fakes {

// Plays the relay side for real clients while the test thread looks on. The constructor binds a
// port, queues the accept loop and starts one thread, which runs that loop and a coroutine per
// connection. Each coroutine does the TLS handshake, checks the client's key proof, registers the
// link under its id, then passes frames between registered links. The payload list is the state
// both threads share, under a mutex.
class RecordingRelay {
 public:
  RecordingRelay(const std::string& cert_file, const std::string& key_file)
      : acceptor_(io_, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    auto creds = p2p::relay::TlsCredentials::server(cert_file, key_file);
    if (creds) creds_ = *creds;
    asio::co_spawn(io_, accept_loop(), asio::detached);
    // Started after the accept loop is queued, because run() returns at once when the context has
    // no work.
    thread_ = std::thread([this] { io_.run(); });
  }
  ~RecordingRelay() {
    // Makes run() return even with connections open; the join then ends all use of the members
    // before they are destroyed.
    io_.stop();
    thread_.join();
  }
  RecordingRelay(const RecordingRelay&) = delete;
  RecordingRelay& operator=(const RecordingRelay&) = delete;

  // The constructor binds port 0, so the system picks the port and it has to be read back here.
  std::string url() const {
    return "https://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/";
  }
  // The datagrams forwarded so far, as the relay received them.
  std::vector<std::vector<uint8_t>> forwarded() const {
    std::lock_guard lock(mutex_);
    return forwarded_;
  }

 private:
  using FrameType = p2p::relay::FrameType;

  asio::awaitable<void> accept_loop() {
    for (;;) {
      auto [ec, socket] = co_await acceptor_.async_accept(rt::use_tuple);
      if (ec) co_return;
      asio::co_spawn(io_, serve(std::move(socket)), asio::detached);
    }
  }

  asio::awaitable<void> serve(asio::ip::tcp::socket socket) {
    auto link = std::make_shared<p2p::relay::Link>(std::move(socket), creds_, 16 << 20);
    auto hs = link->handshake_server();
    auto shaken = co_await std::move(hs);
    if (!shaken) co_return;
    std::vector<uint8_t> challenge(p2p::relay::kNonceLen + 4, 0);
    randombytes_buf(challenge.data(), p2p::relay::kNonceLen);
    link->send(FrameType::Challenge, challenge);
    auto read_auth = link->read_frame();
    auto auth = co_await std::move(read_auth);
    // 32 bytes of id followed by 64 bytes of proof.
    if (!auth || auth->type != FrameType::Auth || auth->payload.size() != 96) co_return;
    auto id = p2p::relay::id_from(auth->payload);
    auto nonce = std::span(challenge).first(p2p::relay::kNonceLen);
    if (!p2p::relay::verify_proof(id, nonce, std::span(auth->payload).subspan(32))) {
      link->send(FrameType::Refused, std::span<const uint8_t>());
      co_return;
    }
    // A later connection proving the same id replaces this entry and receives the frames from then
    // on.
    clients_[id] = link;
    link->send(FrameType::AuthOk, std::span<const uint8_t>());
    for (;;) {
      auto read = link->read_frame();
      auto frame = co_await std::move(read);
      if (!frame) break;
      auto& p = frame->payload;
      if (frame->type == FrameType::Ping) link->send(FrameType::Pong, p);
      // A Send payload starts with the 32-byte destination id: 132 bytes carry a 100-byte
      // datagram. Pings, already answered above, also leave here.
      if (frame->type != FrameType::Send || p.size() < 32) continue;
      auto to = clients_.find(p2p::relay::id_from(p));
      // A datagram for an unregistered id is dropped and not recorded.
      if (to == clients_.end()) continue;
      {
        std::lock_guard lock(mutex_);
        forwarded_.emplace_back(p.begin() + 32, p.end());
      }
      // The receiver gets the sender's proven id where the destination id stood.
      to->second->send(FrameType::Recv, id.bytes(), std::span(p).subspan(32));
    }
    if (clients_[id] == link) clients_.erase(id);
    link->close();
  }

  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  std::shared_ptr<p2p::relay::TlsCredentials> creds_;
  // Needs no lock, as only coroutines on the relay's thread touch it.
  std::map<p2p::EndpointId, std::shared_ptr<p2p::relay::Link>> clients_;
  mutable std::mutex mutex_;
  std::vector<std::vector<uint8_t>> forwarded_;
  std::thread thread_;
};

}  // namespace fakes
