#include "engine/send_attempt.h"

#include <atomic>

#include <fmt/format.h>

#include "core/engine_events.h"
#include "core/identity.h"
#include "core/output.h"
#include "core/p2p_stream.h"
#include "core/throughput.h"
#include "engine/endpoint_setup.h"
#include "engine/send/feedback_reader.h"
#include "engine/send/hashing.h"
#include "engine/send/item_reader.h"
#include "engine/send/progress.h"
#include "engine/send/receiver_feedback.h"
#include "engine/send/streamed_confirmation.h"
#include "engine/stream/stream_format.h"
#include "service/peer_signal.h"
#include "util/encoding.h"
#include "util/runtime.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using namespace asio::experimental::awaitable_operators;
using Clock = std::chrono::steady_clock;

constexpr auto kProbePoll = 100ms;
constexpr auto kFirstLookPoll = 2ms;
constexpr auto kRedialPause = 700ms;
constexpr auto kApprovalDeadline = 1800s;
// A receiver answers a request at once or keeps it alive from 10 s on; one silent for longer has
// not taken the request up yet.
constexpr auto kSilentReceiverNote = 12s;
constexpr auto kFeedbackWait = 1800s;
constexpr auto kLegacyVerdictWait = 1800s;

double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

asio::awaitable<void> sleep_until(Clock::time_point deadline) {
  asio::steady_timer timer(co_await asio::this_coro::executor, deadline);
  co_await timer.async_wait(rt::use_tuple);
}

// Says what the sender waits for when the receiver leaves its request unanswered: a receiver
// still busy with other transfers, or one that waits out the connection of an earlier sender that
// stopped answering (a crash, a lost network) before it takes the next.
asio::awaitable<void> note_silent_receiver(std::shared_ptr<std::atomic<bool>> answered,
                                           Clock::time_point wait_start) {
  co_await sleep_until(wait_start + kSilentReceiverNote);
  if (answered->load()) co_return;
  log_line(fmt::format(
      "receiver has not taken up the request after {:.2f}s; it is still busy with another "
      "transfer, or waits up to 30s for an earlier sender's connection that stopped answering",
      seconds_since(wait_start)));
}

// Where the attempt stands once a dial has settled.
struct Settled {
  uint32_t dial = 1;
  p2p::Connection connection;
  std::unique_ptr<ConnectionGuard> guard;
  std::shared_ptr<PathObs> observation;
  Clock::time_point connected_at;
};

struct DialOutcome {
  util::Result<Settled> settled;
  // The guard of the connection that ended the attempt, when there was one.
  std::unique_ptr<ConnectionGuard> guard;
};

// A receiver that had no free receive slot for dial `n` says when to try again: that wait is
// taken here (unless it was the last try) and the error for a last try is returned; none for
// any other close.
asio::awaitable<std::optional<util::Error>> take_busy_wait(std::optional<std::chrono::seconds> wait,
                                                           uint32_t n, uint32_t tries) {
  if (!wait) co_return std::nullopt;
  if (n >= tries) {
    co_return util::Error(
        fmt::format("receiver busy: every receive slot was taken on each of {} tries", tries));
  }
  log_line(fmt::format("dial #{}: receiver busy (every receive slot is taken); trying again in {}s",
                       n, wait->count()));
  co_await rt::sleep_for(*wait);
  co_return util::Error("");
}

// Not a coroutine: the close reason is read and dropped here, so that no copy of it lives in a
// coroutine's frame across the wait (a conditional over it inside the awaited call's arguments
// once read a close reason whose text had been overwritten).
asio::awaitable<std::optional<util::Error>> receiver_busy_wait(const p2p::Connection& connection,
                                                               uint32_t n, uint32_t tries) {
  std::optional<std::chrono::seconds> wait;
  if (auto close = connection.close_reason()) wait = receiver_busy_wait_of(*close);
  return take_busy_wait(wait, n, tries);
}

asio::awaitable<DialOutcome> dial_until_settled(const std::shared_ptr<p2p::Endpoint>& endpoint,
                                                const p2p::EndpointAddr& receiver,
                                                Clock::time_point attempt_start,
                                                const SendOpts& opts, ConnectionSlot& slot,
                                                const std::optional<CancelFlag::Reader>& cancel,
                                                std::vector<DialRecord>& records,
                                                uint32_t first_dial) {
  const auto probe = std::chrono::seconds(std::max<uint64_t>(opts.probe_secs, 1));
  for (uint32_t n = first_dial;; ++n) {
    log_line(fmt::format("dial #{}/{}: connecting to {} ...", n, opts.tries, receiver.id.to_hex()));
    events::print(events::StageReached{events::SenderStage::Connecting});
    Clock::time_point dial_start = Clock::now();
    auto connected = co_await endpoint->connect(receiver, std::string(kTransferAlpn));
    if (!connected) {
      // A receiver with no free slot may close as soon as the handshake is done.
      auto busy =
          co_await take_busy_wait(receiver_busy_wait_in(connected.error().chain()), n, opts.tries);
      if (busy && n < opts.tries) continue;
      if (busy) co_return DialOutcome{util::fail(std::move(*busy)), {}};
      co_return DialOutcome{util::fail(std::move(connected.error()).context("connect")), {}};
    }
    p2p::Connection connection = *connected;
    slot.set(connection);
    service::spawn_peer_signal_listener(connection).detach();
    Clock::time_point connected_at = Clock::now();
    log_line(fmt::format("[{:7.2f}s] connected", seconds_since(attempt_start)));
    events::print(events::StageReached{events::SenderStage::Connected});
    auto observation = std::make_shared<PathObs>();
    auto guard = std::make_unique<ConnectionGuard>(
        connection, spawn_path_watcher(connection, dial_start, observation));
    Clock::time_point deadline = Clock::now() + probe;
    // The watcher's first look at the paths comes a moment after the connect: a path that is
    // direct from the start is then taken at once rather than after a whole poll period.
    const Clock::time_point first_look_by = Clock::now() + kProbePoll;
    while (!observation->observed.load(std::memory_order_acquire) && Clock::now() < first_look_by &&
           !connection.close_reason()) {
      co_await rt::sleep_for(kFirstLookPoll);
    }

    bool closed = false;
    while (Clock::now() < deadline && !observation->current_direct.load()) {
      if (connection.close_reason()) {
        closed = true;
        break;
      }
      co_await rt::sleep_for(kProbePoll);
    }
    if (!closed && !connection.close_reason()) {
      if (observation->current_direct.load()) {
        log_line(fmt::format("dial #{}: DIRECT path selected - using this connection", n));
      } else if (n < opts.tries) {
        log_line(fmt::format(
            "dial #{}: relay only after {}s - transferring on the relay path; direct upgrade "
            "remains enabled",
            n, probe.count()));
      } else {
        log_line(
            fmt::format("dial #{}: no DIRECT after {}s - last dial, transferring on the "
                        "current path",
                        n, probe.count()));
      }
      records.push_back(record_dial(n, true, *observation));
      co_return DialOutcome{Settled{n, connection, std::move(guard), observation, connected_at},
                            {}};
    }

    // Closed during its probe.
    if (cancel && cancel->is_set()) {
      co_return DialOutcome{util::fail(util::Error("transfer cancelled by sender")
                                           .with_kind(util::ErrorKind::CancelledBySender)),
                            std::move(guard)};
    }
    if (connection_closed_by_receiver_cancel(connection)) {
      co_return DialOutcome{util::fail(util::Error("receiver cancelled transfer")
                                           .with_kind(util::ErrorKind::CancelledByReceiver)),
                            std::move(guard)};
    }
    if (connection_closed_by_receiver_failure(connection)) {
      co_return DialOutcome{util::fail("receiver failed during probe"), std::move(guard)};
    }
    records.push_back(record_dial(n, false, *observation));
    slot.clear();
    auto busy = co_await receiver_busy_wait(connection, n, opts.tries);
    if (busy) {
      if (n >= opts.tries) co_return DialOutcome{util::fail(std::move(*busy)), std::move(guard)};
      guard.reset();
      continue;
    }
    std::string reason =
        connection.close_reason() ? connection.close_reason()->to_string() : "None";
    if (n >= opts.tries) {
      co_return DialOutcome{util::fail(fmt::format(
                                "connection closed during probe on final dial #{}: {}", n, reason)),
                            std::move(guard)};
    }
    log_line(fmt::format("dial #{}: connection closed during probe ({}) - redialing", n, reason));
    guard.reset();
    co_await rt::sleep_for(kRedialPause);
  }
}

// How long a stream that the receiver ended may wait for the reason or the close that explains
// it: as long as the receiver's three attempts at its failure signal may take.
constexpr auto kReceiverReasonWait = 7s;
constexpr auto kReceiverReasonPoll = 20ms;

// The receiver gave up: its cancel or failure explains a failed read or write better than the
// stream error does. A receiver that fails sends its reason in a peer signal and closes after it,
// while the end of its transfer stream may arrive first; the reason or the close is waited for,
// so the error can carry the receiver's reason.
asio::awaitable<std::optional<util::Error>> receiver_close_error(
    const p2p::Connection& connection) {
  const auto until = Clock::now() + kReceiverReasonWait;
  while (!connection.close_reason() && !service::received_failure_reason(connection) &&
         Clock::now() < until) {
    co_await (connection.closed() || rt::sleep_for(kReceiverReasonPoll));
  }
  if (connection_closed_by_receiver_cancel(connection)) {
    co_return util::Error("receiver cancelled transfer")
        .with_kind(util::ErrorKind::CancelledByReceiver);
  }
  const char* failed = "receiver failed during transfer";
  if (auto reason = service::received_failure_reason(connection)) {
    co_return util::Error(*reason).context(failed);
  }
  if (connection_closed_by_receiver_failure(connection)) co_return util::Error(failed);
  co_return std::nullopt;
}

// How long a decline waits for the receiver's close, whose reason tells a person's no from a
// receiver that cannot take the batch. Receivers close right after their decline.
constexpr auto kDeclineReasonWait = 2s;

asio::awaitable<util::Error> decline_error(const p2p::Connection& connection) {
  co_await (connection.closed() || rt::sleep_for(kDeclineReasonWait));
  if (auto close = connection.close_reason()) {
    if (auto shortfall = space_shortfall_of(*close)) {
      co_return util::Error("receiver does not have enough free space for the transfer: " +
                            space_shortfall_text(*shortfall))
          .with_kind(util::ErrorKind::NoSpace);
    }
    if (close_text_has_reason(close->to_string(), kCloseReceiverDiskSpaceCheckFailed)) {
      co_return util::Error("receiver could not check its free space for the transfer");
    }
  }
  co_return util::Error("receiver declined the transfer").with_kind(util::ErrorKind::Declined);
}

// A failed verdict, over the reason the receiver's failure signal gave before it (the items whose
// hash did not match); a receiver that sends none leaves the verdict alone.
util::Error verdict_failure(const p2p::Connection& connection, const Word& verdict) {
  std::string failure = fmt::format("receiver reported failure (verdict {})", word_debug(verdict));
  if (auto reason = service::received_failure_reason(connection)) {
    return util::Error(*reason).context(std::move(failure));
  }
  return util::Error(std::move(failure));
}

struct TransferState {
  p2p::Connection connection;
  std::vector<PreparedItem>& items;
  bool streamed;
  std::optional<HashProducer>& hashes;
  std::deque<std::pair<size_t, util::Sha256>> digests;
  // Room for an item's digest in front of its data, so that the two can leave in one write.
  static constexpr size_t kLeadRoom = sizeof(util::Sha256);
  std::vector<uint8_t> storage = std::vector<uint8_t>(kLeadRoom + kDataPieceBytes);
  std::span<uint8_t> buffer = std::span(storage).subspan(kLeadRoom);
  uint64_t total_bytes = 0;
  uint64_t batch_bytes = 0;
  // Bytes queued on the stream without waiting since the last awaited write.
  uint64_t queued_later = 0;
  // Last pieces of small items not yet handed to the stream: they leave together in one queued
  // write, before anything else is written and before any wait.
  std::vector<uint8_t> gathered = {};
  // The digests a manifest waits for are in `items` already: taken by an earlier try, which the
  // receiver turned away as busy. The producer gives each digest once.
  bool pending_digests_taken = false;
};

// The last piece of an item up to this size leaves without a wait for the connection's thread,
// which costs more than a small item's whole send; once this much is queued that way, the next
// write is awaited, so the stream's send buffer still holds the sender back.
constexpr uint64_t kQueuedLaterLimit = 256 * 1024;
// Each queued write is a hand-over to the connection's thread; small items' last pieces are
// handed over together once this much has gathered.
constexpr size_t kGatheredBytes = 64 * 1024;

// Hands the gathered pieces to the stream, ahead of every later write.
void hand_over_gathered(TransferState& st, P2pSendHalf& out) {
  if (st.gathered.empty()) return;
  out.write_later(std::move(st.gathered));
  st.gathered = {};
}

// Queues bytes behind the gathered ones without waiting; a failure shows at the next awaited
// write or at the finish.
void gather_later(TransferState& st, P2pSendHalf& out, std::span<const uint8_t> bytes) {
  if (st.gathered.size() + bytes.size() > kGatheredBytes) hand_over_gathered(st, out);
  if (bytes.size() >= kGatheredBytes) {
    out.write_later(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return;
  }
  if (st.gathered.empty()) st.gathered.reserve(kGatheredBytes);
  st.gathered.insert(st.gathered.end(), bytes.begin(), bytes.end());
}

asio::awaitable<util::Result<util::Sha256>> next_streamed_digest(TransferState& st, size_t index) {
  if (st.digests.empty()) {
    GatheredOutput::flush();
    auto batch = co_await st.hashes->receive();
    if (!batch) co_return util::fail("file hash producer stopped before preparing every file");
    if (!*batch) co_return util::fail(std::move(batch->error()));
    for (auto& d : **batch) st.digests.push_back(d);
    if (st.digests.empty())
      co_return util::fail("file hash producer stopped before preparing every file");
  }
  auto [got, digest] = st.digests.front();
  st.digests.pop_front();
  if (got != index) {
    co_return util::fail(
        fmt::format("prepared item hash order mismatch: expected {}, received {}", index, got));
  }
  co_return digest;
}

util::Error input_unavailable(util::Error cause, const std::string& path) {
  return std::move(cause)
      .context(fmt::format("input file unavailable: {}", path))
      .with_kind(util::ErrorKind::FileUnavailable, path);
}

util::Error source_changed(const std::string& path) {
  return util::Error(fmt::format("source file changed while sending: {}", path))
      .with_kind(util::ErrorKind::FileUnavailable, path);
}

// Sends bytes [offset, size) of an item, the first `prefilled` of them already at the start of the
// buffer, and before them the `lead` bytes (at most the buffer's lead room) in the same write;
// `after_write` (bytes written, item bytes so far) runs after each write and may end the item
// with its error.
template <typename AfterWrite>
asio::awaitable<util::Result<void>> send_item_body(TransferState& st, P2pSendHalf& out,
                                                   const PreparedItem& item,
                                                   memory_payload::PayloadReader& reader,
                                                   uint64_t offset, size_t prefilled,
                                                   std::span<const uint8_t> lead,
                                                   AfterWrite& after_write) {
  uint8_t* const lead_at = st.buffer.data() - lead.size();
  std::copy(lead.begin(), lead.end(), lead_at);
  size_t lead_left = lead.size();
  if (offset >= item.size && lead_left > 0) {
    hand_over_gathered(st, out);
    auto written = co_await out.write_all(std::span<const uint8_t>(lead_at, lead_left));
    if (!written)
      co_return util::fail(std::move(written.error()).context("send streamed item hash"));
    co_return util::Result<void>{};
  }
  uint64_t sent = offset;
  while (sent < item.size) {
    size_t n = std::exchange(prefilled, 0);
    if (n == 0) {
      size_t want = size_t(std::min<uint64_t>(item.size - sent, st.buffer.size()));
      auto got = co_await reader.read(std::span(st.buffer.data(), want));
      if (!got) co_return util::fail(input_unavailable(std::move(got.error()), item.path));
      n = *got;
    }
    if (n == 0) co_return util::fail(source_changed(item.path));
    std::span<const uint8_t> bytes(st.buffer.data() - lead_left, lead_left + n);
    lead_left = 0;
    if (sent + n == item.size && st.queued_later + bytes.size() <= kQueuedLaterLimit) {
      gather_later(st, out, bytes);
      st.queued_later += bytes.size();
    } else {
      st.queued_later = 0;
      hand_over_gathered(st, out);
      if (out.stream().backlog_full()) GatheredOutput::flush();
      auto written = co_await out.write_all(bytes);
      if (!written) {
        if (auto e = co_await receiver_close_error(st.connection)) co_return util::fail(*e);
        co_return util::fail(std::move(written.error()).context("write item body"));
      }
    }
    sent += n;
    KZ_CO_TRY_VOID(after_write(uint64_t(n), sent));
  }
  co_return util::Result<void>{};
}

// A source must end exactly at its declared size.
asio::awaitable<util::Result<void>> check_source_ended(TransferState& st,
                                                       memory_payload::PayloadReader& reader,
                                                       const PreparedItem& item) {
  auto extra = co_await reader.read(std::span(st.buffer.data(), 1));
  if (!extra) co_return util::fail(input_unavailable(std::move(extra.error()), item.path));
  if (*extra != 0) co_return util::fail(source_changed(item.path));
  co_return util::Result<void>{};
}

asio::awaitable<util::Result<memory_payload::PayloadReader>> open_item(const PreparedItem& item) {
  // The opening names the unavailable file itself.
  auto reader = co_await open_prepared_item(item);
  if (!reader) co_return util::fail(std::move(reader.error()));
  co_return std::move(*reader);
}

void log_item_heading(LogLineGroup& lines, size_t i, size_t count, const PreparedItem& item) {
  lines.add(fmt::format("=== item #{}/{}: {} | {} ===", i + 1, count, item_kind_word(item.kind),
                        item.path));
  // An item with data is announced with its size, by its data lines.
  if (!item.source)
    events::print(events::ItemStarted{std::string(item_kind_word(item.kind)), item.path});
}

void log_item_data_lines(LogLineGroup& lines, const PreparedItem& item,
                         const util::Sha256& digest) {
  lines.add(fmt::format("file: {} ({:.2f} MiB) sha256 {}", item.path, double(item.size) / kMiB,
                        util::hex(digest)));
  lines.add(fmt::format("item-size-bytes: {}", item.size));
  events::print(events::ItemStarted{std::string(item_kind_word(item.kind)), item.path, item.size});
}

// Takes one feedback message within the wait; none when the queue closed or the wait ran out
// (`timed_out` tells which).
asio::awaitable<std::optional<ReceiverFeedback>> wait_feedback(FeedbackReceiver& messages,
                                                               bool& timed_out) {
  auto r = co_await (messages.receive() || rt::sleep_for(kFeedbackWait));
  timed_out = r.index() == 1;
  if (timed_out) co_return std::nullopt;
  co_return std::get<0>(r);
}

// A verdict before the last item is the receiver giving up.
util::Result<void> no_early_verdict(const ReceiverFeedbackState& state) {
  if (!state.verdict) return {};
  return util::fail(
      fmt::format("receiver returned an early verdict {}", word_debug(*state.verdict)));
}

// Waits for the receiver's resume offset of item `i`, applying the other feedback that comes first.
asio::awaitable<util::Result<uint64_t>> wait_resume_offset(TransferState& st,
                                                           FeedbackReader& reader,
                                                           ReceiverFeedbackState& state, size_t i) {
  while (!state.resume_offsets[i]) {
    bool timed_out = false;
    auto message = co_await wait_feedback(reader.messages, timed_out);
    if (!message) {
      if (auto e = co_await receiver_close_error(st.connection)) {
        co_return util::fail(*e);
      }
      co_return util::fail(timed_out ? "timed out waiting for receiver resume state"
                                     : "receiver disconnected before sending resume state");
    }
    KZ_CO_TRY_VOID(apply_receiver_feedback(*message, st.items, state));
    KZ_CO_TRY_VOID(no_early_verdict(state));
  }
  uint64_t offset = *state.resume_offsets[i];
  state.resume_offsets[i].reset();
  co_return offset;
}

asio::awaitable<util::Result<throughput::ThroughputWindow>> run_feedback_mode(
    TransferState& st, P2pSendHalf& out, std::unique_ptr<RecvHalf> in, bool partial_resume) {
  FeedbackReader reader = spawn_receiver_feedback_reader(std::move(in));
  ReceiverFeedbackState state(st.items);
  // Several lines per item, each its own write otherwise; they go out before every wait for the
  // receiver.
  GatheredOutput gathered;
  uint64_t feedback_taken = 0;
  auto drain = [&](LogLineGroup& lines) -> util::Result<void> {
    while (auto message = reader.messages.try_receive()) {
      ++feedback_taken;
      KZ_TRY_VOID(apply_receiver_feedback(*message, st.items, state, &lines));
    }
    return {};
  };

  for (size_t i = 0; i < st.items.size(); ++i) {
    const PreparedItem& item = st.items[i];
    // The item's lines and the progress lines that come in while it is sent leave together; they
    // are written before every wait that may take long.
    LogLineGroup lines;
    log_item_heading(lines, i, st.items.size(), item);
    if (!item.source) continue;
    util::Sha256 digest = item.sha256;
    // A receiver that already sent this item's offset needs the digest no sooner than the data:
    // both then leave in one write. Otherwise it waits for the digest before it answers.
    std::span<const uint8_t> lead;
    if (st.streamed) {
      if (st.digests.empty()) {
        hand_over_gathered(st, out);
        lines.write();
      }
      KZ_CO_TRY(digest, co_await next_streamed_digest(st, i));
      KZ_CO_TRY_VOID(drain(lines));
      if (state.resume_offsets[i]) {
        lead = digest;
      } else {
        hand_over_gathered(st, out);
        lines.write();
        auto w = co_await out.write_all(digest);
        if (!w) co_return util::fail(std::move(w.error()).context("send streamed item hash"));
      }
    }
    log_item_data_lines(lines, item, digest);
    // A small file's bytes as they were hashed: sent from 0, it is not opened again.
    std::optional<std::vector<uint8_t>> kept;
    if (st.streamed) kept = st.hashes->take_contents(i);
    // The source is opened and its first piece read while the receiver prepares the item.
    std::optional<uint64_t> known_offset;
    util::Result<OpenedItem> opened = util::fail("item not opened");
    if (state.resume_offsets[i]) {
      KZ_CO_TRY_VOID(no_early_verdict(state));
      known_offset = state.resume_offsets[i];
      state.resume_offsets[i].reset();
      if (!kept || *known_offset != 0) {
        hand_over_gathered(st, out);
        lines.write();
        opened = co_await open_and_read_prepared_item(item, st.buffer);
      }
    } else if (kept) {
      hand_over_gathered(st, out);
      lines.write();
      GatheredOutput::flush();
      KZ_CO_TRY(known_offset, co_await wait_resume_offset(st, reader, state, i));
      if (*known_offset != 0) opened = co_await open_and_read_prepared_item(item, st.buffer);
    } else {
      hand_over_gathered(st, out);
      lines.write();
      GatheredOutput::flush();
      auto opening = open_and_read_prepared_item(item, st.buffer);
      auto resuming = wait_resume_offset(st, reader, state, i);
      auto both = co_await (std::move(opening) && std::move(resuming));
      KZ_CO_TRY(known_offset, std::move(std::get<1>(both)));
      opened = std::move(std::get<0>(both));
    }
    const uint64_t offset = *known_offset;
    if (kept && offset == 0) {
      opened = OpenedItem{memory_payload::PayloadReader::over_payload(
          std::make_shared<const std::vector<uint8_t>>(std::move(*kept)))};
    }
    if (!opened) co_return util::fail(std::move(opened.error()));
    memory_payload::PayloadReader& source = opened->reader;
    bool partial = offset > 0 && offset < item.size;
    if (partial && !partial_resume) {
      co_return util::fail(fmt::format(
          "receiver requested partial resume from a sender that cannot seek: {}", item.path));
    }
    size_t prefilled = offset == 0 ? opened->filled : 0;
    if (partial) {
      auto sought = co_await source.seek(memory_payload::SeekFrom::Start, int64_t(offset));
      if (!sought) co_return util::fail(input_unavailable(std::move(sought.error()), item.path));
    }
    // An item whose rest takes more than one write is not held back by its lines, nor are the
    // progress lines that come in while it is sent: they leave as the receiver's reports come (one
    // every 256 KiB or 500 ms), so that a reader (the desktop's sending card) is not a gathering
    // wait behind the receiver. Small items keep their lines gathered.
    const bool long_body = item.size - offset > st.buffer.size();
    if (long_body) lines.write();
    StreamedConfirmation confirmation(st.hashes, item, i, offset);
    auto after_write = [&](uint64_t n, uint64_t) -> util::Result<void> {
      confirmation.add(st.buffer.first(size_t(n)));
      const uint64_t taken = feedback_taken;
      KZ_TRY_VOID(drain(lines));
      if (long_body) {
        lines.write();
        if (feedback_taken != taken) GatheredOutput::flush();
      }
      return {};
    };
    KZ_CO_TRY_VOID(
        co_await send_item_body(st, out, item, source, offset, prefilled, lead, after_write));
    if (offset == 0 && opened->longer) {
      co_return util::fail(source_changed(item.path));
    }
    const bool end_seen = offset == 0 && opened->ended;
    if (offset < item.size && !end_seen) {
      KZ_CO_TRY_VOID(co_await check_source_ended(st, source, item));
    }
    confirmation.ended(source);
    source.close();
  }
  hand_over_gathered(st, out);
  auto finished = co_await out.finish();
  if (!finished) {
    if (auto e = co_await receiver_close_error(st.connection)) co_return util::fail(*e);
    co_return util::fail(std::move(finished.error()).context("finish stream"));
  }
  log_line("waiting for receiver to verify files");
  events::print(events::StageReached{events::SenderStage::Verifying});
  GatheredOutput::flush();
  while (!state.verdict) {
    bool timed_out = false;
    auto message = co_await wait_feedback(reader.messages, timed_out);
    if (!message) {
      if (timed_out) co_return util::fail("timed out waiting for receiver verification");
      if (auto e = co_await receiver_close_error(st.connection)) co_return util::fail(*e);
      co_return util::fail("receiver disconnected before final verification");
    }
    KZ_CO_TRY_VOID(apply_receiver_feedback(*message, st.items, state));
  }
  if (*state.verdict != reply_word_bytes(ReplyWord::Okay)) {
    co_return util::fail(verdict_failure(st.connection, *state.verdict));
  }
  st.batch_bytes = st.total_bytes;
  // The reader ends by itself after the verdict; what it ended with no longer matters.
  auto reader_ended = co_await reader.task.wait();
  (void)reader_ended;
  state.throughput.sample(st.batch_bytes);
  co_return std::move(state.throughput);
}

asio::awaitable<util::Result<throughput::ThroughputWindow>> run_legacy_mode(TransferState& st,
                                                                            P2pSendHalf& out,
                                                                            RecvHalf& in) {
  throughput::ThroughputWindow window;
  for (size_t i = 0; i < st.items.size(); ++i) {
    const PreparedItem& item = st.items[i];
    LogLineGroup lines;
    log_item_heading(lines, i, st.items.size(), item);
    if (!item.source) continue;
    log_item_data_lines(lines, item, item.sha256);
    lines.write();
    hand_over_gathered(st, out);
    KZ_CO_TRY(auto source, co_await open_item(item));
    auto last_print = Clock::now();
    StreamedConfirmation confirmation(st.hashes, item, i, 0);
    auto after_write = [&](uint64_t n, uint64_t item_bytes) -> util::Result<void> {
      confirmation.add(st.buffer.first(size_t(n)));
      st.batch_bytes += n;
      if (Clock::now() - last_print >= 1s || item_bytes == item.size) {
        window.sample(st.batch_bytes);
        events::print(events::ItemProgress{item_bytes, item.size, st.batch_bytes});
        for (auto& line :
             progress_lines(item_bytes, item.size, st.batch_bytes, st.total_bytes, window)) {
          log_line(line);
        }
        last_print = Clock::now();
      }
      return {};
    };
    KZ_CO_TRY_VOID(co_await send_item_body(st, out, item, source, 0, 0, {}, after_write));
    KZ_CO_TRY_VOID(co_await check_source_ended(st, source, item));
    confirmation.ended(source);
    source.close();
  }
  hand_over_gathered(st, out);
  auto finished = co_await out.finish();
  if (!finished) {
    if (auto e = co_await receiver_close_error(st.connection)) co_return util::fail(*e);
    co_return util::fail(std::move(finished.error()).context("finish stream"));
  }
  log_line("waiting for receiver to verify files");
  events::print(events::StageReached{events::SenderStage::Verifying});
  auto verdict = co_await (read_word(in) || rt::sleep_for(kLegacyVerdictWait));
  if (verdict.index() == 1) co_return util::fail("timed out waiting for receiver verdict");
  auto& word = std::get<0>(verdict);
  if (!word) {
    if (auto e = co_await receiver_close_error(st.connection)) co_return util::fail(*e);
    co_return util::fail(fmt::format("reading verdict failed: {}", word.error().chain()));
  }
  if (*word != reply_word_bytes(ReplyWord::Okay)) {
    co_return util::fail(verdict_failure(st.connection, *word));
  }
  window.sample(st.batch_bytes);
  co_return window;
}

// Header, manifest, approval and the data of every item; returns the throughput window, sampled
// with the batch count at the verdict.
// A batch without folders hashed while its connection was set up: its manifest carries every
// digest, so all of them are taken before it is written.
asio::awaitable<util::Result<void>> take_pending_digests(TransferState& st) {
  for (size_t i = 0; i < st.items.size(); ++i) {
    if (!st.items[i].source) continue;
    KZ_CO_TRY(st.items[i].sha256, co_await next_streamed_digest(st, i));
  }
  co_return util::Result<void>{};
}

asio::awaitable<util::Result<throughput::ThroughputWindow>> transfer(
    TransferState& st, Clock::time_point& transfer_start) {
  if (!st.streamed && st.hashes && !st.pending_digests_taken) {
    KZ_CO_TRY_VOID(co_await take_pending_digests(st));
    st.pending_digests_taken = true;
  }
  size_t files = 0, payloads = 0;
  for (const auto& item : st.items) {
    if (item.kind == ItemKind::File) ++files;
    if (item.kind != ItemKind::Directory) ++payloads;
    st.total_bytes += item.size;
  }
  log_line(fmt::format("batch manifest: {} files, {} payloads, {} entries, {} bytes", files,
                       payloads, st.items.size(), st.total_bytes));
  events::print(events::BatchCounted{files, st.total_bytes});
  log_line(fmt::format("sending batch: {} entries ({:.2f} MiB)", st.items.size(),
                       double(st.total_bytes) / kMiB));
  events::print(events::StageReached{events::SenderStage::SendingManifest});
  auto bi = co_await st.connection.open_bi();
  if (!bi) co_return util::fail(std::move(bi.error()).context("open stream"));
  P2pSendHalf out(std::move(bi->send));
  auto in = std::make_unique<P2pRecvHalf>(std::move(bi->recv));

  uint8_t version = transfer_version(st.streamed);
  log_line(fmt::format("sending transfer protocol version {}", version));
  std::string device = local_device_name();
  util::Bytes name_field = sender_name_field(device);
  KZ_CO_TRY_VOID(co_await write_header_and_manifest(out, version, name_field, st.items));
  log_line(fmt::format("waiting for receiver approval; sender device: {}", device));
  events::print(events::StageReached{events::SenderStage::AwaitingApproval});

  auto wait_start = Clock::now();
  auto deadline = wait_start + kApprovalDeadline;
  bool pend_seen = false;
  ReplyWord approval;
  auto answered = std::make_shared<std::atomic<bool>>(false);
  rt::TaskHandle silence_note = rt::spawn_scoped(note_silent_receiver(answered, wait_start));
  for (;;) {
    auto r = co_await (read_word(*in) || sleep_until(deadline));
    answered->store(true);
    silence_note.abort();
    if (r.index() == 1) {
      if (auto e = co_await receiver_close_error(st.connection)) co_return util::fail(*e);
      co_return util::fail(
          util::Error("deadline has elapsed").context("timed out waiting for receiver approval"));
    }
    auto& word = std::get<0>(r);
    if (!word) {
      if (auto e = co_await receiver_close_error(st.connection)) co_return util::fail(*e);
      util::Error gone = std::move(word.error());
      if (auto let_go = receiver_let_go_text(st.connection)) gone = util::Error(*let_go);
      co_return util::fail(
          std::move(gone).context("receiver disconnected while waiting for approval"));
    }
    KZ_CO_TRY(approval, parse_approval_word(*word));
    if (approval == ReplyWord::Pend) {
      if (!pend_seen) {
        log_line(
            fmt::format("receiver has received the request and is awaiting approval (first "
                        "keepalive after {:.2f}s)",
                        seconds_since(wait_start)));
        pend_seen = true;
      }
      continue;
    }
    if (approval == ReplyWord::Decl) co_return util::fail(co_await decline_error(st.connection));
    if (approval == ReplyWord::Acpt && st.streamed) {
      co_return util::fail(
          "streaming hash batches require a receiver that supports per-file progress feedback");
    }
    break;
  }
  log_line("receiver approved; starting file transfer");
  events::print(events::StageReached{events::SenderStage::Approved});
  if (approval == ReplyWord::Acpt) {
    log_line(
        "receiver supports legacy transfer only; progress confirmation and resume are unavailable");
    transfer_start = Clock::now();
    log_line(
        "sender progress counts bytes accepted by the local QUIC stream; receiver progress counts "
        "bytes written to the destination file");
    co_return co_await run_legacy_mode(st, out, *in);
  }
  if (approval == ReplyWord::Cap3) {
    transfer_start = Clock::now();
    log_line(
        "sender progress counts receiver-confirmed writes; verified chunks can resume after "
        "interruption");
  } else {
    log_line("receiver can skip files already present with identical content");
    transfer_start = Clock::now();
    log_line(
        "sender progress counts receiver-confirmed writes; matching completed files can be "
        "skipped");
  }
  // From here on only the feedback reader reads the stream, to its end.
  co_return co_await run_feedback_mode(
      st, out, std::make_unique<BufferedP2pRecvHalf>(std::move(in->stream())),
      approval == ReplyWord::Cap3);
}

uint64_t whole_ms(std::chrono::nanoseconds d) {
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

std::string debug_stats(const p2p::ConnectionStats& s) {
  return fmt::format(
      "ConnectionStats {{ udp_tx_bytes: {}, udp_rx_bytes: {}, udp_tx_datagrams: {}, "
      "udp_rx_datagrams: {}, sent_packets: {}, stream_frames: {}, congestion_events: {}, "
      "smoothed_rtt_ms: {}, min_rtt_ms: {}, cwnd: {}, bytes_in_flight: {}, "
      "delivery_rate_bytes_per_sec: {}, max_udp_payload: {} }}",
      s.udp_tx_bytes, s.udp_rx_bytes, s.udp_tx_datagrams, s.udp_rx_datagrams, s.sent_packets,
      s.stream_frames, s.congestion_events, whole_ms(s.smoothed_rtt), whole_ms(s.min_rtt), s.cwnd,
      s.bytes_in_flight, s.delivery_rate_bytes_per_sec, s.max_udp_payload);
}

}  // namespace

asio::awaitable<SendBatchResult> send_batch(std::shared_ptr<p2p::Endpoint> endpoint,
                                            p2p::EndpointAddr receiver,
                                            std::vector<PreparedItem> items, bool streamed_hashes,
                                            bool digests_pending, SendOpts opts,
                                            std::shared_ptr<ConnectionSlot> slot,
                                            std::optional<CancelFlag::Reader> cancel) {
  Clock::time_point attempt_start = Clock::now();
  std::optional<HashProducer> hashes;
  // Started before the dial, so that hashing runs while the connection is set up. Only a batch
  // whose manifest waits for every digest gains from remembered ones.
  if (streamed_hashes || digests_pending) {
    hashes.emplace(HashProducer::start(items, digests_pending && !streamed_hashes));
  }
  std::vector<DialRecord> records;
  uint32_t first_dial = 1;
  std::optional<Settled> settled_now;
  std::optional<TransferState> state;
  Clock::time_point transfer_start;
  std::optional<throughput::ThroughputWindow> sent_window;
  while (!sent_window) {
    auto dialed = co_await dial_until_settled(endpoint, receiver, attempt_start, opts, *slot,
                                              cancel, records, first_dial);
    if (!dialed.settled)
      co_return SendBatchResult{util::fail(std::move(dialed.settled.error())),
                                std::move(dialed.guard)};
    settled_now.emplace(std::move(*dialed.settled));
    const bool digests_taken = state && state->pending_digests_taken;
    state.emplace(TransferState{settled_now->connection, items, streamed_hashes, hashes, {}});
    state->pending_digests_taken = digests_taken;
    transfer_start = Clock::now();
    auto window = co_await transfer(*state, transfer_start);
    if (window) {
      sent_window.emplace(std::move(*window));
      break;
    }
    // Refused for want of a free slot before anything was approved: another try, within the
    // tries given.
    auto busy = co_await receiver_busy_wait(settled_now->connection, settled_now->dial, opts.tries);
    if (!busy || settled_now->dial >= opts.tries) {
      util::Error why = busy ? std::move(*busy) : std::move(window.error());
      co_return SendBatchResult{util::fail(std::move(why)), std::move(settled_now->guard)};
    }
    slot->clear();
    first_dial = settled_now->dial + 1;
    settled_now->guard.reset();
  }
  Settled settled = std::move(*settled_now);
  TransferState& st = *state;

  double secs = seconds_since(transfer_start);
  // A remembered digest is confirmed by the file's bytes before the batch counts as sent: the
  // receiver may have skipped the item for a file it holds with that digest.
  if (hashes) {
    auto finished = co_await hashes->finish();
    if (!finished)
      co_return SendBatchResult{util::fail(std::move(finished.error())), std::move(settled.guard)};
  }
  double rate = throughput::average_rate(st.batch_bytes, secs);
  log_line(fmt::format("sender-batch-progress-bytes: {}", st.batch_bytes));
  events::print(events::BatchProgress{st.batch_bytes});
  log_line(fmt::format("done: {:.2f} MiB in {:.1f}s (avg {:.2f} MiB/s) receiver verdict: OK",
                       double(st.batch_bytes) / kMiB, secs, rate / kMiB));
  const p2p::Connection& connection = settled.connection;
  auto observe_until = settled.connected_at + std::chrono::seconds(opts.observe_secs);
  if (Clock::now() < observe_until) {
    log_line(fmt::format(
        "post-transfer observation: conn={} keep until connection age {}s (file size independent)",
        connection.stable_id(), opts.observe_secs));
    auto ended = co_await (sleep_until(observe_until) || connection.closed());
    if (ended.index() == 1) {
      log_line(fmt::format("peer closed during observation: {}", std::get<1>(ended).to_string()));
    }
  }
  describe_paths(co_await connection.current_paths(), *settled.observation);
  if (!records.empty()) {
    records.back() = record_dial(records.back().dial, true, *settled.observation);
  }
  auto stats = co_await connection.stats();
  log_line(
      fmt::format("connection final: id={} age={:.2f}s ever_direct={} current_direct={} stats={}",
                  connection.stable_id(), seconds_since(settled.connected_at),
                  settled.observation->ever_direct.load(),
                  settled.observation->current_direct.load(), debug_stats(stats)));
  connection.close(0, "done");
  co_return SendBatchResult{SendBatchSuccess{settled.observation, std::move(records), items.size()},
                            std::move(settled.guard)};
}

}  // namespace engine
