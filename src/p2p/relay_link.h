// One TLS connection over TCP that carries relay frames, for both ends: the endpoint's connection
// to a relay and the relay's connection to one client. GnuTLS runs on the non-blocking socket and
// the link waits for readiness with asio; writes are queued (bounded) and coalesced.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gnutls/gnutls.h>

#include "p2p/relay_proto.h"
#include "util/asio.h"
#include "util/error.h"

namespace p2p::relay {

// Certificates: an endpoint trusts the system's store plus the PEM file named by
// KAVRI_RELAY_CA_FILE (for relays with a private certificate authority); a relay serves its own
// certificate chain and key.
class TlsCredentials {
 public:
  static util::Result<std::shared_ptr<TlsCredentials>> client();
  static util::Result<std::shared_ptr<TlsCredentials>> server(const std::string& cert_file,
                                                              const std::string& key_file);
  ~TlsCredentials();
  TlsCredentials(const TlsCredentials&) = delete;
  TlsCredentials& operator=(const TlsCredentials&) = delete;
  gnutls_certificate_credentials_t get() const { return cred_; }

 private:
  TlsCredentials() = default;
  gnutls_certificate_credentials_t cred_ = nullptr;
};

class Link : public std::enable_shared_from_this<Link> {
 public:
  // `queue_limit`: bytes of frames waiting to be written before further datagrams are dropped.
  Link(asio::ip::tcp::socket socket, std::shared_ptr<TlsCredentials> creds, size_t queue_limit);
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // The client side checks the certificate against `host`.
  asio::awaitable<util::Result<void>> handshake_client(std::string host);
  asio::awaitable<util::Result<void>> handshake_server();

  // The next frame; an error once the connection ended or sent garbage.
  asio::awaitable<util::Result<Frame>> read_frame();
  // A frame that has already arrived, without waiting: none until a whole one is buffered. Lets a
  // reader take a burst of frames and act once for all of them.
  util::Result<std::optional<Frame>> buffered_frame();
  // Waits until a whole frame has arrived; an error once the connection ended or sent garbage.
  asio::awaitable<util::Result<void>> wait_frame();
  // As buffered_frame, the payload left in the link's receive buffer: valid until the next
  // wait_frame or read_frame. A forwarding relay and an endpoint taking datagrams copy nothing.
  util::Result<std::optional<FrameView>> buffered_view();
  // Queues a frame. Datagram frames are dropped when the queue is full (the peers' QUIC
  // recovers), control frames are always queued. False when the link is closed.
  bool send(FrameType type, std::span<const uint8_t> a, std::span<const uint8_t> b = {},
            bool droppable = false);
  // Writes what is queued now, as far as the socket takes it, rather than when the writer next
  // runs: a reader that takes burst after burst without waiting lets no other work run in
  // between, and the small frames it answered with (acknowledgements) would wait behind all of
  // them.
  void flush();
  void close();
  // Writes what is queued as far as the socket takes it without waiting, then closes: the last
  // datagrams (a QUIC connection's close) still leave when the endpoint goes at once.
  void flush_and_close();
  bool closed() const { return closed_; }
  asio::ip::tcp::endpoint remote() const { return remote_; }
  size_t queued() const { return queued_; }

 private:
  asio::awaitable<util::Result<void>> handshake();
  // Decrypts what the socket holds into `in_`, up to a burst: the bytes taken, else what
  // gnutls_record_recv returned (0 at the end of the connection, an error code).
  ssize_t receive_burst();
  // The session's transport: the socket, read through `raw_`.
  static ssize_t pull(gnutls_transport_ptr_t ptr, void* data, size_t size);
  static int pull_timeout(gnutls_transport_ptr_t ptr, unsigned int ms);
  static ssize_t push(gnutls_transport_ptr_t ptr, const void* data, size_t size);
  enum class WriteStep { Done, Again, Failed };
  asio::awaitable<void> write_loop();
  // Writes `busy_` from `busy_off_`, then what was queued since, until done or the socket is full.
  WriteStep write_pending();
  // Sends the sealed records, as far as the socket takes them.
  WriteStep flush_sealed();
  asio::awaitable<bool> wait(asio::socket_base::wait_type type);

  asio::ip::tcp::socket socket_;
  std::shared_ptr<TlsCredentials> creds_;
  gnutls_session_t session_ = nullptr;
  asio::ip::tcp::endpoint remote_;
  size_t queue_limit_;
  std::vector<uint8_t> out_;     // frames waiting to be written
  std::vector<uint8_t> busy_;    // the buffer being written
  size_t busy_off_ = 0;          // how much of it is written
  std::vector<uint8_t> sealed_;  // TLS records of it, waiting for the socket
  size_t sealed_off_ = 0;        // how much of them is sent
  size_t queued_ = 0;
  asio::steady_timer write_wake_;
  bool writer_running_ = false;
  bool waiting_writable_ = false;  // sealed records wait for room in the socket
  bool closed_ = false;
  std::vector<uint8_t> raw_;  // bytes received from the socket: [raw_off_, raw_len_) not yet
  size_t raw_off_ = 0;        // given to GnuTLS
  size_t raw_len_ = 0;
  std::vector<uint8_t> in_;  // received bytes: [in_used_, in_len_) not yet taken as frames
  size_t in_used_ = 0;
  size_t in_len_ = 0;
};

}  // namespace p2p::relay
