// Where a real `recv` process stores what a real `send` process sends over loopback, when the
// receive folder is not empty and clean: partial files left by interrupted transfers, a nearly
// full volume, a message folder that cannot be made, and what the sender hears when the receiver
// fails.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/engine_events.h"
#include "engine/storage/checkpoint.h"
#include "engine/storage/partial_paths.h"
#include "engine_processes.h"
#include "interrupted_receives.h"
#include "output_lines.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "util/encoding.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::random_bytes;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;
using transfer_test::can_mount_a_volume_of_its_own;
using transfer_test::leave_partial;
using transfer_test::receiver_on_small_volume;
using transfer_test::split_lines;
using transfer_test::start_receiver;
using transfer_test::start_sender;
using transfer_test::tail;

std::string error_line(const std::string& out) {
  for (const auto& line : split_lines(out)) {
    if (line.rfind("ERROR: ", 0) == 0) return line;
  }
  return "";
}

// The free bytes of the receiver's "RECEIVE_REJECTED_INSUFFICIENT_SPACE" line for a batch that
// needs `needed` bytes.
std::optional<uint64_t> rejected_for_space(const std::string& out, uint64_t needed) {
  const std::string prefix =
      "RECEIVE_REJECTED_INSUFFICIENT_SPACE\t" + std::to_string(needed) + "\t";
  for (const auto& line : split_lines(out)) {
    if (line.rfind(prefix, 0) == 0) return std::stoull(line.substr(prefix.size()));
  }
  return std::nullopt;
}

// The first confirmed position of the item the sender hears of: where the receiver started.
std::optional<uint64_t> first_progress(const std::string& out) {
  const std::string prefix = "item-progress-bytes: ";
  for (const auto& line : split_lines(out)) {
    if (line.rfind(prefix, 0) == 0) return std::stoull(line.substr(prefix.size()));
  }
  return std::nullopt;
}

// A send of another file under the name of an interrupted one: the new file arrives under the next
// free name, the interrupted file's partial file and checkpoint stay as they were, and the
// interrupted file, sent again, still resumes from its checkpoint. A plain file's digest is in the
// manifest; a folder's files are streamed with their digests after the data starts.
TEST(ReceiveStorage, PartialFileOfAnotherFileNeverBlocksANewFileOfTheSameName) {
  struct Case {
    std::string name;
    bool in_folder;
    bool same_size;
  };
  const std::vector<Case> cases = {
      {"plain file of another size", false, false},
      {"plain file of the same size", false, true},
      {"file in a folder of another size", true, false},
      {"file in a folder of the same size", true, true},
  };
  constexpr uint64_t kKept = uint64_t{1} << 20;
  const std::string interrupted = random_bytes(3 << 20, 21);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir, home;
    const fs::path here = dir.path();
    const fs::path out = here / "out";
    const fs::path name = c.in_folder ? fs::path("d") / "data.bin" : fs::path("data.bin");
    const fs::path moved = c.in_folder ? fs::path("d") / "data(1).bin" : fs::path("data(1).bin");
    const fs::path partial = engine::storage::partial_file_paths(out / name).partial;
    const fs::path slot = leave_partial(out / name, interrupted, kKept);
    const std::string slot_bytes = read_file(slot);
    const std::string other = random_bytes(c.same_size ? interrupted.size() : 200000, 22);

    auto receiver = start_receiver({"recv", "--out", out.string(), "--loop", "--no-relay"}, home);
    auto send = [&](const std::string& content, const std::string& from) {
      const fs::path src = here / from;
      write_file(src / name, content);
      const fs::path source = c.in_folder ? src / "d" : src / "data.bin";
      return start_sender(receiver, home, {source.string()})->wait(120s);
    };

    auto sent = send(other, "other");
    EXPECT_EQ(sent.exit_status, 0) << tail(sent.out);
    EXPECT_TRUE(read_file(out / moved) == other);
    EXPECT_FALSE(fs::exists(out / name));
    EXPECT_TRUE(read_file(partial) == interrupted.substr(0, kKept));
    EXPECT_EQ(read_file(slot), slot_bytes);

    auto resumed = send(interrupted, "interrupted");
    EXPECT_EQ(resumed.exit_status, 0) << tail(resumed.out);
    EXPECT_EQ(first_progress(resumed.out), std::optional<uint64_t>(kKept)) << tail(resumed.out);
    EXPECT_TRUE(read_file(out / name) == interrupted);
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_FALSE(fs::exists(slot));
    EXPECT_TRUE(read_file(out / moved) == other);
  }
}

// A receiver killed between committing a file and removing its checkpoints leaves them beside the
// file, with no partial file. The same file sent again clears them and is recognised, its data
// skipped: as a plain file by the digest in the manifest, in a folder by the digest that comes
// with its data. The delivered file stays as it is either way, and nothing of either receive
// stays beside it.
TEST(ReceiveStorage, CheckpointsThatAKilledReceiverLeftBesideItsFileAreCleared) {
  struct Case {
    std::string name;
    bool in_folder;
  };
  const std::vector<Case> cases = {{"plain file", false}, {"file in a folder", true}};
  const std::string content = random_bytes(3 << 20, 31);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir, home;
    const fs::path here = dir.path();
    const fs::path out = here / "out";
    const fs::path name = c.in_folder ? fs::path("d") / "data.bin" : fs::path("data.bin");
    write_file(out / name, content);
    // The last two checkpoints of the item, as its receive saved them before the commit.
    const auto paths = engine::storage::partial_file_paths(out / name);
    const auto sha = util::sha256(content);
    const auto before = engine::storage::encode_partial_checkpoint(content.size(), sha, 2 << 20);
    const auto end =
        engine::storage::encode_partial_checkpoint(content.size(), sha, content.size());
    write_file(paths.meta0, std::string(before.begin(), before.end()));
    write_file(paths.meta1, std::string(end.begin(), end.end()));

    auto receiver = start_receiver({"recv", "--out", out.string(), "--loop", "--no-relay"}, home);
    write_file(here / "src" / name, content);
    const fs::path source = c.in_folder ? here / "src" / "d" : here / "src" / "data.bin";
    auto sent = start_sender(receiver, home, {source.string()})->wait(120s);
    EXPECT_EQ(sent.exit_status, 0) << tail(sent.out);
    ASSERT_TRUE(transfer_test::pump_until(
        {receiver.child.get()},
        [&] { return receiver.child->out().find(" result: hash OK") != std::string::npos; }, 60s))
        << tail(receiver.child->out());

    std::vector<fs::path> left;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      if (!entry.is_directory()) left.push_back(entry.path().lexically_relative(out));
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, std::vector<fs::path>{name});
    EXPECT_TRUE(read_file(out / name) == content);
    EXPECT_NE(receiver.child->out().find("identical file already exists; skipping payload"),
              std::string::npos)
        << tail(receiver.child->out());
  }
}

// A resumed file needs room only for what is still missing: on a volume with less room than the
// whole file but enough for the rest, the resume is accepted. The bytes of another file's partial
// file are no room for this one.
TEST(ReceiveStorage, ResumeOnANearlyFullVolumeAsksOnlyForTheRest) {
  TempDir probe;
  if (!can_mount_a_volume_of_its_own(probe)) {
    GTEST_SKIP() << "no mount namespace with a tmpfs of its own here";
  }
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  const std::string file = random_bytes(6 * kMiB, 31);
  struct Case {
    std::string name;
    std::string partial_of;  // the content whose first 4 MiB wait in the partial file
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"the file's own partial", file, true},
      {"another file's partial", random_bytes(5 * kMiB, 32), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir, home;
    const fs::path here = dir.path();
    const fs::path volume = here / "volume";
    const fs::path stage = here / "stage";
    fs::create_directories(volume);
    leave_partial(stage / "data.bin", c.partial_of, 4 * kMiB);
    // 8 MiB with 4 MiB taken: the whole file does not fit, its last 2 MiB do.
    auto receiver = transfer_test::start_receiver_process(
        receiver_on_small_volume(volume, stage, "size=8m", home));
    write_file(here / "src" / "data.bin", file);
    auto sent = start_sender(receiver, home, {(here / "src" / "data.bin").string()})->wait(120s);
    ASSERT_TRUE(transfer_test::pump_until(
        {receiver.child.get()},
        [&] {
          const std::string& out = receiver.child->out();
          return out.find("result: hash OK") != std::string::npos ||
                 out.find("RECEIVE_REJECTED_") != std::string::npos;
        },
        60s))
        << tail(receiver.child->out());
    // The volume is seen through the receiver's own mount namespace.
    const fs::path seen =
        fs::path("/proc") / std::to_string(receiver.child->pid()) / "root" / volume.relative_path();
    if (c.accepted) {
      EXPECT_EQ(sent.exit_status, 0) << tail(sent.out);
      EXPECT_EQ(first_progress(sent.out), std::optional<uint64_t>(4 * kMiB)) << tail(sent.out);
      EXPECT_TRUE(read_file(seen / "data.bin") == file);
    } else {
      EXPECT_EQ(sent.exit_status, 1) << tail(sent.out);
      // Both sides say how much room is missing; the sender does not take it for a person's no.
      auto free_bytes = rejected_for_space(receiver.child->out(), 6291456);
      ASSERT_TRUE(free_bytes) << tail(receiver.child->out());
      const std::string shortfall =
          fmt::format("6.00 MiB needed, {:.2f} MiB free", double(*free_bytes) / kMiB);
      EXPECT_EQ(error_line(sent.out),
                "ERROR: receiver does not have enough free space for the transfer: " + shortfall);
      EXPECT_NE(
          receiver.child->out().find(
              "\nnot enough free space to receive the incoming transfer: " + shortfall + "\n"),
          std::string::npos)
          << tail(receiver.child->out());
      EXPECT_TRUE(read_file(seen / "data.bin.part") == c.partial_of.substr(0, 4 * kMiB));
    }
  }
}

// Text and images go to the user's data folder: XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share.
TEST(ReceiveStorage, TextGoesToTheUsersDataFolder) {
  struct Case {
    std::string name;
    std::optional<std::string> data_home;  // relative to the test folder when it starts with "/"
    std::string messages;                  // relative to the test folder
  };
  const std::vector<Case> cases = {
      {"XDG_DATA_HOME unset", std::nullopt, "home/.local/share/RarorUvud/Messages"},
      {"XDG_DATA_HOME set", "/data", "data/RarorUvud/Messages"},
      {"XDG_DATA_HOME empty", "", "home/.local/share/RarorUvud/Messages"},
      {"XDG_DATA_HOME relative", "data", "home/.local/share/RarorUvud/Messages"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir, sender_home;
    const fs::path here = dir.path();
    const fs::path home = here / "home";
    fs::create_directories(home);
    std::optional<std::string> data_home = c.data_home;
    if (data_home && data_home->rfind("/", 0) == 0) data_home = dir.path() + *data_home;
    auto spec =
        test_support::engine({"recv", "--out", (here / "out").string(), "--loop", "--no-relay"});
    spec.env["HOME"] = home.string();
    spec.env["XDG_DATA_HOME"] = data_home;
    // A relative XDG_DATA_HOME, if it were used, would land here.
    spec.cwd = dir.path();
    auto receiver = transfer_test::start_receiver_process(spec);
    write_file(here / "note.txt", "a note for " + c.name);
    auto sent = start_sender(receiver, sender_home, {"--text-file", here / "note.txt"})->wait(120s);
    EXPECT_EQ(sent.exit_status, 0) << tail(sent.out);
    size_t found = 0;
    const fs::path messages = here / c.messages;
    ASSERT_TRUE(fs::is_directory(messages));
    for (const auto& e : fs::recursive_directory_iterator(messages)) {
      found += e.is_regular_file() && read_file(e.path()) == "a note for " + c.name;
    }
    EXPECT_EQ(found, 1u);
    EXPECT_FALSE(fs::exists(home / "Library"));
    if (c.data_home && !c.data_home->empty() && c.data_home->rfind("/", 0) != 0) {
      EXPECT_FALSE(fs::exists(here / *c.data_home));
    }
  }
}

// Holds the exclusive lock on a partial file, as a second receiver writing into it would.
class PartialHolder {
 public:
  explicit PartialHolder(const fs::path& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~PartialHolder() { ::close(fd_); }
  PartialHolder(const PartialHolder&) = delete;
  PartialHolder& operator=(const PartialHolder&) = delete;

 private:
  int fd_;
};

// When the receiver fails, the sender's error says why, in the receiver's words, whether the
// failure comes before the approval or with the item data; a plain file still arrives where the
// message folder cannot be made.
TEST(ReceiveStorage, SenderLearnsWhyTheReceiverFailed) {
  TempDir dir, home;
  const fs::path here = dir.path();
  const fs::path out = here / "out";
  const fs::path no_home = here / "not-a-folder";
  write_file(no_home, "a file where the home folder should be");
  const std::string file = random_bytes(300000, 41);
  write_file(here / "src" / "data.bin", file);
  write_file(here / "src" / "kept.bin", file);
  write_file(here / "note.txt", "a note");
  leave_partial(out / "kept.bin", file, 100000);
  PartialHolder holder(engine::storage::partial_file_paths(out / "kept.bin").partial);

  auto receiver = start_receiver({"recv", "--out", out.string(), "--loop", "--no-relay"}, home,
                                 {{"HOME", no_home.string()}});
  struct Case {
    std::string name;
    std::vector<std::string> sources;
    std::string error;  // empty: the send succeeds
  };
  const std::vector<Case> cases = {
      {"a file needs no message folder", {(here / "src" / "data.bin").string()}, ""},
      {"text without a message folder",
       {"--text-file", (here / "note.txt").string()},
       "ERROR: receiver failed during transfer: create message storage base " + no_home.string() +
           "/.local/share: Not a directory"},
      {"a partial file another receive holds",
       {(here / "src" / "kept.bin").string()},
       "ERROR: receiver failed during transfer: open resumable partial " + out.string() +
           "/kept.bin.part: receive partial is already in use: Resource temporarily unavailable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto sent = start_sender(receiver, home, c.sources)->wait(120s);
    if (c.error.empty()) {
      EXPECT_EQ(sent.exit_status, 0) << tail(sent.out);
      continue;
    }
    EXPECT_EQ(sent.exit_status, 1) << tail(sent.out);
    EXPECT_EQ(error_line(sent.out), c.error) << tail(sent.out);
  }
  EXPECT_TRUE(read_file(out / "data.bin") == file);
}

// A volume that fills up while the data arrives (here: no file entry is left for the checkpoint
// once the partial file took the last one) fails the transfer, and the sender hears why.
TEST(ReceiveStorage, VolumeThatFillsDuringTheTransferIsNamedToTheSender) {
  TempDir probe;
  if (!can_mount_a_volume_of_its_own(probe)) {
    GTEST_SKIP() << "no mount namespace with a tmpfs of its own here";
  }
  TempDir dir, home;
  const fs::path here = dir.path();
  const fs::path volume = here / "volume";
  fs::create_directories(volume);
  fs::create_directories(here / "stage");
  auto receiver = transfer_test::start_receiver_process(
      receiver_on_small_volume(volume, here / "stage", "size=8m,nr_inodes=2", home));
  write_file(here / "src" / "data.bin", random_bytes(300000, 51));
  auto sent = start_sender(receiver, home, {(here / "src" / "data.bin").string()})->wait(120s);
  EXPECT_EQ(sent.exit_status, 1) << tail(sent.out);
  EXPECT_EQ(error_line(sent.out), "ERROR: receiver failed during transfer: checkpoint " +
                                      (volume / "data.bin.part").string() +
                                      ": No space left on device")
      << tail(sent.out);
}

// Files that change after the sender took their digests arrive with a digest that does not
// match: the sender's error names them as the receiver's does, instead of only the verdict word.
TEST(ReceiveStorage, SenderHearsWhichFilesFailedTheirHash) {
  struct Case {
    std::string name;
    std::vector<std::string> changed;
    std::string named;
  };
  const std::vector<Case> cases = {
      {"one of two files", {"b.bin"}, "b.bin"},
      {"both files", {"a.bin", "b.bin"}, "a.bin and 1 more"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir, home;
    const fs::path here = dir.path();
    const fs::path out = here / "out";
    for (const std::string name : {"a.bin", "b.bin"}) {
      write_file(here / "src" / name, random_bytes(200000, 61));
    }
    auto receiver =
        start_receiver({"recv", "--out", out.string(), "--manual-accept", "--no-relay"}, home);
    auto sender = start_sender(
        receiver, home, {(here / "src" / "a.bin").string(), (here / "src" / "b.bin").string()});
    ASSERT_TRUE(transfer_test::pump_until(
        {receiver.child.get(), sender.get()},
        [&] { return receiver.child->out().find("INCOMING_REQUEST\t") != std::string::npos; }, 60s))
        << tail(receiver.child->out());
    // Same size, other bytes: only the digest can tell.
    for (const auto& name : c.changed) write_file(here / "src" / name, random_bytes(200000, 62));
    receiver.child->write_stdin("ACCEPT\n");
    auto sent = sender->wait(120s);
    EXPECT_EQ(sent.exit_status, 1) << tail(sent.out);
    EXPECT_EQ(error_line(sent.out),
              "ERROR: receiver reported failure (verdict \"FAIL\"): received file hash did not "
              "match: " +
                  c.named)
        << tail(sent.out);
    auto received = receiver.child->wait(60s);
    EXPECT_EQ(error_line(received.out), "ERROR: hash mismatch: " + c.named) << tail(received.out);
  }
}

}  // namespace

namespace {

// The saved-item facts of a receiver's event lines, folded runs given back one by one.
std::vector<engine::events::ItemSaved> saved_facts(const std::string& out) {
  namespace events = engine::events;
  std::vector<events::ItemSaved> saved;
  for (const auto& line : split_lines(out)) {
    auto read = events::read_event_line(line);
    if (!read || !*read) continue;
    std::vector<events::ItemFacts::Fact> facts;
    if (const auto* one = std::get_if<events::ItemSaved>(&**read)) saved.push_back(*one);
    if (const auto* group = std::get_if<events::ItemFacts>(&**read)) facts = unfolded(group->facts);
    for (const auto& fact : facts) {
      if (const auto* one = std::get_if<events::ItemSaved>(&fact)) saved.push_back(*one);
    }
  }
  return saved;
}

}  // namespace

// An item stored under another name than its own is said, in a line for the user and in the fact
// the desktop reads, with why: a name too long for the receive folder (legal where it came
// from), a user's own file named like another item's partial file, a name already taken.
TEST(ReceiveStorage, AnItemStoredUnderAnotherNameIsSaidWithWhy) {
  namespace events = engine::events;
  TempDir dir, home;
  const fs::path here = dir.path();
  const fs::path out = here / "out";
  // 255 bytes of UTF-8, as long as ext4 takes.
  std::string long_name;
  while (long_name.size() + 2 <= 251) long_name += "\xc3\xa9";
  long_name += ".txt";
  ASSERT_EQ(long_name.size(), 254u);
  write_file(here / "src" / "a.bin", "one");
  write_file(here / "src" / "a.bin.part", "a user's own file of that name");
  write_file(here / "src" / long_name, "long");
  write_file(here / "src" / "plain.txt", "plain");
  write_file(out / "taken.txt", "already here");
  write_file(here / "taken.txt", "sent");
  auto receiver = start_receiver({"recv", "--out", out.string(), "--loop", "--no-relay"}, home,
                                 {{std::string(events::kEventLinesVariable), "1"}});
  auto sent = start_sender(receiver, home, {(here / "src").string(), (here / "taken.txt").string()})
                  ->wait(120s);
  ASSERT_EQ(sent.exit_status, 0) << tail(sent.out);
  // Every item's lines come before the closing line.
  ASSERT_TRUE(receiver.child->wait_for_output("\ndone: ", 30s)) << tail(receiver.child->out());
  const std::string& said = receiver.child->out();

  std::string shortened;
  for (const auto& entry : fs::directory_iterator(out / "src")) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with("~.txt")) shortened = name;
  }
  ASSERT_FALSE(shortened.empty());
  EXPECT_LT(shortened.size(), long_name.size());
  struct Case {
    std::string path;
    std::string stored;
    uint64_t renamed;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"src/a.bin", "a.bin", 0, ""},
      {"src/plain.txt", "plain.txt", 0, ""},
      {"src/a.bin.part", "a.bin(1).part", events::ItemSaved::Numbered, "its name is taken"},
      {"src/" + long_name, shortened, events::ItemSaved::Shortened,
       "its name is too long for the receive folder"},
      {"taken.txt", "taken(1).txt", events::ItemSaved::Numbered, "its name is taken"},
  };
  const auto saved = saved_facts(said);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto fact =
        std::find_if(saved.begin(), saved.end(), [&](const auto& s) { return s.path == c.path; });
    ASSERT_NE(fact, saved.end()) << tail(said);
    EXPECT_EQ(fs::path(fact->destination).filename().string(), c.stored);
    EXPECT_EQ(fact->renamed.bits, c.renamed);
    const std::string note =
        "note: " + util::quoted(c.path) + " is stored as " + util::quoted(c.stored) + ": ";
    if (c.renamed == 0) {
      EXPECT_EQ(said.find(note), std::string::npos);
    } else {
      EXPECT_NE(said.find(note + c.why + "\n"), std::string::npos) << tail(said);
    }
  }
}
