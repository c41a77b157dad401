/*
 * Drives a resumable file receiver against a real temporary folder and checks what lies on disk
 * after each step. An item moves from preparation through writes in order to a final step that
 * compares the digest and puts the file under its own name. On the way a partial file and two
 * checkpoint slots record how far it got. The tests read the slots straight from disk, so they see
 * what a later run would find, and they seed those files by hand to stage interrupted or foreign
 * receives. The last part covers small files received whole in groups, and the query whether a
 * destination has anything to resume.
 */
#include "engine/storage/receive_partial.h"

#include <gtest/gtest.h>

#include <future>

#include "engine/storage/checkpoint.h"
#include "support.h"
#include "util/runtime.h"

namespace {

namespace fs = std::filesystem;
namespace blocking = engine::storage::blocking;
using engine::storage::encode_partial_checkpoint;
using engine::storage::partial_file_paths;
using engine::storage::ReceivePartial;
using storage_test::read_file;
using storage_test::TempDir;
using storage_test::write_file;

using storage_test::MiB;
// A quarter of a mebibyte, so checkpoints in these tests fall on multiples of 0.25 MiB, because a
// checkpoint can be taken no earlier than the end of a write.
constexpr size_t kChunk = 256 * 1024;

// The i / 4096 term shifts the sequence by one for each 4 KiB block. Without it the bytes would
// repeat every 256 and a misplaced block would go unnoticed: byte 0 is 0, byte 4096 is 1.
std::string pattern(size_t size) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
  return out;
}

// Gives a view, not a copy, so the string behind it must outlive each use of the span.
std::span<const uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Continues from p.written(), which makes the same helper work for fresh and resumed items. `end`
// must not exceed content.size(), since beyond it the chunks would be empty and the loop could not
// advance. The last chunk is shortened to stop exactly at `end`.
util::Result<void> write_range(ReceivePartial& p, const std::string& content, uint64_t end) {
  while (p.written() < end) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, end - p.written()));
    KZ_TRY_VOID(p.write_blocking(bytes_of(std::string_view(content).substr(p.written(), n))));
  }
  return {};
}

// Reads the slot anew on each call. The result is empty when the slot holds no record that fits
// this size and digest, which is different from a record at offset 0.
std::optional<uint64_t> slot_offset(const fs::path& slot, uint64_t size, const util::Sha256& sha) {
  std::string raw = read_file(slot);
  return engine::storage::decode_partial_checkpoint(bytes_of(raw), size, sha, UINT64_MAX);
}

// Hashes the whole content on each call. Loops that poll the slots of a large item compute the
// digest once and use the overload above.
std::optional<uint64_t> slot_offset(const fs::path& slot, const std::string& content) {
  return slot_offset(slot, content.size(), util::sha256(content));
}

// GoogleTest builds a new fixture for each test, so each one starts with its own temporary folder.
// The destination lies in a subfolder that a fresh receive has to create itself.
class ReceivePartialTest : public ::testing::Test {
 protected:
  fs::path root() const { return dir_.path(); }
  fs::path destination() const { return dir_ / "sub" / "item.bin"; }
  engine::storage::PartialFilePaths paths() const { return partial_file_paths(destination()); }
  bool leftovers() const {
    return fs::exists(paths().partial) || fs::exists(paths().meta0) || fs::exists(paths().meta1);
  }
  util::Result<ReceivePartial> prepare(const std::string& content, bool resume_capable) {
    return ReceivePartial::prepare_blocking(root(), destination(), content.size(),
                                            util::sha256(content), resume_capable);
  }
  TempDir dir_;
};

TEST_F(ReceivePartialTest, FreshItemIsCheckpointedVerifiedAndCommitted) {
  const std::string content = pattern(3 * MiB + 1000);
  auto p = prepare(content, true);
  ASSERT_TRUE(p) << p.error().chain();
  EXPECT_EQ(p->resume_offset(), 0u);
  // An empty optional does not equal 0u, so this also proves that a record was written, not just
  // that nothing has been received.
  EXPECT_EQ(slot_offset(paths().meta0, content), 0u);

  // Six chunks. The fourth reaches 1 MiB and causes a checkpoint, which goes to slot 1 because
  // slot 0 holds the record at 0. The other two add half a mebibyte, too little for the next one.
  ASSERT_TRUE(write_range(*p, content, 3 * MiB / 2));
  EXPECT_EQ(slot_offset(paths().meta1, content), MiB);
  // Finishing too early is an error, but it leaves the receiver usable: the writes below go on
  // from the same offset and the item still commits.
  auto done = p->finish_blocking();
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message(),
            "partial finished before its item was complete: " + destination().string());

  ASSERT_TRUE(write_range(*p, content, content.size()));
  auto outcome = p->finish_blocking();
  ASSERT_TRUE(outcome) << outcome.error().chain();
  EXPECT_EQ(*outcome, ReceivePartial::Outcome::Committed);
  EXPECT_EQ(read_file(destination()), content);
  EXPECT_FALSE(leftovers());
}

TEST_F(ReceivePartialTest, DeferredInitialCheckpointComesBeforeTheFirstWrite) {
  const std::string content = pattern(MiB / 2);
  // The last argument postpones the record at offset 0. Until the first write there is a partial
  // file with no slot beside it.
  auto p = ReceivePartial::prepare_blocking(root(), destination(), content.size(),
                                            util::sha256(content), true, true);
  ASSERT_TRUE(p) << p.error().chain();
  EXPECT_EQ(p->resume_offset(), 0u);
  EXPECT_TRUE(fs::exists(paths().partial));
  EXPECT_FALSE(fs::exists(paths().meta0));
  // The first write pays what the preparation owed: the record at 0 exists before any data.
  ASSERT_TRUE(p->write_blocking(bytes_of(std::string_view(content).substr(0, 1000))));
  EXPECT_TRUE(fs::exists(paths().meta0));
  ASSERT_TRUE(write_range(*p, content, content.size()));
  // The record at the end takes the other slot, the one at 0 stays until a newer one is written.
  EXPECT_EQ(slot_offset(paths().meta0, content), 0u);
  // Half a mebibyte is less than the usual spacing between checkpoints, so it is reaching the end
  // of the item that causes this record.
  EXPECT_EQ(slot_offset(paths().meta1, content), content.size());
  auto outcome = p->finish_blocking();
  ASSERT_TRUE(outcome) << outcome.error().chain();
  EXPECT_EQ(*outcome, ReceivePartial::Outcome::Committed);
  EXPECT_EQ(read_file(destination()), content);
  EXPECT_FALSE(leftovers());
}

TEST_F(ReceivePartialTest, EmptyItemCommitsAnEmptyFile) {
  auto outcome =
      storage_test::run_here([&]() -> asio::awaitable<util::Result<ReceivePartial::Outcome>> {
        // An item of size 0 is complete as soon as it is prepared, so finish follows with no write
        // in between. This is also the test that goes through the awaitable calls instead of the
        // blocking ones.
        KZ_CO_TRY(auto p, co_await ReceivePartial::prepare(root(), destination(), 0,
                                                           util::sha256(""), true));
        co_return co_await p.finish();
      }());
  ASSERT_TRUE(outcome) << outcome.error().chain();
  EXPECT_EQ(*outcome, ReceivePartial::Outcome::Committed);
  EXPECT_TRUE(fs::is_regular_file(destination()));
  EXPECT_EQ(fs::file_size(destination()), 0u);
  EXPECT_FALSE(leftovers());
}

TEST_F(ReceivePartialTest, DigestMismatchRemovesEverything) {
  const std::string declared = pattern(MiB + 10);
  std::string received = declared;
  // Flips one bit and keeps the length, so the size check passes and the digest alone can tell the
  // difference.
  received[77] ^= 1;
  auto p = ReceivePartial::prepare_blocking(root(), destination(), declared.size(),
                                            util::sha256(declared), true);
  ASSERT_TRUE(p);
  ASSERT_TRUE(write_range(*p, received, received.size()));
  auto outcome = p->finish_blocking();
  ASSERT_TRUE(outcome);
  // A mismatch is a successful result with its own outcome, not an error. Callers have to look at
  // the value as well as at whether there is one.
  EXPECT_EQ(*outcome, ReceivePartial::Outcome::HashMismatch);
  EXPECT_FALSE(fs::exists(destination()));
  EXPECT_FALSE(leftovers());
}

TEST_F(ReceivePartialTest, InterruptedItemResumesFromItsBestCheckpoint) {
  const std::string content = pattern(5 * MiB + 123);
  {
    // The inner scope ends the first receiver before the second is prepared. While it lived, the
    // partial would count as in use and the second preparation would be refused.
    auto p = prepare(content, true);
    ASSERT_TRUE(p);
    // Stops at 2 MiB + 640 KiB. The records so far are 0 in slot 0, 1 MiB in slot 1, then 2 MiB in
    // slot 0 again, replacing the one at 0.
    ASSERT_TRUE(write_range(*p, content, 2 * MiB + 5 * kChunk / 2));
    // Dropped here, as when the connection is lost: nothing is removed.
  }
  EXPECT_EQ(slot_offset(paths().meta0, content), 2 * MiB);
  EXPECT_EQ(slot_offset(paths().meta1, content), MiB);
  EXPECT_GT(fs::file_size(paths().partial), 2 * MiB);

  auto resumed = prepare(content, true);
  ASSERT_TRUE(resumed) << resumed.error().chain();
  EXPECT_EQ(resumed->resume_offset(), 2 * MiB);
  // The 640 KiB after the last checkpoint are cut off, as no record vouches for them. The sender
  // has to deliver them again.
  EXPECT_EQ(fs::file_size(paths().partial), 2 * MiB);
  ASSERT_TRUE(write_range(*resumed, content, content.size()));
  auto outcome = resumed->finish_blocking();
  ASSERT_TRUE(outcome) << outcome.error().chain();
  EXPECT_EQ(*outcome, ReceivePartial::Outcome::Committed);
  EXPECT_EQ(read_file(destination()), content);
  EXPECT_FALSE(leftovers());
}

// Every checkpoint costs a full sync: past the first mebibytes they come an eighth of the item's
// written bytes apart, but once the interval has gone by one mebibyte is enough again.
TEST_F(ReceivePartialTest, LargeItemSpacesItsCheckpointsButNeverLetsOneWaitLong) {
  const std::string content = pattern(64 * MiB);
  auto p = prepare(content, true);
  ASSERT_TRUE(p) << p.error().chain();
  // However slow this machine is, only the byte count decides at first.
  p->set_checkpoint_interval(std::chrono::hours(1));
  const util::Sha256 sha = util::sha256(content);
  // Slot 1 has no record until the first checkpoint after the start, hence value_or(0).
  auto latest = [&] {
    return std::max(slot_offset(paths().meta0, content.size(), sha).value_or(0),
                    slot_offset(paths().meta1, content.size(), sha).value_or(0));
  };
  std::vector<uint64_t> taken{latest()};
  while (p->written() < 40 * MiB) {
    // One chunk per step, so that two checkpoints cannot fall between two looks at the slots and
    // one of them be missed.
    ASSERT_TRUE(write_range(*p, content, p->written() + kChunk));
    if (latest() != taken.back()) taken.push_back(latest());
  }
  std::vector<double> in_mib;
  for (uint64_t offset : taken) in_mib.push_back(double(offset) / MiB);
  // The values fit this rule: a checkpoint is due when the bytes since the last one reach both 1
  // MiB and an eighth of all bytes written. After 8, at 9 MiB the gap is 1 but 1.125 is needed; at
  // 9.25 the gap of 1.25 exceeds 1.156. Quarters are exact in a double, so comparing with ==
  // works.
  EXPECT_EQ(in_mib,
            (std::vector<double>{0,     1,    2,    3,     4,     5,  6,     7,  8,     9.25,
                                 10.75, 12.5, 14.5, 16.75, 19.25, 22, 25.25, 29, 33.25, 38}));

  // Once the interval has passed, one mebibyte is enough again.
  ASSERT_TRUE(write_range(*p, content, 40 * MiB + MiB));
  // At 41 MiB the gap is 3 MiB, while an eighth of the written bytes is 5.125 MiB, so no
  // checkpoint is due by size.
  EXPECT_EQ(latest(), 38 * MiB);
  // With a zero interval the time has run out at every write, which leaves the 1 MiB minimum as
  // the deciding limit.
  p->set_checkpoint_interval(std::chrono::steady_clock::duration::zero());
  ASSERT_TRUE(write_range(*p, content, 40 * MiB + MiB + kChunk));
  EXPECT_EQ(latest(), 40 * MiB + MiB + kChunk);
  // Just 0.75 MiB after the checkpoint at 41.25, so even an expired interval does not bring a new
  // one.
  ASSERT_TRUE(write_range(*p, content, 42 * MiB));
  EXPECT_EQ(latest(), 40 * MiB + MiB + kChunk);
  // Passes two checkpoints: 42.25 is 1 MiB after 41.25, and 43.25 is 1 MiB after that. The later
  // one is what the slots show as latest.
  ASSERT_TRUE(write_range(*p, content, 42 * MiB + MiB + kChunk));
  EXPECT_EQ(latest(), 42 * MiB + MiB + kChunk);
}

// The slots take the checkpoints in turn, however the spaced-out offsets fall, so while one is
// being replaced the other always holds the checkpoint just before: a crash in the middle of a save
// loses at most one interval.
TEST_F(ReceivePartialTest, SlotsTakeTheCheckpointsInTurn) {
  const std::string content = pattern(48 * MiB);
  const util::Sha256 sha = util::sha256(content);
  // OneCall lets a write take its own checkpoint. BesideTheSyncs writes first, then asks for a due
  // checkpoint and saves it in a separate call. Both ways must use the slots in the same order.
  enum class Writes { OneCall, BesideTheSyncs };
  struct Case {
    std::string name;
    // Records left by an interrupted receive, in slot 0 and slot 1, over a partial of `kept`
    // bytes; none for a fresh item.
    std::optional<uint64_t> slot0, slot1;
    uint64_t kept;
    Writes writes;
  };
  const std::vector<Case> cases = {
      {"fresh", std::nullopt, std::nullopt, 0, Writes::OneCall},
      {"fresh, synced beside the writes", std::nullopt, std::nullopt, 0, Writes::BesideTheSyncs},
      {"resumed from slot 1", 8 * MiB, 9 * MiB, 9 * MiB, Writes::OneCall},
      {"resumed from slot 0", 10 * MiB, 9 * MiB, 10 * MiB, Writes::BesideTheSyncs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The items here are not finished, so the previous case leaves its partial and slots behind.
    // Without this, the next preparation would find them.
    fs::remove_all(destination().parent_path());
    fs::create_directories(destination().parent_path());
    // Slot 0 stands for both: a case sets either both records or none, and slot 1 is read below
    // without a check of its own.
    if (c.slot0) {
      write_file(paths().partial, content.substr(0, c.kept));
      const std::vector<std::pair<uint64_t, fs::path>> records = {{*c.slot0, paths().meta0},
                                                                  {*c.slot1, paths().meta1}};
      for (const auto& [offset, slot] : records) {
        auto record = encode_partial_checkpoint(content.size(), sha, offset);
        write_file(slot, std::string(record.begin(), record.end()));
      }
    }
    auto p = prepare(content, true);
    ASSERT_TRUE(p) << p.error().chain();
    p->set_checkpoint_interval(std::chrono::hours(1));
    auto slots = [&] {
      return std::pair{slot_offset(paths().meta0, content.size(), sha),
                       slot_offset(paths().meta1, content.size(), sha)};
    };
    auto [first0, first1] = slots();
    // The starting point for the comparison: 0 for a fresh item, 9 MiB for slots at 8 and 9. In
    // that second case the next checkpoint must replace the 8 in slot 0, so that 9 survives.
    uint64_t previous = std::max(first0.value_or(0), first1.value_or(0));
    int checkpoints = 0;
    while (p->written() < content.size()) {
      const uint64_t n = std::min<uint64_t>(kChunk, content.size() - p->written());
      auto chunk = bytes_of(std::string_view(content).substr(p->written(), n));
      if (c.writes == Writes::OneCall) {
        ASSERT_TRUE(p->write_blocking(chunk));
      } else {
        ASSERT_TRUE(p->write_only_blocking(chunk));
        // Empty after most chunks, as a checkpoint comes due once several of them have been
        // written.
        if (auto due = p->take_due_checkpoint()) {
          ASSERT_TRUE(p->sync_and_save_checkpoint_blocking(*due));
        }
      }
      auto [now0, now1] = slots();
      const uint64_t latest = std::max(now0.value_or(0), now1.value_or(0));
      // No new record after this chunk, so there is nothing to compare.
      if (latest == previous) continue;
      ++checkpoints;
      // What survives when the save of the next checkpoint replaces this one's other slot.
      const std::optional<uint64_t> other = now0 == latest ? now1 : now0;
      // An empty slot fails here too. For a fresh item the first checkpoint, at 1 MiB, must leave
      // the record at 0 in the other slot.
      EXPECT_EQ(other, previous) << "after the checkpoint at " << latest;
      previous = latest;
    }
    EXPECT_EQ(previous, content.size());
    // The comparison above runs only when a checkpoint shows up. This keeps the test from passing
    // without having compared anything.
    EXPECT_GE(checkpoints, 10);
  }
}

TEST_F(ReceivePartialTest, LargerSlotWinsAndTheRestIsCut) {
  const std::string content = pattern(6 * MiB);
  const auto sha = util::sha256(content);
  write_file(paths().partial, content.substr(0, 5 * MiB));
  // The last argument picks the slot. The larger offset goes into slot 1 here, so a receiver that
  // just took slot 0 would resume at 2 MiB and fail the test.
  ASSERT_TRUE(blocking::save_partial_checkpoint(root(), paths(), sha, content.size(), 2 * MiB, 0));
  ASSERT_TRUE(blocking::save_partial_checkpoint(root(), paths(), sha, content.size(), 3 * MiB, 1));

  auto p = prepare(content, true);
  ASSERT_TRUE(p) << p.error().chain();
  EXPECT_EQ(p->resume_offset(), 3 * MiB);
  EXPECT_EQ(fs::file_size(paths().partial), 3 * MiB);
  ASSERT_TRUE(write_range(*p, content, content.size()));
  ASSERT_EQ(*p->finish_blocking(), ReceivePartial::Outcome::Committed);
  EXPECT_EQ(read_file(destination()), content);
}

TEST_F(ReceivePartialTest, SenderWithoutResumeStartsOver) {
  const std::string content = pattern(3 * MiB);
  write_file(paths().partial, content.substr(0, 2 * MiB));
  // This record matches the item and the partial is long enough for it, so the `false` given to
  // prepare is what sends the offset back to 0.
  ASSERT_TRUE(blocking::save_partial_checkpoint(root(), paths(), util::sha256(content),
                                                content.size(), MiB, 1));
  auto p = prepare(content, false);
  ASSERT_TRUE(p) << p.error().chain();
  EXPECT_EQ(p->resume_offset(), 0u);
  EXPECT_EQ(fs::file_size(paths().partial), 0u);
  EXPECT_EQ(slot_offset(paths().meta0, content), 0u);
}

TEST_F(ReceivePartialTest, CheckpointOfAnotherItemDoesNotCount) {
  const std::string content = pattern(2 * MiB);
  write_file(paths().partial, content.substr(0, MiB));
  // Has the right size and an offset that the partial covers; the digest alone marks it as
  // foreign.
  ASSERT_TRUE(blocking::save_partial_checkpoint(root(), paths(), util::sha256("other item"),
                                                content.size(), MiB, 1));
  // The offset is beyond this partial's length.
  ASSERT_TRUE(blocking::save_partial_checkpoint(root(), paths(), util::sha256(content),
                                                content.size(), 2 * MiB, 0));
  auto p = prepare(content, true);
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error().chain(),
            "partial exists without a matching checkpoint; refusing to overwrite " +
                paths().partial.string());
  // A refusal leaves the partial as it was, neither cut nor emptied.
  EXPECT_EQ(fs::file_size(paths().partial), MiB);
}

TEST_F(ReceivePartialTest, RefusesToTakeOverStrayFiles) {
  const std::string content = pattern(100);
  write_file(paths().partial, "stray data");
  auto without_checkpoint = prepare(content, true);
  ASSERT_FALSE(without_checkpoint);
  EXPECT_EQ(without_checkpoint.error().chain(),
            "partial exists without a matching checkpoint; refusing to overwrite " +
                paths().partial.string());
  EXPECT_EQ(read_file(paths().partial), "stray data");

  fs::remove(paths().partial);
  // The reverse case: a slot without a partial. It blocks a fresh receive as well, and the checks
  // below show that no partial is left behind and the slot keeps its content.
  write_file(paths().meta1, "old");
  auto stray_slot = prepare(content, true);
  ASSERT_FALSE(stray_slot);
  EXPECT_EQ(stray_slot.error().chain(),
            "partial checkpoint already exists; refusing to overwrite " + paths().meta1.string());
  EXPECT_FALSE(fs::exists(paths().partial));
  EXPECT_EQ(read_file(paths().meta1), "old");
}

TEST_F(ReceivePartialTest, SecondReceiverOfTheSamePartialIsRefused) {
  const std::string content = pattern(2 * MiB);
  auto first = prepare(content, true);
  ASSERT_TRUE(first);
  // `first` stays alive to the end of the test and keeps its hold on the partial. The refusal
  // therefore comes from the file being in use, not from a missing checkpoint.
  ASSERT_TRUE(write_range(*first, content, MiB));
  auto second = prepare(content, true);
  ASSERT_FALSE(second);
  // message() gives the outermost text, while chain() also contains the cause beneath it.
  EXPECT_EQ(second.error().message(), "open resumable partial " + paths().partial.string());
  EXPECT_NE(second.error().chain().find("receive partial is already in use"), std::string::npos);
  EXPECT_EQ(fs::file_size(paths().partial), MiB);
}

TEST_F(ReceivePartialTest, CommitNeverReplacesATakenDestination) {
  const std::string content = pattern(1000);
  auto p = prepare(content, true);
  ASSERT_TRUE(p);
  ASSERT_TRUE(write_range(*p, content, content.size()));
  // The name is taken after preparation and all writes, so the conflict can first show at the
  // commit itself.
  write_file(destination(), "someone else's");
  auto outcome = p->finish_blocking();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().message(), "commit verified file " + destination().string());
  EXPECT_EQ(read_file(destination()), "someone else's");
  // The received data and both records outlive a failed commit, so the complete item is not lost.
  EXPECT_EQ(read_file(paths().partial), content);
  EXPECT_EQ(slot_offset(paths().meta0, content), 0u);
  EXPECT_EQ(slot_offset(paths().meta1, content), content.size());
}

// Whole small items received as one group: each verified one arrives under its final name and
// nothing else is left in its folder; a wrong digest, a taken name, a link in the name's place or
// a folder that is a link each fail their own item only, and nothing outside is touched.
TEST(ReceiveWholeFiles, EachItemOfAGroupEndsOnItsOwn) {
  TempDir dir;
  const fs::path root = dir.path();
  // Lies beside the temporary folder, not in it, so that the links lead out of the root. It is
  // removed by hand at the end of the test.
  const fs::path outside = root.parent_path() / (root.filename().string() + "-outside");
  fs::create_directories(outside);
  write_file(outside / "target", "outside");
  write_file(root / "taken" / "b.bin", "someone else's");
  fs::create_directories(root / "links");
  fs::create_symlink(outside / "target", root / "links" / "c.bin");
  fs::create_directory_symlink(outside, root / "via");

  struct Case {
    std::string name;
    fs::path destination;
    std::string content;
    bool right_digest;
    // Empty: committed; "mismatch": a digest mismatch; otherwise the start of the error.
    std::string outcome;
  };
  const std::vector<Case> cases = {
      {"fresh file in a new folder", root / "new" / "deeper" / "a.bin", pattern(4096), true, ""},
      {"empty file", root / "new" / "empty.bin", "", true, ""},
      {"second file of the same folder", root / "new" / "deeper" / "a2.bin", pattern(300), true,
       ""},
      {"wrong digest", root / "new" / "bad.bin", pattern(5000), false, "mismatch"},
      {"name already taken", root / "taken" / "b.bin", pattern(100), true,
       "commit verified file " + (root / "taken" / "b.bin").string()},
      {"a link holds the name", root / "links" / "c.bin", pattern(100), true,
       "commit verified file " + (root / "links" / "c.bin").string()},
      {"the folder is a link", root / "via" / "d.bin", pattern(100), true,
       "destination path contains a symbolic link"},
  };
  // Each entry refers to the content held in `cases`, which must stay unchanged until the group
  // has been received.
  std::vector<engine::storage::WholeFile> files;
  for (const auto& c : cases) {
    util::Sha256 digest = util::sha256(c.right_digest ? c.content : c.content + "x");
    files.push_back({root, c.destination, digest, bytes_of(c.content)});
  }
  auto outcomes = ReceivePartial::receive_whole_blocking(files);
  ASSERT_EQ(outcomes.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    if (c.outcome.empty()) {
      ASSERT_TRUE(outcomes[i]) << outcomes[i].error().chain();
      EXPECT_EQ(*outcomes[i], ReceivePartial::Outcome::Committed);
      EXPECT_EQ(read_file(c.destination), c.content);
    } else if (c.outcome == "mismatch") {
      ASSERT_TRUE(outcomes[i]) << outcomes[i].error().chain();
      EXPECT_EQ(*outcomes[i], ReceivePartial::Outcome::HashMismatch);
      EXPECT_FALSE(fs::exists(c.destination));
    } else {
      ASSERT_FALSE(outcomes[i]);
      // rfind with position 0 can match at the start alone, so this tests for a prefix and leaves
      // the deeper causes in the chain open.
      EXPECT_EQ(outcomes[i].error().chain().rfind(c.outcome, 0), 0u) << outcomes[i].error().chain();
    }
    const auto paths = partial_file_paths(c.destination);
    // symlink_status looks at the name itself, so a dangling link left under it would count as
    // present too.
    EXPECT_FALSE(fs::exists(fs::symlink_status(paths.partial)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(paths.meta0)));
  }
  EXPECT_EQ(read_file(root / "taken" / "b.bin"), "someone else's");
  EXPECT_TRUE(fs::is_symlink(root / "links" / "c.bin"));
  EXPECT_EQ(read_file(outside / "target"), "outside");
  // Only what the cases name is in the folders: no partial file, record or temporary name.
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // is_directory() follows links and would take "via" for a folder, so links are tested first.
    // The iterator does not descend into them by default, which keeps the outside folder out of
    // this list.
    if (entry.is_symlink() || !entry.is_directory()) {
      found.push_back(entry.path().lexically_relative(root).string());
    }
  }
  // Directory iteration has no fixed order.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"links/c.bin", "new/deeper/a.bin", "new/deeper/a2.bin",
                                             "new/empty.bin", "taken/b.bin", "via"}));
  std::vector<std::string> outside_entries;
  for (const auto& entry : fs::directory_iterator(outside)) {
    outside_entries.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(outside_entries, std::vector<std::string>{"target"});
  fs::remove_all(outside);
}

// Groups committed at the same time into the same folders share their syncs; every item of every
// group still ends committed with its own content, and nothing else is left in the folders.
TEST(ReceiveWholeFiles, GroupsCommittedTogetherEachEndCommitted) {
  TempDir dir;
  const fs::path root = dir.path();
  constexpr int kGroups = 8;
  constexpr int kPerGroup = 24;
  std::vector<std::string> contents;
  std::vector<std::vector<engine::storage::WholeFile>> groups(kGroups);
  // The groups hold views into these strings. Reserving all 192 places up front keeps push_back
  // from moving strings that are already referred to.
  contents.reserve(kGroups * kPerGroup);
  for (int g = 0; g < kGroups; ++g) {
    for (int i = 0; i < kPerGroup; ++i) {
      // Lengths run from 100 to 291, a different one for each file, so content that ends up under
      // another item's name is noticed.
      contents.push_back(pattern(100 + g * kPerGroup + i));
      // Even and odd items alternate between two folders, so every group writes into both and the
      // groups meet there.
      const fs::path destination = root / ("d" + std::to_string(i % 2)) /
                                   ("g" + std::to_string(g) + "-" + std::to_string(i));
      groups[g].push_back(
          {root, destination, util::sha256(contents.back()), bytes_of(contents.back())});
    }
  }
  // Declared after the contents and groups, so it is destroyed first. Futures from std::async wait
  // for their task on destruction, so the data outlives the threads even when an ASSERT leaves the
  // test early.
  std::vector<std::future<std::vector<util::Result<ReceivePartial::Outcome>>>> running;
  for (const auto& group : groups) {
    // The explicit policy gives each group its own thread. The default one may put the work off
    // until get(), and the groups would then run one after another.
    running.push_back(std::async(
        std::launch::async, [&group] { return ReceivePartial::receive_whole_blocking(group); }));
  }
  size_t found = 0;
  for (int g = 0; g < kGroups; ++g) {
    auto outcomes = running[g].get();
    ASSERT_EQ(outcomes.size(), groups[g].size());
    for (size_t i = 0; i < outcomes.size(); ++i) {
      ASSERT_TRUE(outcomes[i]) << outcomes[i].error().chain();
      EXPECT_EQ(*outcomes[i], ReceivePartial::Outcome::Committed);
      EXPECT_EQ(read_file(groups[g][i].destination), contents[g * kPerGroup + i]);
    }
  }
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) ++found;
  }
  EXPECT_EQ(found, contents.size());
}

// Looking at many destinations at once answers for each on its own, across folders, a folder that
// does not exist yet and one that is a link.
TEST(NothingToResume, EachDestinationIsAnsweredOnItsOwn) {
  TempDir dir, outside;
  const fs::path root = dir.path();
  write_file(partial_file_paths(root / "a" / "partial.bin").partial, "x");
  write_file(partial_file_paths(root / "a" / "slot0.bin").meta0, "x");
  write_file(partial_file_paths(root / "b" / "slot1.bin").meta1, "x");
  // A finished file under the final name does not count as something to resume; what matters are
  // the partial and its two slots.
  write_file(root / "b" / "plain.bin", "the destination itself is no partial file");
  fs::create_directory_symlink(outside.path(), root / "link");
  // Folders a and b are interleaved and a comes up again after b, so an answer that was grouped by
  // folder and not put back in the order of the input would show. The linked folder gets false
  // although it holds no partial file.
  const std::vector<std::pair<fs::path, bool>> cases = {
      {root / "a" / "fresh.bin", true},  {root / "a" / "partial.bin", false},
      {root / "a" / "slot0.bin", false}, {root / "b" / "slot1.bin", false},
      {root / "b" / "plain.bin", true},  {root / "a" / "fresh2.bin", true},
      {root / "new" / "x.bin", true},    {root / "link" / "y.bin", false},
  };
  std::vector<fs::path> destinations;
  for (const auto& c : cases) destinations.push_back(c.first);
  const std::vector<bool> answers = ReceivePartial::nothing_to_resume_blocking(root, destinations);
  ASSERT_EQ(answers.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(answers[i], cases[i].second) << cases[i].first;
  }
}

}  // namespace
