// The item phase: every manifest entry created, received into its partial file, verified and
// committed, with resume offsets and confirmed progress for a feedback-capable sender.
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "core/engine_events.h"
#include "core/output.h"
#include "core/progress_line.h"
#include "engine/receive/item_writers.h"
#include "engine/receive/session.h"
#include "engine/storage/receive_partial.h"
#include "engine/stream/stream_format.h"
#include "fs/safe_fs.h"
#include "service/peer_signal.h"
#include "util/encoding.h"
#include "util/runtime.h"

namespace engine::receive_detail {

using namespace asio::experimental::awaitable_operators;

namespace fs = std::filesystem;

namespace {

constexpr size_t kBodyPiece = 262144;
constexpr uint64_t kProgressStep = 262144;
constexpr auto kProgressPeriod = std::chrono::milliseconds(500);
constexpr auto kProgressLinePeriod = std::chrono::seconds(1);

// Why an item is stored under another name, for the user.
std::string name_change_text(uint8_t change) {
  std::string out;
  auto add = [&out](std::string_view why) {
    if (!out.empty()) out += "; ";
    out += why;
  };
  if (change & storage::kNameMapped)
    add("the receive folder's file system does not allow its name");
  if (change & storage::kNameShortened) add("its name is too long for the receive folder");
  if (change & storage::kNameNumbered) add("its name is taken");
  return out;
}

// `size` is what the item holds at its destination: its verified data, or 0 for a folder. An item
// stored under another name than its own says so: a user looks for it under its own.
void log_saved_item(const Session& s, uint32_t index, uint64_t size) {
  const ItemKind kind = s.batch.kinds[index];
  const std::string& path = s.batch.paths[index];
  const fs::path& destination = s.allocation.final_paths[index];
  const uint8_t change = index < s.allocation.renamed.size() ? s.allocation.renamed[index] : 0;
  log_saved_item_line(item_kind_word(kind), path, storage::display_path(destination));
  // A name only mended was told with its mended form at the start.
  if (change != 0 && change != storage::kNameMapped) {
    log_line("note: " + util::quoted(path) + " is stored as " +
             util::quoted(storage::display_path(destination.filename())) + ": " +
             name_change_text(change));
  }
  static_assert(uint64_t{storage::kNameNumbered} == events::ItemSaved::Numbered &&
                uint64_t{storage::kNameShortened} == events::ItemSaved::Shortened &&
                uint64_t{storage::kNameMapped} == events::ItemSaved::Mapped);
  events::print(events::ItemSaved{std::string(item_kind_word(kind)), path,
                                  storage::display_path(destination), size, change});
}

// One read of item data, or a decision line that arrived first.
struct BodyRead {
  util::Result<size_t> bytes = size_t{0};
  bool line_ready = false;
  bool idle = false;  // neither data nor a line within one look
};

constexpr auto kDecisionLineLook = std::chrono::milliseconds(200);

// Reads up to `buf.size()` bytes. With decision lines, or when `look_up`, the read is given up
// after a short while to look at the lines or the progress; an abandoned wait takes nothing from
// the stream and looking takes nothing from the queue, so nothing is lost either way.
asio::awaitable<BodyRead> read_body(p2p::RecvStream& stream, std::span<uint8_t> buf,
                                    DecisionLineQueue* lines, bool look_up) {
  // Named first: GCC 12 destroys a co_await result inside an aggregate initializer too early.
  if (!lines && !look_up) {
    auto bytes = co_await stream.read(buf);
    co_return BodyRead{std::move(bytes), false, false};
  }
  // Neither branch is always tested first when both are ready.
  static thread_local std::minstd_rand coin{std::random_device{}()};
  if (lines && (coin() & 1) && lines->ready()) co_return BodyRead{size_t{0}, true, false};
  // Bytes already there need no look-up: at speed they nearly always are.
  auto available = co_await stream.read_available(buf);
  if (!available) co_return BodyRead{util::fail(std::move(available.error())), false, false};
  if (*available) co_return BodyRead{**available, lines && lines->ready(), false};
  // Only the wait races the timer; the read itself runs once bytes are there, so it returns at
  // once and is never abandoned with bytes in hand.
  asio::steady_timer timer(co_await asio::this_coro::executor, kDecisionLineLook);
  auto r = co_await (stream.wait_readable() || timer.async_wait(rt::use_tuple));
  if (r.index() == 0) {
    auto bytes = co_await stream.read(buf);
    co_return BodyRead{std::move(bytes), lines && lines->ready(), false};
  }
  const bool ready = lines && lines->ready();
  co_return BodyRead{size_t{0}, ready, !ready};
}

// Takes the queued decision lines during a body: "CANCEL" cancels the transfer, other lines are
// ignored. False once the lines have ended: the accepted transfer goes on to its end, and no line
// needs watching any more.
asio::awaitable<util::Result<bool>> take_body_decision_lines(Session& s, DecisionLineQueue& lines) {
  for (;;) {
    if (auto line = lines.try_pop()) {
      if (util::trim(*line) != "CANCEL") continue;
      log_line("TRANSFER_CANCELLED");
      events::print(events::Cancelled{events::Cancelled::By::ThisReceiver});
      co_await service::send_peer_signal(s.connection, service::PeerSignalKind::ReceiverCancelled,
                                         "receiver canceled the transfer");
      s.connection.close(0, kCloseReceiverCancelled);
      co_return util::fail(util::Error("transfer cancelled by receiver")
                               .with_kind(util::ErrorKind::CancelledByReceiver));
    }
    if (lines.closed_and_empty()) {
      log_line("standard input ended; the accepted transfer goes on to its end");
      co_return false;
    }
    co_return true;
  }
}

// Where an item's bytes lie in its batch: the sizes of the items before it, and of them all.
struct BatchBytes {
  uint64_t before = 0;
  uint64_t total = 0;
};

struct ItemProgress {
  uint32_t index = 0;
  uint64_t size = 0;
  uint64_t last_progress = 0;
  Clock::time_point last_progress_at;
  Clock::time_point last_line_at;
  BatchBytes batch{};
};

// "PRG3" carries what is written to the partial file (`confirmed`); the lines show what has come
// off the stream (`received`).
void report_progress(Session& s, ItemProgress& p, uint64_t received, uint64_t confirmed) {
  const auto now = Clock::now();
  if (s.batch.feedback_capable && confirmed < p.size) {
    uint64_t step = confirmed >= p.last_progress ? confirmed - p.last_progress : 0;
    if (step > 0 && (step >= kProgressStep || now - p.last_progress_at >= kProgressPeriod)) {
      send_receiver_progress(s.out, p.index, confirmed);
      p.last_progress = confirmed;
      p.last_progress_at = now;
    }
  }
  if (now - p.last_line_at >= kProgressLinePeriod || received == p.size) {
    s.window.sample(s.received_bytes);
    LogLineGroup lines;
    lines.add(progress_line(received, p.size, saturating_add(p.batch.before, received),
                            p.batch.total, s.window));
    lines.add(fmt::format("item-progress-bytes: {}/{}", received, p.size));
    events::print(events::ItemProgress{received, p.size});
    p.last_line_at = now;
  }
}

// Files go below the receive root, texts and images below the message root.
const fs::path& item_root(const Session& s, uint32_t index) {
  return s.batch.kinds[index] == ItemKind::File ? s.allocation.receive_root
                                                : s.allocation.message_root;
}

// The identical file already at the destination stands for the item. `checked` when its content
// was compared with the digest just now.
asio::awaitable<util::Result<void>> skip_identical_item(Session& s, uint32_t index,
                                                        const util::Sha256& expected,
                                                        bool checked = false) {
  const fs::path& destination = s.allocation.final_paths[index];
  const uint64_t size = s.batch.sizes[index];
  const fs::path& root = item_root(s, index);
  // Feedback is queued without waiting (send_resume_offset); a sender that stops taking it still
  // holds the receiver back, here and before more data, as an awaited write would.
  KZ_CO_TRY_VOID(co_await s.out.stream().wait_for_room());
  const bool still_identical =
      checked || co_await storage::destination_file_matches(root, destination, expected, size);
  if (!still_identical) {
    co_return util::fail("existing destination changed after verification: " +
                         storage::display_path(destination));
  }
  send_resume_offset(s.out, index, size);
  send_receiver_progress(s.out, index, size);
  log_line("identical file already exists; skipping payload: " + s.batch.paths[index]);
  log_saved_item(s, index, size);
  co_return util::Result<void>{};
}

// Moves the item to the next free name beside its destination, reserved for the batch like the
// others, and says why (`what_is_there`).
asio::awaitable<util::Result<void>> move_to_next_free_name(Session& s, uint32_t index,
                                                           const storage::ItemData& item,
                                                           const std::string& what_is_there) {
  const fs::path& root = item_root(s, index);
  const fs::path destination = s.allocation.final_paths[index];
  KZ_CO_TRY(auto lock, co_await storage::lock_receive_allocation());
  auto pick = [&] {
    return storage::blocking::relocated_destination(root, destination, s.batch.paths[index], item);
  };
  KZ_CO_TRY(fs::path moved, co_await rt::run_blocking(pick));
  s.lease.add(moved);
  log_line(fmt::format("{}; receiving {} as {}", what_is_there, s.batch.paths[index],
                       storage::display_path(moved)));
  s.allocation.final_paths.replace(index, moved);
  if (index < s.allocation.renamed.size()) s.allocation.renamed[index] |= storage::kNameNumbered;
  co_return util::Result<void>{};
}

// The digest of an item of a streamed batch comes only with its data, so the allocation could tell
// the item's own partial file from another item's by size only. When the destination's partial
// names turn out to hold another item's files, the item moves to the next free name; those files
// stay as they are, for the item they belong to.
asio::awaitable<util::Result<void>> avoid_foreign_partial(Session& s, uint32_t index,
                                                          const util::Sha256& expected) {
  const fs::path& root = item_root(s, index);
  const fs::path destination = s.allocation.final_paths[index];
  const storage::ItemData item{s.batch.sizes[index], expected};
  auto look = [&] {
    return storage::ReceivePartial::inspect_blocking(root, destination, item.size, item.sha256);
  };
  KZ_CO_TRY(storage::PartialOnDisk partial, co_await rt::run_blocking(look));
  if (!partial.foreign) co_return util::Result<void>{};
  co_return co_await move_to_next_free_name(
      s, index, item,
      "partial file of another item at " +
          storage::display_path(storage::partial_file_paths(destination).partial));
}

// An item of a streamed batch whose destination is an existing file of its size: the digest now
// at hand tells whether that file is the item, as it is for a folder sent again. True when it
// is; otherwise the item moves to the next free name and the file stays as it is.
asio::awaitable<util::Result<bool>> settle_maybe_identical(Session& s, uint32_t index,
                                                           const util::Sha256& expected) {
  const fs::path& root = item_root(s, index);
  const fs::path destination = s.allocation.final_paths[index];
  const storage::ItemData item{s.batch.sizes[index], expected};
  if (co_await storage::destination_file_matches(root, destination, expected, item.size)) {
    s.allocation.identical[index] = true;
    co_return true;
  }
  KZ_CO_TRY_VOID(co_await move_to_next_free_name(
      s, index, item, storage::display_path(destination) + " holds another file"));
  co_return false;
}

// Before the receiving task waits for the peer or for room: the whole items gathered so far go to
// their file work, and the lines gathered so far are written out.
void hand_over_before_waiting(ItemWriters& writers) {
  writers.flush_group();
  GatheredOutput::flush();
}

// An item whose file work has ended: a mismatch clears the all-verified flag, a failure fails the
// batch. True for a commit, which the caller confirms to a feedback-capable sender.
util::Result<bool> take_finished_item(Session& s, const ItemFinished& done) {
  if (!done.outcome) return util::fail(done.outcome.error());
  const uint32_t index = done.index;
  if (*done.outcome == storage::ReceivePartial::Outcome::HashMismatch) {
    s.all_verified = false;
    s.mismatched.push_back(index);
    log_line("item hash mismatch: " + s.batch.paths[index]);
    events::print(events::ItemMismatch{s.batch.paths[index]});
    return false;
  }
  log_saved_item(s, index, s.batch.sizes[index]);
  return true;
}

// Takes every item finished so far. Their "PRG3" messages go out in one write: each write is a
// job on the connection's thread, which costs more than a small item's whole file work.
util::Result<void> take_finished_items(Session& s, ItemWriters& writers) {
  util::Bytes reports;
  while (auto done = writers.next_finished()) {
    KZ_TRY(bool committed, take_finished_item(s, *done));
    if (committed && s.batch.feedback_capable) {
      util::Bytes report = encode_progress(done->index, s.batch.sizes[done->index]);
      reports.insert(reports.end(), report.begin(), report.end());
    }
  }
  s.out.write_later(std::move(reports));
  return {};
}

// Waits for room for more data, taking the items that finish meanwhile.
asio::awaitable<util::Result<void>> make_room(Session& s, ItemWriters& writers) {
  if (s.out.stream().backlog_full()) hand_over_before_waiting(writers);
  KZ_CO_TRY_VOID(co_await s.out.stream().wait_for_room());
  bool room = false;
  while (!room) {
    KZ_CO_TRY_VOID(take_finished_items(s, writers));
    if (!writers.has_room()) hand_over_before_waiting(writers);
    co_await writers.wait_for_room();
    room = !writers.has_finished();
  }
  co_return util::Result<void>{};
}

// Items whose resume offset went out before their turn. Nothing of them was on disk, so they can
// only start at 0 whatever their digest turns out to be, and the sender goes on from one item's
// body to the next without waiting for the receiver in between.
struct ResumeLookahead {
  explicit ResumeLookahead(uint32_t count) : promised(count, false) {}
  std::vector<bool> promised;
  uint32_t looked_until = 0;  // every item below has been looked at
};

// The sender streams only as far as the offsets went out; at the first item without one it waits
// for the receiver to read up to it, and both sides' threads go idle and wake again. 32 items
// meant such a stall every 16 small files; with up to 512 the stream's flow control holds the
// sender back first. Beyond 32 items, larger ones go no further ahead than 32 MiB, as 32 of 1 MiB
// did before.
constexpr uint32_t kLookahead = 512;
constexpr uint32_t kLookaheadAtLeast = 32;
constexpr uint64_t kLookaheadBytes = uint64_t{32} << 20;

// The end of the items looked at ahead of `current`: up to kLookahead of them, fewer (but at least
// kLookaheadAtLeast) where their sizes reach kLookaheadBytes first, and none beyond the batch.
uint64_t lookahead_end(const ReceivedBatch& b, uint32_t current) {
  uint64_t j = uint64_t{current} + 1;
  const uint64_t last = std::min<uint64_t>(b.item_count, j + kLookahead);
  const uint64_t floor = j + kLookaheadAtLeast;
  for (uint64_t bytes = 0; j < last && (bytes < kLookaheadBytes || j < floor); ++j) {
    bytes = saturating_add(bytes, b.sizes[j]);
  }
  return j;
}

// Those of `items` without a partial file or checkpoint beside them, in one blocking job; none
// for no items.
asio::awaitable<std::vector<uint32_t>> without_partials(Session& s, std::vector<uint32_t> items) {
  if (items.empty()) co_return std::vector<uint32_t>{};
  auto look = [&s, &items] {
    // Looked at a run of items of one root at a time, so that each folder is resolved once.
    std::vector<uint32_t> fresh;
    std::vector<uint32_t> run;
    std::vector<fs::path> destinations;
    auto look_at_run = [&] {
      if (run.empty()) return;
      auto nothing = storage::ReceivePartial::nothing_to_resume_blocking(item_root(s, run.front()),
                                                                         destinations);
      for (size_t k = 0; k < run.size(); ++k) {
        if (nothing[k]) fresh.push_back(run[k]);
      }
      run.clear();
      destinations.clear();
    };
    for (uint32_t j : items) {
      if (!run.empty() && &item_root(s, j) != &item_root(s, run.front())) look_at_run();
      run.push_back(j);
      destinations.push_back(s.allocation.final_paths[j]);
    }
    look_at_run();
    return fresh;
  };
  co_return co_await rt::run_blocking(look);
}

// Keeps the items up to lookahead_end() looked at, in one blocking job per half of that window,
// and sends offset 0 for those without a partial file or checkpoint. Items in a folder this batch
// made have nothing to resume: they are fresh without a look, and a run of only such items needs
// no blocking job.
asio::awaitable<util::Result<void>> promise_fresh_items(Session& s, ResumeLookahead& ahead,
                                                        uint32_t current) {
  const ReceivedBatch& b = s.batch;
  if (!b.feedback_capable) co_return util::Result<void>{};
  const uint64_t from = std::max<uint64_t>(ahead.looked_until, uint64_t{current} + 1);
  // Looked at again once less than half of either bound is left ahead.
  if (from > uint64_t{current} + kLookahead / 2) co_return util::Result<void>{};
  uint64_t bytes_ahead = 0;
  for (uint64_t j = uint64_t{current} + 1; j < from; ++j) {
    bytes_ahead = saturating_add(bytes_ahead, b.sizes[j]);
  }
  if (bytes_ahead >= kLookaheadBytes / 2 && from > uint64_t{current} + kLookaheadAtLeast / 2) {
    co_return util::Result<void>{};
  }
  const uint64_t to = lookahead_end(b, current);
  if (from >= to) co_return util::Result<void>{};
  std::vector<uint32_t> fresh;
  std::vector<uint32_t> to_look;
  const std::vector<bool>& in_new_folder = s.allocation.in_new_folder;
  for (auto j = static_cast<uint32_t>(from); j < to; ++j) {
    if (b.kinds[j] == ItemKind::Directory || s.allocation.identical[j] ||
        s.allocation.maybe_identical[j]) {
      continue;
    }
    if (in_new_folder[j]) {
      fresh.push_back(j);
    } else {
      to_look.push_back(j);
    }
  }
  // Named first: GCC 12 mishandles a temporary built inside a co_await expression.
  auto looking = without_partials(s, std::move(to_look));
  std::vector<uint32_t> found = co_await std::move(looking);
  fresh.insert(fresh.end(), found.begin(), found.end());
  std::sort(fresh.begin(), fresh.end());
  ahead.looked_until = static_cast<uint32_t>(to);
  // One write for all of them, as with the progress of finished items.
  util::Bytes offsets;
  for (uint32_t j : fresh) {
    ahead.promised[j] = true;
    util::Bytes offset = encode_resume(j, 0);
    offsets.insert(offsets.end(), offset.begin(), offset.end());
  }
  s.out.write_later(std::move(offsets));
  co_return util::Result<void>{};
}

// Bytes taken off the stream ahead of their item: the digests and bodies of the items whose offset
// went out early, which the sender streams back to back. Taking them with the last piece of the
// item before saves two trips to the connection per small item.
struct StreamCarry {
  std::vector<uint8_t> bytes;
  size_t begin = 0;

  size_t size() const { return bytes.size() - begin; }
  size_t take(std::span<uint8_t> out) {
    const size_t n = std::min(out.size(), size());
    if (n == 0) return 0;  // an empty vector's data() may be null, even for a copy of nothing
    std::memcpy(out.data(), bytes.data() + begin, n);
    begin += n;
    if (begin == bytes.size()) {
      bytes.clear();
      begin = 0;
    }
    return n;
  }
  // The buffer to read into when empty, its capacity kept from earlier reads.
  std::vector<uint8_t> room(size_t n) {
    std::vector<uint8_t> out = std::move(bytes);
    out.resize(n);
    bytes.clear();
    begin = 0;
    return out;
  }
  // What was read into room(): its first `n` bytes.
  void fill(std::vector<uint8_t> read, size_t n) {
    read.resize(n);
    bytes = std::move(read);
    begin = 0;
  }
};

// How many bytes the stream certainly holds after the body of item `index`, up to `cap`: the
// digest and body of every following item whose offset 0 went out early, and the digest of the
// first one after them that still waits for its offset. Nothing beyond, so no byte is taken that
// a correct sender would not send next.
uint64_t bytes_after_body(const Session& s, const ResumeLookahead& ahead, uint32_t index,
                          uint64_t cap) {
  const ReceivedBatch& b = s.batch;
  const uint64_t digest = b.version == 3 ? sizeof(util::Sha256) : 0;
  uint64_t total = 0;
  for (uint64_t j = uint64_t{index} + 1; j < b.item_count && total < cap; ++j) {
    if (b.kinds[j] == ItemKind::Directory) continue;
    total += digest;
    if (!ahead.promised[j]) break;
    total = saturating_add(total, b.sizes[j]);
  }
  return std::min(total, cap);
}

// Reads the item's body off the stream and hands it to its file work; the item is verified and
// committed there while the stream goes on with the next items.
asio::awaitable<util::Result<void>> receive_item_body(Session& s, ItemWriters& writers,
                                                      ResumeLookahead& ahead, StreamCarry& carry,
                                                      uint32_t index, const util::Sha256& expected,
                                                      BatchBytes batch) {
  const ReceivedBatch& b = s.batch;
  const uint64_t size = b.sizes[index];
  const std::string& path = b.paths[index];
  fs::path destination = s.allocation.final_paths[index];
  const fs::path& root = item_root(s, index);
  KZ_CO_TRY_VOID(co_await make_room(s, writers));
  ItemWriters::ItemRef item;
  uint64_t offset = 0;
  // A small item that starts at 0 is gathered whole in memory, even when its body comes in more
  // than one read, and committed with a group.
  std::optional<std::vector<uint8_t>> whole;
  if (ahead.promised[index]) {
    // Offset 0 is promised: a checkpoint that turned up since is not used, as with a sender that
    // cannot resume.
    if (carry.size() >= size) {
      // The whole body came along with the item before: its file work goes with a group's.
      std::vector<uint8_t> body = writers.buffer(static_cast<size_t>(size));
      carry.take(body);
      s.received_bytes = saturating_add(s.received_bytes, size);
      writers.receive_whole(index, storage::WholeFile{root, destination, expected, {}},
                            std::move(body));
      KZ_CO_TRY_VOID(co_await promise_fresh_items(s, ahead, index));
      const auto now = Clock::now();
      ItemProgress progress{index, size, 0, now, now, batch};
      report_progress(s, progress, size, size);
      co_return util::Result<void>{};
    }
    if (size <= kBodyPiece) {
      whole.emplace(writers.buffer(static_cast<size_t>(size)));
      whole->clear();
    } else {
      ItemWriters::Prepare prepare = [root, destination, size, expected] {
        return storage::ReceivePartial::prepare_blocking(root, destination, size, expected, false);
      };
      item = writers.start(index, size, std::move(prepare));
    }
  } else {
    KZ_CO_TRY_VOID(co_await avoid_foreign_partial(s, index, expected));
    destination = s.allocation.final_paths[index];
    KZ_CO_TRY(auto partial, co_await storage::ReceivePartial::prepare(
                                root, destination, size, expected, b.resume_capable, true));
    offset = partial.resume_offset();
    item = writers.start(index, std::move(partial));
    if (b.feedback_capable) send_resume_offset(s.out, index, offset);
  }
  KZ_CO_TRY_VOID(co_await promise_fresh_items(s, ahead, index));

  DecisionLineQueue* lines =
      s.args.manual_approval && s.args.decision_lines ? s.args.decision_lines.get() : nullptr;
  const auto now = Clock::now();
  ItemProgress progress{index, size, offset, now, now, batch};
  uint64_t received = offset;
  // What the partial file holds; a gathered item holds nothing there before its commit.
  auto confirmed_now = [&item] { return item ? ItemWriters::confirmed(item) : 0; };
  while (received < size) {
    KZ_CO_TRY_VOID(co_await make_room(s, writers));
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size - received, kBodyPiece));
    // Bytes that came along with an earlier read are taken first, without a read.
    const bool carried = carry.size() > 0;
    // The last piece of a body brings along what the next items certainly send after it. That
    // read goes through the carry's own buffer: a chunk buffer stays as small as its chunk
    // while it waits for its write.
    const size_t extra = !carried && size - received <= kBodyPiece
                             ? bytes_after_body(s, ahead, index, kBodyPiece)
                             : 0;
    std::vector<uint8_t> buffer;
    BodyRead r;
    if (carried) {
      buffer = writers.buffer(std::min(want, carry.size()));
    } else {
      buffer = extra > 0 ? carry.room(want + extra) : writers.buffer(want);
      // While written data is not yet written, or written but not yet reported, the read looks
      // up now and then, so the sender hears of it even when it waits for that before sending
      // more. The writes may well have caught up since the last report: a plain read would then
      // wait for bytes that such a sender never sends.
      const uint64_t confirmed = confirmed_now();
      const bool unconfirmed =
          confirmed < received || (b.feedback_capable && confirmed > progress.last_progress);
      hand_over_before_waiting(writers);
      BodyRead got =
          co_await read_body(s.in.stream(), std::span<uint8_t>(buffer), lines, unconfirmed);
      r = std::move(got);
      if (!r.bytes) co_return util::fail(std::move(r.bytes.error()).context("read item body"));
      if (r.idle) {
        report_progress(s, progress, received, confirmed_now());
        continue;
      }
      if (extra > 0) {
        carry.fill(std::move(buffer), *r.bytes);
        buffer = writers.buffer(std::min(want, *r.bytes));
      }
    }
    size_t n = carried || extra > 0 ? carry.take(buffer) : *r.bytes;
    if (n > 0) {
      buffer.resize(n);
      if (whole) {
        whole->insert(whole->end(), buffer.begin(), buffer.end());
      } else {
        writers.write(item, std::move(buffer));
      }
      received += n;
      s.received_bytes = saturating_add(s.received_bytes, n);
      report_progress(s, progress, received, confirmed_now());
    }
    if (carried) continue;
    if (r.line_ready) {
      KZ_CO_TRY(bool watching, co_await take_body_decision_lines(s, *lines));
      if (!watching) lines = nullptr;
    } else if (n == 0) {
      co_return util::fail(
          fmt::format("stream ended early at {}/{} bytes for {}", received, size, path));
    }
  }
  if (whole) {
    writers.receive_whole(index, storage::WholeFile{root, destination, expected, {}},
                          std::move(*whole));
  } else {
    writers.finish(item);
  }
  co_return util::Result<void>{};
}

asio::awaitable<util::Result<void>> receive_entries(Session& s, ItemWriters& writers) {
  // Several lines per item, each its own write otherwise.
  GatheredOutput gathered;
  ReceivedBatch& b = s.batch;
  ResumeLookahead ahead(b.item_count);
  StreamCarry carry;
  // A folder's progress counts the whole batch's bytes, items skipped or kept included.
  BatchBytes batch;
  for (uint64_t size : b.sizes) batch.total = saturating_add(batch.total, size);
  for (uint32_t i = 0; i < b.item_count;
       batch.before = saturating_add(batch.before, b.sizes[i++])) {
    const ItemKind kind = b.kinds[i];
    if (kind == ItemKind::Directory) {
      const fs::path destination = s.allocation.final_paths[i];
      auto made = co_await storage::create_destination_directories_safely(s.allocation.receive_root,
                                                                          destination);
      if (!made) {
        co_return util::fail(
            std::move(made.error())
                .context("create directory " + storage::display_path(destination)));
      }
      log_saved_item(s, i, 0);
      continue;
    }
    util::Sha256 expected{};
    if (b.version == 3) {
      const size_t carried = carry.take(expected);
      if (carried < expected.size()) {
        hand_over_before_waiting(writers);
        auto rest = std::span<uint8_t>(expected).subspan(carried);
        KZ_CO_TRY_VOID(
            util::with_context(co_await s.in.read_exact(rest), "read streamed item hash"));
      }
      b.hashes[i] = expected;
    } else {
      expected = *b.hashes[i];
    }
    // An empty line of its own sets each item apart; a line feed inside a log line would only
    // be printed escaped.
    {
      LogLineGroup lines;
      lines.add("");
      lines.add(fmt::format("=== item #{}/{}: {} | {} ===", i + 1, b.item_count,
                            item_kind_word(kind), b.paths[i]));
      lines.add(fmt::format("receiving: {} ({:.2f} MiB) sha256 {}", b.paths[i], mib(b.sizes[i]),
                            util::hex(expected)));
      lines.add(fmt::format("item-size-bytes: {}", b.sizes[i]));
    }
    events::print(events::ItemStarted{std::string(item_kind_word(kind)), b.paths[i], b.sizes[i]});
    if (b.feedback_capable && s.allocation.identical[i]) {
      KZ_CO_TRY_VOID(co_await skip_identical_item(s, i, expected));
      continue;
    }
    if (b.feedback_capable && s.allocation.maybe_identical[i]) {
      hand_over_before_waiting(writers);
      KZ_CO_TRY(bool same, co_await settle_maybe_identical(s, i, expected));
      if (same) {
        KZ_CO_TRY_VOID(co_await skip_identical_item(s, i, expected, true));
        continue;
      }
    }
    KZ_CO_TRY_VOID(co_await receive_item_body(s, writers, ahead, carry, i, expected, batch));
  }
  // Every item's file work has to end before the verdict.
  while (writers.unfinished() > 0) {
    co_await writers.settle();
    KZ_CO_TRY_VOID(take_finished_items(s, writers));
  }
  co_return util::Result<void>{};
}

}  // namespace

void send_resume_offset(P2pSendHalf& out, uint32_t index, uint64_t offset) {
  out.write_later(encode_resume(index, offset));
}

void send_receiver_progress(P2pSendHalf& out, uint32_t index, uint64_t bytes) {
  out.write_later(encode_progress(index, bytes));
}

asio::awaitable<util::Result<void>> receive_items(Session& s) {
  ItemWriters writers(co_await asio::this_coro::executor);
  auto received = co_await receive_entries(s, writers);
  // After a failure the items already handed over still end (a complete one is still committed)
  // before the partial files' locks and the destinations' reservations go.
  co_await writers.settle();
  co_return received;
}

}  // namespace engine::receive_detail
