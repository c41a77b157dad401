#include "p2p/connection.h"

#include <cstdio>
#include <cstring>

#include "p2p/conn_impl.h"

namespace p2p {

using detail::ConnImpl;
using detail::kSendPiece;
using detail::run_on;
using detail::StreamState;

namespace {

constexpr size_t kAtomicReadLimit = 1 << 20;

util::Error stream_error(const ConnImpl& c, const StreamState& s, bool sending) {
  if (!sending && s.reset_by_peer)
    return util::Error("stream reset by peer (code " + std::to_string(*s.reset_by_peer) + ")");
  if (c.ended()) return c.ended_error();
  return util::Error(sending ? "stream is closed for sending" : "stream is closed for reading");
}

// Moves up to `buf.size()` buffered bytes out of the stream.
size_t take(StreamState& s, std::span<uint8_t> buf) {
  size_t copied = 0;
  while (copied < buf.size() && !s.rbuf.empty()) {
    auto& front = s.rbuf.front();
    size_t n = std::min(buf.size() - copied, front.size() - s.rfront_off);
    std::memcpy(buf.data() + copied, front.data() + s.rfront_off, n);
    copied += n;
    s.rfront_off += n;
    if (s.rfront_off == front.size()) {
      s.recycle_block(std::move(front));
      s.rbuf.pop_front();
      s.rfront_off = 0;
    }
  }
  s.rbuffered -= copied;
  return copied;
}

// A cancelled wait returns the default (local) close error; the cancelled caller ignores it.
asio::awaitable<CloseError> wait_closed(std::shared_ptr<ConnImpl> impl) {
  while (!impl->ended()) {
    bool woken = co_await impl->state_signal.wait();
    if (!woken) break;
  }
  co_return impl->close_error().value_or(CloseError{});
}

// Queues the end of the sending direction after the bytes queued so far.
util::Result<void> queue_fin(ConnImpl& c, StreamState& s) {
  if (s.send_shut || c.ended()) return util::fail(stream_error(c, s, true));
  s.fin_queued = true;
  c.schedule_write();
  return {};
}

bool takes_no_bytes(const ConnImpl& c, const StreamState& s) {
  return s.send_shut || s.fin_queued || c.ended();
}

// Adds bytes to the stream's queue (on the strand); `counted` when the writer already counted
// them as buffered.
void queue_chunk(ConnImpl& c, StreamState& s, std::vector<uint8_t> chunk, bool counted = false) {
  const size_t n = chunk.size();
  s.chunks.push_back(std::move(chunk));
  if (!counted) s.buffered += n;
  s.unsent += n;
  c.schedule_write();
}

// Hands pieces to the strand without waiting for it; the writer already counted `counted` of
// their bytes as buffered (all of them or none). A stream that can no longer take bytes drops
// them and stays so: the next write waits on the strand and reports why.
void post_pieces(const std::shared_ptr<ConnImpl>& c, const std::shared_ptr<StreamState>& s,
                 std::vector<std::vector<uint8_t>> pieces, uint64_t counted) {
  asio::post(c->strand, [c, s, pieces = std::move(pieces), counted]() mutable {
    if (takes_no_bytes(*c, *s)) {
      s->buffered.fetch_sub(std::min<uint64_t>(counted, s->buffered.load()));
      s->dropped_bytes.store(true, std::memory_order_release);
      s->send_signal.notify();
      return;
    }
    for (auto& piece : pieces) queue_chunk(*c, *s, std::move(piece), counted > 0);
  });
}

// Waits on the strand while the stream holds as much as it takes; fails once it takes no bytes.
asio::awaitable<util::Result<void>> room_on_strand(std::shared_ptr<ConnImpl> c,
                                                   std::shared_ptr<StreamState> s) {
  bool cancelled = false;
  while (!takes_no_bytes(*c, *s) && s->buffered >= c->send_buffer_limit.load() && !cancelled) {
    cancelled = !co_await s->send_signal.wait();
  }
  if (cancelled) co_return util::fail("write cancelled");
  if (takes_no_bytes(*c, *s)) co_return util::fail(stream_error(*c, *s, true));
  co_return util::Result<void>{};
}

// The end was sent and the peer acknowledged every byte, or the direction is over: a stream
// ngtcp2 closed had its sending side acknowledged or reset, one the peer stopped takes no bytes.
bool send_settled(const StreamState& s) {
  return s.closed || s.send_shut || (s.fin_sent && s.chunks.empty());
}

// Waits on the strand until the sending direction is settled; fails when the connection ends
// first.
asio::awaitable<util::Result<void>> acknowledged_on_strand(std::shared_ptr<ConnImpl> c,
                                                           std::shared_ptr<StreamState> s) {
  bool cancelled = false;
  while (!send_settled(*s) && !c->ended() && !cancelled) {
    cancelled = !co_await s->send_signal.wait();
  }
  if (send_settled(*s)) co_return util::Result<void>{};
  if (cancelled) co_return util::fail("wait for acknowledgement cancelled");
  co_return util::fail(stream_error(*c, *s, true));
}

// With `fin`, the end is queued in the same strand step as the last bytes, so it leaves with the
// last of them and nothing the peer does once it has the bytes can make the end fail.
asio::awaitable<util::Result<void>> write_on_strand(std::shared_ptr<ConnImpl> c,
                                                    std::shared_ptr<StreamState> s,
                                                    std::span<const uint8_t> bytes, bool fin) {
  size_t off = 0;
  while (off < bytes.size()) {
    KZ_CO_TRY_VOID(co_await room_on_strand(c, s));
    // A writer on another thread may have taken the room meanwhile.
    const uint64_t buffered = s->buffered.load();
    const uint64_t limit = c->send_buffer_limit.load();
    if (buffered >= limit) continue;
    // Pieces of at most 64 KiB stay below malloc's mmap threshold, so the buffers are reused
    // instead of being mapped and faulted in for every write.
    size_t n = std::min<size_t>({bytes.size() - off, size_t(limit - buffered), kSendPiece});
    queue_chunk(*c, *s, s->fresh_buffer(bytes.data() + off, n));
    off += n;
  }
  if (fin) co_return queue_fin(*c, *s);
  co_return util::Result<void>{};
}

// One step of a read on the connection's strand: the bytes buffered, 0 at the end, a failure, or
// nothing when the read has to wait.
std::optional<util::Result<size_t>> read_now(ConnImpl& c, StreamState& s, std::span<uint8_t> buf) {
  if (s.reset_by_peer) return util::fail(stream_error(c, s, false));
  if (s.rbuffered > 0 || buf.empty()) {
    size_t n = take(s, buf);
    c.consume(s, n);
    return n;
  }
  if (s.fin_received) {
    s.end_read = true;
    return size_t(0);
  }
  if (s.read_stopped || s.closed || c.ended()) return util::fail(stream_error(c, s, false));
  return std::nullopt;
}

// Cancel-safe: bytes leave the stream only in the step that returns them.
asio::awaitable<util::Result<size_t>> read_on_strand(std::shared_ptr<ConnImpl> c,
                                                     std::shared_ptr<StreamState> s,
                                                     std::span<uint8_t> buf) {
  std::optional<util::Result<size_t>> got = read_now(*c, *s, buf);
  while (!got) {
    if (!co_await s->recv_signal.wait()) co_return util::fail("read cancelled");
    got = read_now(*c, *s, buf);
  }
  co_return std::move(*got);
}

// True once a read would return at once; false when the wait itself was cancelled.
asio::awaitable<bool> readable_on_strand(std::shared_ptr<ConnImpl> c,
                                         std::shared_ptr<StreamState> s) {
  bool waiting = true;
  while (waiting && !(s->rbuffered > 0 || s->fin_received || s->reset_by_peer || s->read_stopped ||
                      s->closed || c->ended())) {
    waiting = co_await s->recv_signal.wait();
  }
  co_return waiting;
}

// Takes `buf` in pieces of up to 1 MiB, each only once it is buffered whole.
asio::awaitable<util::Result<void>> read_exact_on_strand(std::shared_ptr<ConnImpl> c,
                                                         std::shared_ptr<StreamState> s,
                                                         std::span<uint8_t> buf) {
  while (!buf.empty()) {
    std::span<uint8_t> piece = buf.first(std::min(buf.size(), kAtomicReadLimit));
    if (s->reset_by_peer) co_return util::fail(stream_error(*c, *s, false));
    if (s->rbuffered >= piece.size()) {
      c->consume(*s, take(*s, piece));
      buf = buf.subspan(piece.size());
      continue;
    }
    if (s->fin_received) co_return util::fail("stream ended early");
    if (s->read_stopped || s->closed || c->ended())
      co_return util::fail(stream_error(*c, *s, false));
    if (!co_await s->recv_signal.wait()) co_return util::fail("read cancelled");
  }
  co_return util::Result<void>{};
}

}  // namespace

const char* side_name(Side side) {
  return side == Side::Client ? "Client" : "Server";
}

std::string CloseError::to_string() const {
  switch (kind) {
    case Kind::ApplicationClosed:
      return "closed by peer: " + reason + " (code " + std::to_string(code) + ")";
    case Kind::ConnectionClosed: {
      char hex[24];
      std::snprintf(hex, sizeof(hex), "0x%llx", static_cast<unsigned long long>(code));
      return "peer closed the connection with transport error " + std::string(hex) +
             (reason.empty() ? "" : ": " + reason);
    }
    case Kind::LocallyClosed:
      return "closed";
    case Kind::TimedOut:
      return reason.empty() ? "timed out" : reason;
    case Kind::HandshakeFailed:
      return "handshake failed: " + reason;
    case Kind::TransportError:
      return "transport error: " + reason;
  }
  return "closed";
}

// --- Connection ---------------------------------------------------------------------------

uint64_t Connection::stable_id() const {
  return impl_->stable_id;
}
EndpointId Connection::remote_id() const {
  return impl_->check.remote ? *impl_->check.remote : EndpointId();
}
Side Connection::side() const {
  return impl_->side;
}
void Connection::attach(std::shared_ptr<void> object) const {
  std::lock_guard lock(impl_->attached_mutex);
  impl_->attached.push_back(std::move(object));
}

std::string Connection::alpn() const {
  return impl_->alpn;
}

void Connection::close(uint64_t code, std::string_view reason) const {
  std::string text(reason);
  // The close itself runs on the connection's strand, maybe later; from here on the connection
  // counts as closed, so a caller that looks right after this never takes it for open. A
  // connection that already has its reason (an earlier close, or its end) keeps it.
  if (!impl_->set_close_error({CloseError::Kind::LocallyClosed, code, text})) return;
  asio::dispatch(impl_->strand,
                 [impl = impl_, code, text = std::move(text)] { impl->close_local(code, text); });
}

asio::awaitable<std::chrono::steady_clock::duration> Connection::silence() const {
  auto fn = [impl = impl_] { return std::chrono::steady_clock::now() - impl->last_rx_at; };
  co_return co_await run_on(impl_->strand, std::move(fn));
}

void Connection::keep_alive_every(std::chrono::milliseconds interval) const {
  asio::dispatch(impl_->strand, [impl = impl_, interval] { impl->set_keep_alive(interval); });
}

std::optional<CloseError> Connection::close_reason() const {
  return impl_->close_error();
}

asio::awaitable<CloseError> Connection::closed() const {
  auto op = wait_closed(impl_);
  co_return co_await detail::on_strand(impl_->strand, std::move(op));
}

asio::awaitable<util::Result<BiStream>> Connection::open_bi_on_strand(
    std::shared_ptr<detail::ConnImpl> impl) {
  for (;;) {
    if (impl->ended()) co_return util::fail(impl->ended_error().context("open stream"));
    int64_t id = -1;
    int rv = ngtcp2_conn_open_bidi_stream(impl->conn, &id, nullptr);
    if (rv == 0) {
      auto s = impl->new_stream(id);
      co_return BiStream{SendStream(impl, s), RecvStream(impl, s)};
    }
    if (rv != NGTCP2_ERR_STREAM_ID_BLOCKED)
      co_return util::fail(util::Error(ngtcp2_strerror(rv)).context("open stream"));
    if (!co_await impl->streams_signal.wait()) co_return util::fail("open stream: cancelled");
  }
}

asio::awaitable<util::Result<BiStream>> Connection::accept_bi_on_strand(
    std::shared_ptr<detail::ConnImpl> impl) {
  for (;;) {
    if (!impl->incoming.empty()) {
      auto s = impl->incoming.front();
      impl->incoming.pop_front();
      co_return BiStream{SendStream(impl, s), RecvStream(impl, s)};
    }
    if (impl->ended()) co_return util::fail(impl->ended_error().context("accept stream"));
    if (!co_await impl->streams_signal.wait()) co_return util::fail("accept stream: cancelled");
  }
}

asio::awaitable<util::Result<BiStream>> Connection::open_bi() const {
  auto op = open_bi_on_strand(impl_);
  co_return co_await detail::on_strand(impl_->strand, std::move(op));
}

asio::awaitable<util::Result<BiStream>> Connection::accept_bi() const {
  auto op = accept_bi_on_strand(impl_);
  co_return co_await detail::on_strand(impl_->strand, std::move(op));
}

PathList Connection::paths() const {
  return impl_->paths.get();
}

Watchable<PathList>::Watcher Connection::watch_paths(asio::any_io_executor ex) const {
  return impl_->paths.watch(ex);
}

// Closures and awaitables are kept in named locals throughout: GCC 12 mishandles temporaries
// inside a co_await expression (destroys them twice, or before the awaited operation ran).
asio::awaitable<PathList> Connection::current_paths() const {
  auto fn = [impl = impl_] { return impl->ended() ? impl->paths.get() : impl->make_paths(true); };
  co_return co_await run_on(impl_->strand, std::move(fn));
}

asio::awaitable<ConnectionStats> Connection::stats() const {
  auto fn = [impl = impl_] { return impl->make_stats(); };
  co_return co_await run_on(impl_->strand, std::move(fn));
}

// --- SendStream ---------------------------------------------------------------------------

SendStream::~SendStream() {
  if (!state_ || done_) return;
  // Dropped without finish(): end the stream normally after what was queued.
  asio::dispatch(conn_->strand, [c = conn_, s = state_] {
    if (s->send_shut || s->fin_queued) return;
    s->fin_queued = true;
    c->schedule_write();
  });
}

SendStream& SendStream::operator=(SendStream&& other) noexcept {
  if (this != &other) {
    SendStream old(std::move(*this));
    conn_ = std::move(other.conn_);
    state_ = std::move(other.state_);
    done_ = other.done_;
  }
  return *this;
}

int64_t SendStream::id() const {
  return state_ ? state_->id : -1;
}

asio::awaitable<util::Result<void>> SendStream::write_all(std::span<const uint8_t> bytes) {
  if (!state_) co_return util::fail("write to a stream that does not exist");
  if (queue_without_wait(bytes)) co_return util::Result<void>{};
  auto op = write_on_strand(conn_, state_, bytes, false);
  co_return co_await detail::on_strand(conn_->strand, std::move(op));
}

// A write that fits in the send buffer is copied into the stream's pieces here, on the writer's
// thread, and handed to the strand in one job the writer does not wait for: a large file's
// bytes then cost the connection's thread neither the copy nor a trip back per piece, and the
// writer reads on while the connection sends. The bytes count as buffered at once, so the
// buffer's limit holds writers back as before; a write that does not fit waits on the strand.
// Only a write of at least a piece goes this way: for a small one the copy costs next to nothing,
// and a sender of small items, whose rare awaited writes are small, measured slower with them
// queued from its own thread.
bool SendStream::queue_without_wait(std::span<const uint8_t> bytes) {
  StreamState& s = *state_;
  if (bytes.size() < kSendPiece) return false;
  // After this side's own end or reset the strand reports the misuse at once.
  if (done_ || conn_->closing() || s.dropped_bytes.load(std::memory_order_acquire)) return false;
  if (s.buffered.load(std::memory_order_relaxed) + bytes.size() >
      conn_->send_buffer_limit.load(std::memory_order_relaxed))
    return false;
  s.buffered.fetch_add(bytes.size());
  std::vector<std::vector<uint8_t>> pieces;
  pieces.reserve((bytes.size() + kSendPiece - 1) / kSendPiece);
  for (size_t off = 0; off < bytes.size(); off += kSendPiece) {
    pieces.push_back(
        s.fresh_buffer(bytes.data() + off, std::min<size_t>(bytes.size() - off, kSendPiece)));
  }
  post_pieces(conn_, state_, std::move(pieces), bytes.size());
  return true;
}

void SendStream::write_later(std::vector<uint8_t> bytes) {
  if (!state_ || bytes.empty()) return;
  std::vector<std::vector<uint8_t>> pieces;
  pieces.push_back(std::move(bytes));
  post_pieces(conn_, state_, std::move(pieces), 0);
}

bool SendStream::backlog_full() const {
  return state_ && state_->buffered.load(std::memory_order_relaxed) >=
                       conn_->send_buffer_limit.load(std::memory_order_relaxed);
}

asio::awaitable<util::Result<void>> SendStream::wait_for_room() {
  if (!state_) co_return util::fail("write to a stream that does not exist");
  if (!backlog_full()) co_return util::Result<void>{};
  auto op = room_on_strand(conn_, state_);
  co_return co_await detail::on_strand(conn_->strand, std::move(op));
}

asio::awaitable<util::Result<void>> SendStream::write_all_and_finish(
    std::span<const uint8_t> bytes) {
  if (!state_) co_return util::fail("write to a stream that does not exist");
  done_ = true;
  auto op = write_on_strand(conn_, state_, bytes, true);
  co_return co_await detail::on_strand(conn_->strand, std::move(op));
}

asio::awaitable<util::Result<void>> SendStream::finish() {
  if (!state_) co_return util::fail("finish a stream that does not exist");
  done_ = true;
  auto fn = [c = conn_, s = state_] { return queue_fin(*c, *s); };
  co_return co_await run_on(conn_->strand, std::move(fn));
}

asio::awaitable<util::Result<void>> SendStream::wait_acknowledged() {
  if (!state_) co_return util::fail("wait on a stream that does not exist");
  auto op = acknowledged_on_strand(conn_, state_);
  co_return co_await detail::on_strand(conn_->strand, std::move(op));
}

void SendStream::reset(uint64_t code) {
  if (!state_) return;
  done_ = true;
  asio::dispatch(conn_->strand, [c = conn_, s = state_, code] {
    if (s->send_shut || c->ended()) return;
    s->send_shut = true;
    s->unsent = 0;
    ngtcp2_conn_shutdown_stream_write(c->conn, s->id, code);
    c->schedule_write();
  });
}

// --- RecvStream ---------------------------------------------------------------------------

RecvStream::~RecvStream() {
  if (state_ && !done_) stop(0);
}

RecvStream& RecvStream::operator=(RecvStream&& other) noexcept {
  if (this != &other) {
    RecvStream old(std::move(*this));
    conn_ = std::move(other.conn_);
    state_ = std::move(other.state_);
    done_ = other.done_;
  }
  return *this;
}

int64_t RecvStream::id() const {
  return state_ ? state_->id : -1;
}

asio::awaitable<util::Result<size_t>> RecvStream::read(std::span<uint8_t> buf) {
  if (!state_) co_return util::fail("read from a stream that does not exist");
  auto op = read_on_strand(conn_, state_, buf);
  auto r = co_await detail::on_strand(conn_->strand, std::move(op));
  if (r && *r == 0 && !buf.empty()) done_ = true;
  co_return r;
}

asio::awaitable<void> RecvStream::wait_readable() {
  if (!state_) co_return;
  auto op = readable_on_strand(conn_, state_);
  co_await detail::on_strand(conn_->strand, std::move(op));
}

asio::awaitable<util::Result<std::optional<size_t>>> RecvStream::read_available(
    std::span<uint8_t> buf) {
  using Out = util::Result<std::optional<size_t>>;
  if (!state_) co_return util::fail("read from a stream that does not exist");
  auto fn = [c = conn_, s = state_, buf]() -> Out {
    std::optional<util::Result<size_t>> got = read_now(*c, *s, buf);
    if (!got) return std::optional<size_t>{};
    if (!*got) return util::fail(std::move(got->error()));
    return std::optional<size_t>{**got};
  };
  auto r = co_await run_on(conn_->strand, std::move(fn));
  if (r && *r && **r == 0 && !buf.empty()) done_ = true;
  co_return r;
}

asio::awaitable<util::Result<void>> RecvStream::read_exact(std::span<uint8_t> buf) {
  if (!state_) co_return util::fail("read from a stream that does not exist");
  auto op = read_exact_on_strand(conn_, state_, buf);
  co_return co_await detail::on_strand(conn_->strand, std::move(op));
}

asio::awaitable<util::Result<std::vector<uint8_t>>> RecvStream::read_to_end(size_t limit) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> buf(64 * 1024);
  for (;;) {
    KZ_CO_TRY(size_t n, co_await read(buf));
    if (n == 0) co_return out;
    if (out.size() + n > limit)
      co_return util::fail("stream longer than " + std::to_string(limit) + " bytes");
    out.insert(out.end(), buf.begin(), buf.begin() + ptrdiff_t(n));
  }
}

void RecvStream::stop(uint64_t code) {
  if (!state_) return;
  done_ = true;
  asio::dispatch(conn_->strand, [c = conn_, s = state_, code] {
    if (s->read_stopped || s->end_read || c->ended() || s->closed) return;
    s->read_stopped = true;
    // The unread bytes still count against the connection's window: return that credit.
    ngtcp2_conn_extend_max_offset(c->conn, s->rbuffered);
    s->rbuf.clear();
    s->rbuffered = 0;
    ngtcp2_conn_shutdown_stream_read(c->conn, s->id, code);
    c->schedule_write();
  });
}

}  // namespace p2p
