#include "scripted_receiver.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "core/p2p_stream.h"
#include "core/ticket.h"
#include "engine/endpoint_setup.h"
#include "engine/stream/stream_format.h"
#include "util/runtime.h"

namespace send_test {
namespace {

using namespace asio::experimental::awaitable_operators;
using engine::ItemKind;

// Feedback confirms progress in pieces of this size, so a large item gets several "PRG3"s.
constexpr size_t kReadPiece = 65536;

// Owned jointly by serve_one and the coroutines it starts. The mutex is taken to add a signal and
// to make the final copy.
struct Shared {
  std::mutex mutex;
  ReceiverRecord record;
};

std::string word_text(const engine::Word& w) {
  return std::string(w.begin(), w.end());
}

// Text longer than a word is cut, and shorter text leaves the remaining bytes zero.
engine::Word word_of(const std::string& text) {
  engine::Word w{};
  std::copy_n(text.begin(), std::min<size_t>(text.size(), w.size()), w.begin());
  return w;
}

// Allocates all n bytes before reading, so callers must bound n first: lengths from the wire are
// checked against their limits, and item data is read in pieces of kReadPiece.
asio::awaitable<util::Result<std::string>> read_text(engine::RecvHalf& in, size_t n) {
  std::string s(n, '\0');
  std::span<uint8_t> span(reinterpret_cast<uint8_t*>(s.data()), n);
  KZ_CO_TRY_VOID(co_await in.read_exact(span));
  co_return s;
}

asio::awaitable<util::Result<util::Sha256>> read_digest(engine::RecvHalf& in) {
  util::Sha256 d{};
  KZ_CO_TRY_VOID(co_await in.read_exact(d));
  co_return d;
}

// Reads the magic, version, sender name, item count and then the entries. Values go straight into
// `rec`, so after a failure the record still shows the part that was read. The magic and version
// are noted without being judged.
asio::awaitable<util::Result<void>> read_header_and_manifest(engine::RecvHalf& in,
                                                             ReceiverRecord& rec) {
  KZ_CO_TRY(engine::Word magic, co_await engine::read_word(in));
  rec.magic = word_text(magic);
  KZ_CO_TRY(rec.version, co_await engine::read_u8(in));
  KZ_CO_TRY(uint32_t name_len, co_await engine::read_u32(in));
  if (name_len > engine::kMaxSenderNameBytes) co_return util::fail("sender name too long");
  KZ_CO_TRY(rec.sender_name_field, co_await read_text(in, name_len));
  KZ_CO_TRY(uint32_t count, co_await engine::read_u32(in));
  KZ_CO_TRY_VOID(engine::validate_manifest_item_count(count));
  for (uint32_t i = 0; i < count; ++i) {
    ReceivedEntry e;
    KZ_CO_TRY(uint8_t kind, co_await engine::read_u8(in));
    KZ_CO_TRY(e.kind, engine::item_kind_from_wire(kind));
    KZ_CO_TRY(uint32_t path_len, co_await engine::read_u32(in));
    if (path_len == 0 || path_len > engine::kMaxTransferPathBytes)
      co_return util::fail("bad path length");
    KZ_CO_TRY(e.path, co_await read_text(in, path_len));
    KZ_CO_TRY(e.size, co_await engine::read_u64(in));
    // Version 3 sends no hashes in the manifest; receive_item reads them ahead of each item's data
    // instead. Directories have no hash in either form.
    if (rec.version != 3 && e.kind != ItemKind::Directory) {
      KZ_CO_TRY(util::Sha256 hash, co_await read_digest(in));
      e.manifest_hash = hash;
    }
    rec.entries.push_back(std::move(e));
  }
  co_return util::Result<void>{};
}

// Handles one item: for version 3 its hash comes first, then the resume offset goes out, then the
// data comes in. The order matters, since each side waits for the other at these points.
asio::awaitable<util::Result<void>> receive_item(engine::P2pRecvHalf& in, engine::P2pSendHalf& out,
                                                 const ReceiverScript& script, uint32_t index,
                                                 ReceivedEntry& e, uint8_t version) {
  if (version == 3) {
    KZ_CO_TRY(util::Sha256 hash, co_await read_digest(in));
    e.streamed_hash = hash;
  }
  const uint64_t offset = script.resume_offset ? script.resume_offset(e) : 0;
  e.offset = offset;
  const util::Bytes resume = engine::encode_resume(index, offset);
  KZ_CO_TRY_VOID(co_await out.write_all(resume));
  // Starts at the offset, so e.data holds only the bytes after it, while progress reports the
  // position in the whole item. From offset 0, an item of 150,000 bytes is confirmed at 65,536,
  // 131,072 and 150,000. An offset equal to the size reads nothing and confirms nothing.
  uint64_t have = offset;
  while (have < e.size) {
    const size_t want = size_t(std::min<uint64_t>(e.size - have, kReadPiece));
    KZ_CO_TRY(std::string piece, co_await read_text(in, want));
    e.data += piece;
    have += want;
    const util::Bytes progress = engine::encode_progress(index, have);
    KZ_CO_TRY_VOID(co_await out.write_all(progress));
  }
  co_return util::Result<void>{};
}

// Takes the manifest, sends the approval words, receives the items and sends the verdict.
// Returning early without an error is a scripted outcome, such as a refusal or a stall.
asio::awaitable<util::Result<void>> run_exchange(engine::P2pRecvHalf& in, engine::P2pSendHalf& out,
                                                 const ReceiverScript& script,
                                                 ReceiverRecord& rec) {
  KZ_CO_TRY_VOID(co_await read_header_and_manifest(in, rec));
  for (const auto& word : script.approval) {
    const util::Bytes bytes(word.begin(), word.end());
    KZ_CO_TRY_VOID(co_await out.write_all(bytes));
  }
  // The last approval word decides. Anything but "CAP3" or "CAP4", or an empty script, ends the
  // exchange before any item.
  const std::string decision = script.approval.empty() ? "" : script.approval.back();
  if (decision != "CAP3" && decision != "CAP4") co_return util::Result<void>{};
  for (uint32_t i = 0; i < rec.entries.size(); ++i) {
    // The index counts manifest entries, directories included. After the stall the caller keeps
    // the stream halves open, so the sender meets silence and not a closed stream.
    if (script.stall_at && i >= *script.stall_at) {
      if (script.stalled) script.stalled();
      co_return util::Result<void>{};
    }
    ReceivedEntry& e = rec.entries[i];
    if (e.kind == ItemKind::Directory) continue;
    KZ_CO_TRY_VOID(co_await receive_item(in, out, script, i, e, rec.version));
  }
  uint8_t extra = 0;
  // Waits for the sender to finish its side: a read of 0 bytes means the end, and a single extra
  // byte is an error. The verdict is therefore sent only after a clean end of the data.
  KZ_CO_TRY(size_t n, co_await in.stream().read(std::span(&extra, 1)));
  if (n != 0) co_return util::fail("data after the last item");
  rec.stream_finished = true;
  const engine::Word verdict = word_of(script.verdict);
  KZ_CO_TRY_VOID(co_await out.write_all(verdict));
  rec.verdict_sent = true;
  co_return util::Result<void>{};
}

// Answers every peer signal stream the sender opens, until the connection ends.
asio::awaitable<void> serve_signals(p2p::Connection connection, std::shared_ptr<Shared> shared) {
  for (;;) {
    auto bi = co_await connection.accept_bi();
    if (!bi) co_return;
    engine::P2pRecvHalf in(std::move(bi->recv));
    engine::P2pSendHalf out(std::move(bi->send));
    auto magic = co_await engine::read_word(in);
    // A stream that fails or starts with another magic is dropped, and the loop goes on to the
    // next one.
    if (!magic || *magic != service::kPeerSignalMagic) continue;
    auto signal = co_await service::receive_peer_signal(in, out);
    if (!signal) continue;
    // Taken only after the last co_await of the turn, so the lock is never held while the
    // coroutine is suspended.
    std::lock_guard lock(shared->mutex);
    shared->record.signals.push_back(*signal);
  }
}

asio::awaitable<void> exchange_until_closed(p2p::Connection connection, p2p::BiStream bi,
                                            const ReceiverScript& script, ReceiverRecord& rec) {
  engine::P2pRecvHalf in(std::move(bi.recv));
  engine::P2pSendHalf out(std::move(bi.send));
  auto exchanged = co_await run_exchange(in, out, script, rec);
  // The error is noted and not returned, so the wait for the close below happens after a failed
  // exchange too.
  if (!exchanged) rec.error = exchanged.error().chain();
  // The halves stay open until the sender closes, as a real receiver's would.
  p2p::CloseError closed = co_await connection.closed();
  rec.close = closed;
}

// The script is held by value because exchange_until_closed only refers to it; this frame keeps it
// alive until both coroutines have ended.
asio::awaitable<void> serve_connection(std::shared_ptr<p2p::Endpoint> endpoint,
                                       ReceiverScript script, std::shared_ptr<Shared> shared) {
  ReceiverRecord& rec = shared->record;
  auto connection = co_await endpoint->accept();
  if (!connection) {
    rec.error = "no incoming connection";
    co_return;
  }
  auto bi = co_await connection->accept_bi();
  if (!bi) {
    rec.error = "no transfer stream: " + bi.error().chain();
    co_return;
  }
  // The record is complete only once the signal server has ended too: the sender closes as soon
  // as it has the receipt of its signal, which can come before the server has recorded it.
  auto exchanged = exchange_until_closed(*connection, std::move(*bi), script, rec);
  auto signals = serve_signals(*connection, shared);
  co_await (std::move(exchanged) && std::move(signals));
}

asio::awaitable<ReceiverRecord> serve_one(std::shared_ptr<p2p::Endpoint> endpoint,
                                          ReceiverScript script) {
  auto shared = std::make_shared<Shared>();
  const auto limit = script.limit;
  auto served = serve_connection(endpoint, std::move(script), shared);
  auto timer = rt::sleep_for(limit);
  auto ended = co_await (std::move(served) || std::move(timer));
  std::lock_guard lock(shared->mutex);
  // Index 1 means that the timer ended first. An error noted earlier is kept, since it tells more
  // than the timeout does.
  if (ended.index() == 1 && !shared->record.error) {
    shared->record.error = fmt::format("no close within {}s", limit.count());
  }
  co_return shared->record;
}

}  // namespace

// Returns the first entry with this path, or null. The pointer refers into `entries` and is valid
// only as long as the record and that vector stay unchanged.
const ReceivedEntry* ReceiverRecord::entry(const std::string& path) const {
  for (const auto& e : entries) {
    if (e.path == path) return &e;
  }
  return nullptr;
}

// Relays, address lookup and IPv6 are off and only loopback is bound, so the address in the ticket
// is the way to reach this endpoint. Failure to bind throws, so a constructed object has an
// endpoint.
ScriptedReceiver::ScriptedReceiver() {
  auto b = p2p::Endpoint::builder();
  b.secret_key(p2p::SecretKey::generate())
      .alpns({std::string(engine::kTransferAlpn)})
      .relay_mode(p2p::RelayMode::disabled())
      .clear_relay_transports()
      .clear_address_lookup()
      .bind_ipv6(false);
  auto bound = b.bind_addr_v4(p2p::SocketAddr(asio::ip::make_address("127.0.0.1"), 0), 8, true);
  if (!bound) throw std::runtime_error(bound.error().chain());
  auto ep = b.bind();
  if (!ep) throw std::runtime_error(ep.error().chain());
  endpoint_ = *ep;
}

ScriptedReceiver::~ScriptedReceiver() {
  rt::block_on(endpoint_->close());
}

std::string ScriptedReceiver::ticket() const {
  p2p::EndpointAddr addr{endpoint_->id(), {}};
  addr.add_ip(endpoint_->bound_sockets().front());
  return engine::encode_ticket(addr);
}

// Runs on its own thread at once, so the caller can drive the sender meanwhile. The future must be
// kept: destroying one from std::async blocks until the task ends. The lambda holds its own share
// of the endpoint. Each call serves one connection.
std::future<ReceiverRecord> ScriptedReceiver::serve(ReceiverScript script) {
  return std::async(std::launch::async, [endpoint = endpoint_, script = std::move(script)] {
    return rt::block_on(serve_one(endpoint, script));
  });
}

}  // namespace send_test
