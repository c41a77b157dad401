#include "service/peer_signal.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>

#include <fmt/format.h>

#include "core/engine_events.h"
#include "core/output.h"
#include "core/p2p_stream.h"
#include "util/encoding.h"
#include "util/utf8.h"

namespace service {
namespace {

using namespace std::chrono_literals;
using namespace asio::experimental::awaitable_operators;

constexpr engine::Word kAck = {'A', 'C', 'K', '1'};
constexpr engine::Word kCommit = {'C', 'O', 'M', '1'};
constexpr engine::Word kReceipt = {'R', 'C', 'V', 'D'};
constexpr auto kAttemptLimit = 2s;
constexpr int kAttempts = 3;

std::atomic<uint64_t> ZORI_PEER_SIGNAL_ID{1};

// What the listeners learnt per connection: whether its sender cancel was printed, and the reason
// of the first failure signal it received. A connection's entries go with the connection itself
// (see `track`), so a receiver that runs for days keeps nothing of its ended transfers.
struct Records {
  std::mutex mutex;
  std::set<uint64_t> sender_cancel_printed;
  std::map<uint64_t, std::string> failure_reasons;
  std::set<uint64_t> tracked;
};

Records& records() {
  // Never destroyed: a connection's state, and with it its pruner, may outlive static objects.
  static Records* r = new Records;
  return *r;
}

// Attached to a connection; removes the connection's entries when its state goes.
class Pruner {
 public:
  explicit Pruner(uint64_t id) : id_(id) {}
  ~Pruner() {
    auto& r = records();
    std::lock_guard lock(r.mutex);
    r.sender_cancel_printed.erase(id_);
    r.failure_reasons.erase(id_);
    r.tracked.erase(id_);
  }
  Pruner(const Pruner&) = delete;
  Pruner& operator=(const Pruner&) = delete;

 private:
  uint64_t id_;
};

// Makes sure the connection's entries are removed with it. Called before an entry is added.
void track(const p2p::Connection& connection) {
  uint64_t id = connection.stable_id();
  {
    auto& r = records();
    std::lock_guard lock(r.mutex);
    if (!r.tracked.insert(id).second) return;
  }
  connection.attach(std::make_shared<Pruner>(id));
}

void record_failure_reason(const p2p::Connection& connection, const PeerSignal& signal) {
  if (signal.kind != PeerSignalKind::SenderFailed &&
      signal.kind != PeerSignalKind::ReceiverFailed) {
    return;
  }
  track(connection);
  auto& r = records();
  std::lock_guard lock(r.mutex);
  r.failure_reasons.try_emplace(connection.stable_id(), signal.reason);
}

template <typename T>
util::Result<T> ctx(util::Result<T> r, const char* phrase) {
  return util::with_context(std::move(r), phrase);
}

asio::awaitable<util::Result<void>> write_word_and_id(engine::SendHalf& out, const engine::Word& w,
                                                      uint64_t id, const char* word_ctx,
                                                      const char* id_ctx) {
  KZ_CO_TRY_VOID(ctx(co_await out.write_all(w), word_ctx));
  uint8_t b[8];
  engine::put_u64(b, id);
  KZ_CO_TRY_VOID(ctx(co_await out.write_all(b), id_ctx));
  co_return util::Result<void>{};
}

// Reads a word and an id and checks both against what is expected.
asio::awaitable<util::Result<bool>> read_word_and_id(engine::RecvHalf& in, const engine::Word& w,
                                                     uint64_t id, const char* word_ctx,
                                                     const char* id_ctx) {
  KZ_CO_TRY(engine::Word got, ctx(co_await engine::read_word(in), word_ctx));
  KZ_CO_TRY(uint64_t got_id, ctx(co_await engine::read_u64(in), id_ctx));
  co_return got == w&& got_id == id;
}

asio::awaitable<util::Result<void>> signal_attempt(const p2p::Connection& connection,
                                                   PeerSignalKind kind, uint64_t id,
                                                   const std::string& reason) {
  KZ_CO_TRY(p2p::BiStream bi, ctx(co_await connection.open_bi(), "open peer signal stream"));
  engine::P2pSendHalf out(std::move(bi.send));
  engine::P2pRecvHalf in(std::move(bi.recv));
  KZ_CO_TRY_VOID(ctx(co_await out.write_all(kPeerSignalMagic), "write peer signal header"));
  uint8_t kind_byte = uint8_t(kind);
  KZ_CO_TRY_VOID(ctx(co_await out.write_all(std::span(&kind_byte, 1)), "write peer signal kind"));
  uint8_t idb[8];
  engine::put_u64(idb, id);
  KZ_CO_TRY_VOID(ctx(co_await out.write_all(idb), "write peer signal id"));
  uint8_t len[2] = {uint8_t(reason.size() >> 8), uint8_t(reason.size())};
  KZ_CO_TRY_VOID(ctx(co_await out.write_all(len), "write peer signal reason length"));
  KZ_CO_TRY_VOID(ctx(co_await out.write_all(
                         std::span(reinterpret_cast<const uint8_t*>(reason.data()), reason.size())),
                     "write peer signal reason"));
  KZ_CO_TRY(bool acked, co_await read_word_and_id(in, kAck, id, "read peer signal acknowledgement",
                                                  "read peer signal acknowledgement id"));
  if (!acked)
    co_return util::fail(fmt::format("peer signal acknowledgement did not match request {}", id));
  KZ_CO_TRY_VOID(co_await write_word_and_id(out, kCommit, id, "commit peer signal",
                                            "write peer signal commit id"));
  KZ_CO_TRY(bool received, co_await read_word_and_id(in, kReceipt, id, "read peer signal receipt",
                                                     "read peer signal receipt id"));
  if (!received) co_return util::fail(fmt::format("peer did not confirm receipt of signal {}", id));
  co_return util::Result<void>{};
}

asio::awaitable<void> listener_loop(p2p::Connection connection) {
  std::set<uint64_t> seen;
  for (;;) {
    auto next = co_await (connection.accept_bi() || connection.closed());
    if (next.index() == 1) co_return;
    auto stream = std::move(std::get<0>(next));
    if (!stream) co_return;
    engine::P2pRecvHalf in(std::move(stream->recv));
    engine::P2pSendHalf out(std::move(stream->send));
    auto header = co_await (engine::read_word(in) || rt::sleep_for(kAttemptLimit));
    if (header.index() == 1 || !std::get<0>(header)) continue;
    const engine::Word& word = *std::get<0>(header);
    if (word != kPeerSignalMagic) {
      engine::log_line("unexpected peer control stream header: " +
                       util::quoted(std::string(word.begin(), word.end())));
      continue;
    }
    auto taken = [&seen, &connection](const PeerSignal& signal) {
      record_failure_reason(connection, signal);
      if (!seen.insert(signal.id).second) return;
      if (signal.kind == PeerSignalKind::SenderCancelled) {
        log_sender_cancelled_once(connection);
      } else {
        log_received_peer_signal(signal);
      }
    };
    auto received = co_await (receive_peer_signal(in, out, taken) || rt::sleep_for(kAttemptLimit));
    if (received.index() == 1) {
      engine::log_line("timed out while receiving peer signal");
      continue;
    }
    auto& signal = std::get<0>(received);
    if (!signal) engine::log_line("invalid peer signal: " + signal.error().chain());
  }
}

}  // namespace

util::Result<PeerSignalKind> peer_signal_kind_from_wire(uint8_t byte) {
  if (byte < 1 || byte > 4) return util::fail(fmt::format("invalid peer signal kind {}", byte));
  return PeerSignalKind(byte);
}

const char* peer_signal_kind_name(PeerSignalKind kind) {
  switch (kind) {
    case PeerSignalKind::SenderCancelled:
      return "SenderCancelled";
    case PeerSignalKind::SenderFailed:
      return "SenderFailed";
    case PeerSignalKind::ReceiverCancelled:
      return "ReceiverCancelled";
    case PeerSignalKind::ReceiverFailed:
      return "ReceiverFailed";
  }
  return "Unknown";
}

std::string bounded_peer_reason(std::string_view reason) {
  size_t end = 0;
  while (end < reason.size()) {
    auto [c, len] = utf8::decode_at(reason, end);
    (void)c;
    if (end + len > kMaxPeerReasonBytes) break;
    end += len;
  }
  return std::string(reason.substr(0, end));
}

asio::awaitable<void> send_peer_signal(p2p::Connection connection, PeerSignalKind kind,
                                       std::string reason) {
  uint64_t id = ZORI_PEER_SIGNAL_ID.fetch_add(1);
  std::string bounded = bounded_peer_reason(reason);
  for (int n = 1; n <= kAttempts; ++n) {
    auto outcome =
        co_await (signal_attempt(connection, kind, id, bounded) || rt::sleep_for(kAttemptLimit));
    if (outcome.index() == 0) {
      auto& result = std::get<0>(outcome);
      if (result) {
        engine::log_line(fmt::format("peer signal acknowledged: {} (id={}, attempt={})",
                                     peer_signal_kind_name(kind), id, n));
        co_return;
      }
      engine::log_line(fmt::format("peer signal attempt {}/{} failed: {}", n, kAttempts,
                                   result.error().chain()));
    } else {
      engine::log_line(fmt::format("peer signal attempt {}/{} timed out", n, kAttempts));
    }
    co_await rt::sleep_for(150ms * n);
  }
  engine::log_line(fmt::format("WARNING: peer signal was not acknowledged: {} (id={})",
                               peer_signal_kind_name(kind), id));
}

asio::awaitable<util::Result<PeerSignal>> receive_peer_signal(
    engine::RecvHalf& in, engine::SendHalf& out, std::function<void(const PeerSignal&)> taken) {
  KZ_CO_TRY(uint8_t kind_byte, ctx(co_await engine::read_u8(in), "read peer signal kind"));
  KZ_CO_TRY(PeerSignalKind kind, peer_signal_kind_from_wire(kind_byte));
  KZ_CO_TRY(uint64_t id, ctx(co_await engine::read_u64(in), "read peer signal id"));
  uint8_t len_bytes[2];
  KZ_CO_TRY_VOID(ctx(co_await in.read_exact(len_bytes), "read peer signal reason length"));
  size_t len = size_t(len_bytes[0]) << 8 | len_bytes[1];
  if (len > kMaxPeerReasonBytes) {
    co_return util::fail(fmt::format("peer signal reason is too long ({} bytes)", len));
  }
  std::string reason(len, '\0');
  KZ_CO_TRY_VOID(
      ctx(co_await in.read_exact(std::span(reinterpret_cast<uint8_t*>(reason.data()), len)),
          "read peer signal reason"));
  KZ_CO_TRY_VOID(co_await write_word_and_id(out, kAck, id, "acknowledge peer signal",
                                            "write peer signal acknowledgement id"));
  KZ_CO_TRY(bool committed, co_await read_word_and_id(in, kCommit, id, "read peer signal commit",
                                                      "read peer signal commit id"));
  if (!committed)
    co_return util::fail(fmt::format("peer signal commit did not match request {}", id));
  PeerSignal signal{kind, id, utf8::to_valid(reason)};
  if (taken) taken(signal);
  KZ_CO_TRY_VOID(co_await write_word_and_id(out, kReceipt, id, "confirm peer signal receipt",
                                            "write peer signal receipt id"));
  co_return signal;
}

void log_received_peer_signal(const PeerSignal& signal) {
  switch (signal.kind) {
    case PeerSignalKind::SenderCancelled:
      engine::log_line("TRANSFER_CANCELLED_BY_SENDER");
      engine::events::print(engine::events::Cancelled{engine::events::Cancelled::By::Sender});
      break;
    case PeerSignalKind::SenderFailed:
      engine::log_line("TRANSFER_FAILED_BY_PEER: sender: " + signal.reason);
      engine::events::print(
          engine::events::PeerFailed{engine::events::PeerFailed::Side::Sender, signal.reason});
      break;
    case PeerSignalKind::ReceiverCancelled:
      engine::log_line("TRANSFER_CANCELLED_BY_RECEIVER");
      engine::events::print(engine::events::Cancelled{engine::events::Cancelled::By::Receiver});
      break;
    case PeerSignalKind::ReceiverFailed:
      engine::log_line("TRANSFER_FAILED_BY_PEER: receiver: " + signal.reason);
      engine::events::print(
          engine::events::PeerFailed{engine::events::PeerFailed::Side::Receiver, signal.reason});
      break;
  }
}

void log_sender_cancelled_once(const p2p::Connection& connection) {
  track(connection);
  {
    auto& r = records();
    std::lock_guard lock(r.mutex);
    if (!r.sender_cancel_printed.insert(connection.stable_id()).second) return;
  }
  engine::log_line("TRANSFER_CANCELLED_BY_SENDER");
  engine::events::print(engine::events::Cancelled{engine::events::Cancelled::By::Sender});
}

rt::TaskHandle spawn_peer_signal_listener(p2p::Connection connection) {
  return rt::spawn_scoped(listener_loop(std::move(connection)));
}

std::optional<std::string> received_failure_reason(const p2p::Connection& connection) {
  auto& r = records();
  std::lock_guard lock(r.mutex);
  auto found = r.failure_reasons.find(connection.stable_id());
  if (found == r.failure_reasons.end()) return std::nullopt;
  return found->second;
}

size_t peer_signal_record_count() {
  auto& r = records();
  std::lock_guard lock(r.mutex);
  return r.tracked.size() + r.sender_cancel_printed.size() + r.failure_reasons.size();
}

}  // namespace service
