#include "p2p/relay_link.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "p2p/tls.h"

namespace p2p::relay {
namespace {

constexpr size_t kReadChunk = 64 << 10;
// What a hop takes in, and what it gathers before writing on, in one go. Every hop of a relay path
// holds a burst before it passes it on, and the peers' round trip grows by that: their window is
// a few hundred KiB, so with 256 KiB bursts the relayed rate was bound by the window over a round
// trip of a millisecond; 64 KiB (four records) keeps the system calls few and the round trip short.
constexpr size_t kReadBurst = 64 << 10;
constexpr size_t kRawChunk = 256 << 10;
constexpr size_t kWriteBatch = 256 << 10;
constexpr size_t kEagerWrite = 64 << 10;

util::Error tls_error(const std::string& what, int rc) {
  return util::Error(what + ": " + gnutls_strerror(rc));
}

}  // namespace

util::Result<std::shared_ptr<TlsCredentials>> TlsCredentials::client() {
  std::shared_ptr<TlsCredentials> c(new TlsCredentials());
  if (int rc = gnutls_certificate_allocate_credentials(&c->cred_); rc < 0)
    return util::fail(tls_error("allocate TLS credentials", rc));
  // A machine without a usable system store can still trust an explicit authority.
  gnutls_certificate_set_x509_system_trust(c->cred_);
  if (const char* extra = std::getenv("KAVRI_RELAY_CA_FILE"); extra && *extra) {
    if (int rc = gnutls_certificate_set_x509_trust_file(c->cred_, extra, GNUTLS_X509_FMT_PEM);
        rc < 0)
      return util::fail(tls_error(std::string("read relay CA file ") + extra, rc));
  }
  return c;
}

util::Result<std::shared_ptr<TlsCredentials>> TlsCredentials::server(const std::string& cert_file,
                                                                     const std::string& key_file) {
  std::shared_ptr<TlsCredentials> c(new TlsCredentials());
  if (int rc = gnutls_certificate_allocate_credentials(&c->cred_); rc < 0)
    return util::fail(tls_error("allocate TLS credentials", rc));
  if (int rc = gnutls_certificate_set_x509_key_file(c->cred_, cert_file.c_str(), key_file.c_str(),
                                                    GNUTLS_X509_FMT_PEM);
      rc < 0)
    return util::fail(tls_error("load certificate " + cert_file + " and key " + key_file, rc));
  return c;
}

TlsCredentials::~TlsCredentials() {
  if (cred_) gnutls_certificate_free_credentials(cred_);
}

Link::Link(asio::ip::tcp::socket socket, std::shared_ptr<TlsCredentials> creds, size_t queue_limit)
    : socket_(std::move(socket)),
      creds_(std::move(creds)),
      queue_limit_(queue_limit),
      write_wake_(socket_.get_executor(), asio::steady_timer::time_point::max()) {
  asio::error_code ec;
  remote_ = socket_.remote_endpoint(ec);
  socket_.non_blocking(true, ec);
  socket_.set_option(asio::ip::tcp::no_delay(true), ec);
}

Link::~Link() {
  if (session_) gnutls_deinit(session_);
}

asio::awaitable<bool> Link::wait(asio::socket_base::wait_type type) {
  auto [ec] = co_await socket_.async_wait(type, rt::use_tuple);
  co_return !ec && !closed_;
}

asio::awaitable<util::Result<void>> Link::handshake_client(std::string host) {
  if (int rc = gnutls_init(&session_, GNUTLS_CLIENT | GNUTLS_NONBLOCK); rc < 0)
    co_return util::fail(tls_error("create TLS session", rc));
  asio::error_code ec;
  asio::ip::make_address(host, ec);
  // Name indication is for DNS names only; an IP address is checked against the certificate's
  // address entries.
  if (ec) gnutls_server_name_set(session_, GNUTLS_NAME_DNS, host.data(), host.size());
  gnutls_session_set_verify_cert(session_, host.c_str(), 0);
  co_return co_await handshake();
}

asio::awaitable<util::Result<void>> Link::handshake_server() {
  if (int rc = gnutls_init(&session_, GNUTLS_SERVER | GNUTLS_NONBLOCK); rc < 0)
    co_return util::fail(tls_error("create TLS session", rc));
  co_return co_await handshake();
}

asio::awaitable<util::Result<void>> Link::handshake() {
  // Every datagram is encrypted once more on each hop of a relay path, and the datagrams are
  // end-to-end encrypted by QUIC anyway: the cheaper cipher first here too.
  const char* err_pos = nullptr;
  int rc = gnutls_set_default_priority_append(session_, tls::kCipherOrder, &err_pos, 0);
  if (rc >= 0) rc = gnutls_credentials_set(session_, GNUTLS_CRD_CERTIFICATE, creds_->get());
  if (rc < 0) co_return util::fail(tls_error("configure TLS session", rc));
  // GnuTLS reads a record's header and its body with a call each; through our own buffer one
  // receive call takes many records.
  gnutls_transport_set_ptr(session_, this);
  gnutls_transport_set_pull_function(session_, &Link::pull);
  gnutls_transport_set_pull_timeout_function(session_, &Link::pull_timeout);
  gnutls_transport_set_push_function(session_, &Link::push);
  for (;;) {
    rc = gnutls_handshake(session_);
    if (rc == GNUTLS_E_SUCCESS) break;
    if (rc == GNUTLS_E_AGAIN || rc == GNUTLS_E_INTERRUPTED) {
      auto dir = gnutls_record_get_direction(session_) ? asio::socket_base::wait_write
                                                       : asio::socket_base::wait_read;
      bool ready = co_await wait(dir);
      if (!ready) co_return util::fail("connection closed during TLS handshake");
      continue;
    }
    if (rc == GNUTLS_E_CERTIFICATE_VERIFICATION_ERROR) {
      unsigned status = gnutls_session_get_verify_cert_status(session_);
      gnutls_datum_t text{};
      gnutls_certificate_verification_status_print(status, GNUTLS_CRT_X509, &text, 0);
      std::string why(reinterpret_cast<char*>(text.data), text.size);
      gnutls_free(text.data);
      co_return util::fail("relay certificate not trusted: " + why);
    }
    if (gnutls_error_is_fatal(rc)) co_return util::fail(tls_error("TLS handshake", rc));
  }
  if (!writer_running_) {
    writer_running_ = true;
    asio::co_spawn(socket_.get_executor(), write_loop(), asio::detached);
  }
  co_return util::Result<void>{};
}

util::Result<std::optional<FrameView>> Link::buffered_view() {
  size_t used = 0;
  auto parsed = parse_frame_view(std::span(in_).subspan(in_used_, in_len_ - in_used_), used);
  if (parsed.bad) return util::fail("malformed relay frame");
  if (!parsed.frame) return std::optional<FrameView>();
  // The bytes stay where they are until the next receive moves the buffer's tail.
  in_used_ += used;
  return parsed.frame;
}

util::Result<std::optional<Frame>> Link::buffered_frame() {
  KZ_TRY(auto view, buffered_view());
  if (!view) return std::optional<Frame>();
  return std::optional<Frame>(
      Frame{view->type, std::vector<uint8_t>(view->payload.begin(), view->payload.end())});
}

asio::awaitable<util::Result<Frame>> Link::read_frame() {
  auto self = shared_from_this();
  auto wait = wait_frame();
  KZ_CO_TRY_VOID(co_await std::move(wait));
  KZ_CO_TRY(auto frame, buffered_frame());
  co_return std::move(*frame);
}

asio::awaitable<util::Result<void>> Link::wait_frame() {
  auto self = shared_from_this();
  if (in_used_ == in_len_) in_used_ = in_len_ = 0;
  for (;;) {
    size_t used = 0;
    auto parsed = parse_frame_view(std::span(in_).subspan(in_used_, in_len_ - in_used_), used);
    if (parsed.bad) co_return util::fail("malformed relay frame");
    if (parsed.frame) co_return util::Result<void>{};
    if (closed_)
      co_return util::fail(
          util::Error("relay connection closed").with_kind(util::ErrorKind::Connection));
    // Records are decrypted straight into the buffer's free tail; the buffer keeps its size, so
    // reading costs no allocation once it has grown to the largest frame.
    if (in_used_ > 0) {
      std::memmove(in_.data(), in_.data() + in_used_, in_len_ - in_used_);
      in_len_ -= in_used_;
      in_used_ = 0;
    }
    ssize_t n = receive_burst();
    if (n > 0) continue;
    if (n == 0)
      co_return util::fail(util::Error("relay connection closed by the other side")
                               .with_kind(util::ErrorKind::Connection));
    if (n == GNUTLS_E_AGAIN || n == GNUTLS_E_INTERRUPTED) {
      bool ready = co_await wait(asio::socket_base::wait_read);
      if (!ready)
        co_return util::fail(
            util::Error("relay connection closed").with_kind(util::ErrorKind::Connection));
      continue;
    }
    co_return util::fail(tls_error("relay connection", int(n)));
  }
}

ssize_t Link::receive_burst() {
  // A record holds at most 16 KiB, a dozen datagrams. Taking all that has arrived before the
  // frames are handed on lets the reader act once per burst (the relay writes it on in one go,
  // an endpoint acknowledges it once) instead of once per record.
  size_t burst = 0;
  for (;;) {
    if (in_.size() - in_len_ < kReadChunk) in_.resize(in_len_ + kReadChunk);
    ssize_t n = gnutls_record_recv(session_, in_.data() + in_len_, in_.size() - in_len_);
    // What came before an error or the end is handed on first; the next call meets them again.
    if (n <= 0) return burst > 0 ? ssize_t(burst) : n;
    in_len_ += size_t(n);
    burst += size_t(n);
    if (burst >= kReadBurst) return ssize_t(burst);
  }
}

ssize_t Link::pull(gnutls_transport_ptr_t ptr, void* data, size_t size) {
  auto* self = static_cast<Link*>(ptr);
  if (self->raw_off_ == self->raw_len_) {
    if (self->raw_.size() < kRawChunk) self->raw_.resize(kRawChunk);
    ssize_t n = ::recv(self->socket_.native_handle(), self->raw_.data(), self->raw_.size(), 0);
    if (n < 0) {
      gnutls_transport_set_errno(self->session_, errno);
      return -1;
    }
    self->raw_off_ = 0;
    self->raw_len_ = size_t(n);
  }
  size_t n = std::min(size, self->raw_len_ - self->raw_off_);
  std::memcpy(data, self->raw_.data() + self->raw_off_, n);
  self->raw_off_ += n;
  return ssize_t(n);
}

int Link::pull_timeout(gnutls_transport_ptr_t ptr, unsigned int ms) {
  auto* self = static_cast<Link*>(ptr);
  if (self->raw_off_ < self->raw_len_) return 1;
  pollfd p{self->socket_.native_handle(), POLLIN, 0};
  return ::poll(&p, 1, ms == GNUTLS_INDEFINITE_TIMEOUT ? -1 : int(ms));
}

ssize_t Link::push(gnutls_transport_ptr_t ptr, const void* data, size_t size) {
  auto* self = static_cast<Link*>(ptr);
  // Once the session is up, records gather and leave a batch at a time with one send call
  // (write_pending); the writer is woken for any that GnuTLS writes on its own (a key update
  // answered while reading).
  if (self->writer_running_) {
    auto* bytes = static_cast<const uint8_t*>(data);
    self->sealed_.insert(self->sealed_.end(), bytes, bytes + size);
    self->write_wake_.cancel();
    return ssize_t(size);
  }
  ssize_t n = ::send(self->socket_.native_handle(), data, size, MSG_NOSIGNAL);
  if (n < 0) gnutls_transport_set_errno(self->session_, errno);
  return n;
}

bool Link::send(FrameType type, std::span<const uint8_t> a, std::span<const uint8_t> b,
                bool droppable) {
  if (closed_) return false;
  size_t size = kFrameHeader + a.size() + b.size();
  if (droppable && queued_ + size > queue_limit_) return true;
  append_frame(out_, type, a, b);
  queued_ += size;
  // A full batch goes out at once: a reader busy with a burst (the relay forwarding it, an
  // endpoint answering it) would otherwise hold all of it until the burst ends, and the peers'
  // round trip would grow with the burst.
  if (out_.size() >= kEagerWrite) {
    flush();
    return true;
  }
  write_wake_.cancel();
  return true;
}

void Link::flush() {
  if (closed_ || !writer_running_ || waiting_writable_ || out_.empty()) return;
  auto step = write_pending();
  if (step == WriteStep::Failed) {
    close();
  } else if (step == WriteStep::Again) {
    write_wake_.cancel();  // the writer waits for room in the socket
  }
}

asio::awaitable<void> Link::write_loop() {
  auto self = shared_from_this();
  while (!closed_) {
    auto step = write_pending();
    if (step == WriteStep::Done) {
      write_wake_.expires_at(asio::steady_timer::time_point::max());
      co_await write_wake_.async_wait(rt::use_tuple);
    } else if (step == WriteStep::Again) {
      waiting_writable_ = true;
      bool ready = co_await wait(asio::socket_base::wait_write);
      waiting_writable_ = false;
      if (!ready) break;
    } else {
      close();
    }
  }
}

Link::WriteStep Link::write_pending() {
  for (;;) {
    if (auto step = flush_sealed(); step != WriteStep::Done) return step;
    while (busy_off_ < busy_.size() && sealed_.size() < kWriteBatch) {
      size_t n = std::min(busy_.size() - busy_off_, kWriteBatch);
      // The record goes into `sealed_` (push never finds the socket full).
      ssize_t rc = gnutls_record_send(session_, busy_.data() + busy_off_, n);
      if (rc <= 0) return WriteStep::Failed;
      busy_off_ += size_t(rc);
      queued_ -= size_t(rc);
    }
    if (!sealed_.empty()) continue;
    if (out_.empty()) return WriteStep::Done;
    busy_.clear();
    busy_off_ = 0;
    std::swap(busy_, out_);
  }
}

Link::WriteStep Link::flush_sealed() {
  while (sealed_off_ < sealed_.size()) {
    ssize_t n = ::send(socket_.native_handle(), sealed_.data() + sealed_off_,
                       sealed_.size() - sealed_off_, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return WriteStep::Again;
      return WriteStep::Failed;
    }
    sealed_off_ += size_t(n);
  }
  sealed_.clear();
  sealed_off_ = 0;
  return WriteStep::Done;
}

void Link::flush_and_close() {
  if (closed_) return;
  if (session_ && writer_running_ && !waiting_writable_) write_pending();
  close();
}

void Link::close() {
  if (closed_) return;
  closed_ = true;
  asio::error_code ec;
  socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
  socket_.cancel(ec);
  write_wake_.cancel();
}

}  // namespace p2p::relay
