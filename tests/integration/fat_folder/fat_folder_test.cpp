// A receive folder on a FAT32 volume, as on a USB stick or memory card: a real FAT32 image made
// with mkfs.vfat and mounted with fusefat, a file system without files that have no name, hard
// links or a rename that refuses to replace, which also refuses ":" and other characters in
// names. Real `recv` and `send` processes on loopback store into it. The resume after a killed
// receiver runs on exFAT, the other file system of such media (see there why).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "integration/transfer/engine_processes.h"
#include "integration/transfer/output_lines.h"
#include "support/files_and_tickets.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Child;
using test_support::files_below;
using test_support::random_bytes;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;
using transfer_test::split_lines;
using transfer_test::start_receiver;
using transfer_test::start_sender;
using transfer_test::tail;

constexpr long kFuseSuperMagic = 0x65735546;

bool program_exists(const char* path) {
  return ::access(path, X_OK) == 0;
}

// Why FUSE cannot be used here, or none when it can.
std::optional<std::string> fuse_unavailable() {
  int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fd < 0) return std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
  ::close(fd);
  return std::nullopt;
}

// The two FAT file systems of removable media: FAT32, as on most USB sticks and small cards, and
// exFAT, as on cards over 32 GB.
enum class FatKind { Fat32, ExFat };

// An image of its own, mounted through FUSE for the life of the object: FAT32 with fusefat, exFAT
// with exfat-fuse. The driver runs in the foreground as this object's child, so it ends with the
// object. exfat-fuse, run by root, mounts only a block device: its image is attached to a loop
// device of its own.
class FatVolume {
 public:
  explicit FatVolume(FatKind kind = FatKind::Fat32) {
    image_ = dir_ / "volume.img";
    mount_ = dir_ / "mnt";
    fs::create_directories(mount_);
    {
      test_support::ProcessSpec truncate;
      truncate.program = "/usr/bin/truncate";
      truncate.args = {"-s", "300M", image_.string()};
      EXPECT_EQ(test_support::run_process(truncate).exit_status, 0);
    }
    test_support::ProcessSpec mkfs;
    if (kind == FatKind::Fat32) {
      // 4 KiB clusters: fusefat reports no space at all for smaller ones.
      mkfs.program = "/usr/sbin/mkfs.vfat";
      mkfs.args = {"-F", "32", "-s", "8", image_.string()};
    } else {
      mkfs.program = "/usr/sbin/mkfs.exfat";
      mkfs.args = {image_.string()};
    }
    auto made = test_support::run_process(mkfs);
    EXPECT_EQ(made.exit_status, 0) << made.out << made.err;
    std::string device = image_.string();
    if (kind == FatKind::ExFat) {
      test_support::ProcessSpec attach;
      attach.program = "/usr/sbin/losetup";
      attach.args = {"--find", "--show", image_.string()};
      auto attached = test_support::run_process(attach);
      EXPECT_EQ(attached.exit_status, 0) << attached.out << attached.err;
      loop_device_ = attached.out.substr(0, attached.out.find('\n'));
      device = loop_device_;
    }
    // The driver tells of its work on its standard output: into a file, so that it never waits
    // for a reader (and with it every call on the volume). exfat-fuse stays in the foreground
    // only when it also tells every call.
    test_support::ProcessSpec mount;
    mount.program = "/bin/sh";
    const char* driver = kind == FatKind::Fat32
                             ? "exec /usr/bin/fusefat -f -o rw+ \"$0\" \"$1\""
                             : "exec /usr/sbin/mount.exfat-fuse -d \"$0\" \"$1\"";
    mount.args = {"-c", std::string(driver) + " >\"$2\" 2>&1", device, mount_.string(),
                  dir_ / "driver.log"};
    fuse_ = std::make_unique<Child>(mount);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!mounted() && std::chrono::steady_clock::now() < deadline) fuse_->pump(20ms);
    EXPECT_TRUE(mounted()) << read_file(dir_ / "driver.log");
    folder_ = mount_ / "inbox";
    fs::create_directories(folder_);
  }
  ~FatVolume() {
    // The driver's own account, and the room left, say whether a refused call was the volume's.
    if (::testing::Test::HasFailure()) {
      struct statvfs room {};
      if (::statvfs(mount_.c_str(), &room) == 0) {
        std::cerr << "FAT volume: " << uint64_t(room.f_bavail) * room.f_frsize << " bytes free of "
                  << uint64_t(room.f_blocks) * room.f_frsize << "\n";
      }
      const std::string log = read_file(dir_ / "driver.log");
      std::cerr << "FUSE driver log (last 4 KiB):\n"
                << log.substr(log.size() > 4096 ? log.size() - 4096 : 0) << "\n";
    }
    test_support::ProcessSpec unmount;
    unmount.program = "/usr/bin/fusermount";
    unmount.args = {"-u", mount_.string()};
    test_support::run_process(unmount);
    fuse_->wait(10s);
    if (!loop_device_.empty()) {
      test_support::ProcessSpec detach;
      detach.program = "/usr/sbin/losetup";
      detach.args = {"--detach", loop_device_};
      test_support::run_process(detach);
    }
  }
  FatVolume(const FatVolume&) = delete;
  FatVolume& operator=(const FatVolume&) = delete;

  const fs::path& folder() const { return folder_; }

 private:
  bool mounted() const {
    struct statfs st {};
    return ::statfs(mount_.c_str(), &st) == 0 && st.f_type == kFuseSuperMagic;
  }

  TempDir dir_;
  fs::path image_;
  fs::path mount_;
  fs::path folder_;
  std::string loop_device_;
  std::unique_ptr<Child> fuse_;
};

// Skips where FUSE is truly unavailable; the tools themselves come with scripts/setup.
#define REQUIRE_FUSEFAT()                                                                    \
  do {                                                                                       \
    if (auto why = fuse_unavailable()) GTEST_SKIP() << "no FUSE on this machine: " << *why;  \
    ASSERT_TRUE(program_exists("/usr/bin/fusefat") && program_exists("/usr/sbin/mkfs.vfat")) \
        << "fusefat and dosfstools are missing: run scripts/setup";                          \
  } while (0)

#define REQUIRE_EXFAT_FUSE()                                                                \
  do {                                                                                      \
    if (auto why = fuse_unavailable()) GTEST_SKIP() << "no FUSE on this machine: " << *why; \
    if (::access("/dev/loop-control", R_OK | W_OK) != 0) {                                  \
      GTEST_SKIP() << "no loop devices on this machine: " << std::strerror(errno);          \
    }                                                                                       \
    ASSERT_TRUE(program_exists("/usr/sbin/mount.exfat-fuse") &&                             \
                program_exists("/usr/sbin/mkfs.exfat"))                                     \
        << "exfat-fuse and exfatprogs are missing: run scripts/setup";                      \
  } while (0)

std::vector<std::string> receiver_args(const fs::path& folder) {
  return {"recv", "--out", folder.string(), "--loop", "--no-relay"};
}

// Every entry below `folder`, files and folders, relative to it.
std::set<std::string> entries_below(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    out.insert(entry.path().lexically_relative(folder).string());
  }
  return out;
}

std::string send_and_wait(const transfer_test::Receiver& receiver, const TempDir& home,
                          std::vector<std::string> sources, std::chrono::seconds limit) {
  auto sender = start_sender(receiver, home, std::move(sources));
  std::vector<Child*> both = {sender.get(), receiver.child.get()};
  bool ended = transfer_test::pump_until(
      both, [&] { return sender->exited(); }, limit);
  auto result = sender->wait(1s);
  EXPECT_TRUE(ended) << tail(result.out);
  EXPECT_EQ(result.exit_status, 0) << tail(result.out) << "\n" << tail(receiver.child->out());
  return result.out;
}

TEST(FatFolder, FileAndANameFatRefusesArriveAndTheUserIsTold) {
  REQUIRE_FUSEFAT();
  FatVolume volume;
  TempDir home, source;
  const std::string one = random_bytes(1 << 20, 1);
  const std::string colon = random_bytes(1000, 2);
  write_file(fs::path(source.path()) / "one.bin", one);
  write_file(fs::path(source.path()) / "a:b", colon);
  auto receiver = start_receiver(receiver_args(volume.folder()), home);
  // What the folder's file system lacks is told once, at the start.
  const std::string& start = receiver.child->out();
  EXPECT_NE(start.find("note: receive folder " + volume.folder().string() +
                       " is on a file system without files without a name, hard links or a "
                       "rename that never replaces"),
            std::string::npos)
      << tail(start);
  EXPECT_NE(start.find("refuses these characters in names: \\ : * ? \" < > |"), std::string::npos);

  send_and_wait(receiver, home, {source / "one.bin", source / "a:b"}, 60s);
  receiver.child->pump(100ms);
  const std::string& out = receiver.child->out();
  EXPECT_NE(out.find("WARNING: the receive folder's file system does not allow the name \"a:b\"; "
                     "receiving it as \"a_b\""),
            std::string::npos)
      << tail(out);
  EXPECT_EQ(read_file(volume.folder() / "one.bin"), one);
  EXPECT_EQ(read_file(volume.folder() / "a_b"), colon);
  // Nothing beside them: no partial file, checkpoint, reservation or probe of the file system.
  EXPECT_EQ(entries_below(volume.folder()), (std::set<std::string>{"a_b", "one.bin"}));
  EXPECT_EQ(out.find("note: receive folder", out.find("(Ctrl-C to quit)")), std::string::npos)
      << "told more than once";
}

// A folder of names that FAT or exFAT refuse arrives whole: each name that the volume refuses is
// stored in a form it takes, with a warning naming both, and nothing else is left on the volume.
// fusefat takes only ASCII names, so there a name beyond ASCII is stored in Latin letters. A
// 254-byte name, legal where it came from, is shortened on exFAT, which is told as well.
TEST(FatFolder, AFolderOfAwkwardNamesArrivesWholeOnBothFileSystems) {
  struct Case {
    FatKind kind;
    // Name as sent to name as stored, for the names that change.
    std::map<std::string, std::string> mapped;
  };
  std::string long_name;
  while (long_name.size() < 250) long_name += "\xc3\xa9";
  long_name += ".txt";
  std::string shortened;
  while (shortened.size() < 234) shortened += "\xc3\xa9";
  shortened += "~.txt";
  const std::map<std::string, std::string> both = {
      {"a:b.txt", "a_b.txt"},
      {"q?.txt", "q_.txt"},
      {"AUX", "AUX_"},
      {"trail.", "trail_"},
      {"x<y>.txt", "x_y_.txt"},
      {"pipe|.txt", "pipe_.txt"},
      {"star*.txt", "star_.txt"},
      {"back\\slash.txt", "back_slash.txt"},
  };
  auto with = [&](std::map<std::string, std::string> more) {
    more.insert(both.begin(), both.end());
    return more;
  };
  const std::vector<Case> cases = {
      {FatKind::Fat32, with({{"caf\xc3\xa9.txt", "cafe.txt"},
                             {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", "ri ben yu.txt"},
                             {long_name, std::string(125, 'e') + ".txt"}})},
      {FatKind::ExFat, with({{long_name, shortened}})},
  };
  const std::vector<std::string> names = {
      "a:b.txt",         "q?.txt",          "AUX",
      "trail.",          "caf\xc3\xa9.txt", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt",
      "x<y>.txt",        "pipe|.txt",       "star*.txt",
      "back\\slash.txt", "plain.txt",       long_name};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind == FatKind::Fat32 ? "FAT32 (fusefat)" : "exFAT (exfat-fuse)");
    if (c.kind == FatKind::Fat32) {
      REQUIRE_FUSEFAT();
    } else {
      REQUIRE_EXFAT_FUSE();
    }
    FatVolume volume(c.kind);
    TempDir home, source;
    std::set<std::string> expected;
    for (size_t i = 0; i < names.size(); ++i) {
      write_file(fs::path(source.path()) / "names" / names[i], random_bytes(100 + i, unsigned(i)));
      auto mapped = c.mapped.find(names[i]);
      expected.insert("names/" + (mapped == c.mapped.end() ? names[i] : mapped->second));
    }
    expected.insert("names");
    auto receiver = start_receiver(receiver_args(volume.folder()), home);
    send_and_wait(receiver, home, {source / "names"}, 60s);
    receiver.child->pump(100ms);
    const std::string& out = receiver.child->out();
    EXPECT_EQ(entries_below(volume.folder()), expected) << tail(out);
    for (size_t i = 0; i < names.size(); ++i) {
      auto mapped = c.mapped.find(names[i]);
      const std::string stored = mapped == c.mapped.end() ? names[i] : mapped->second;
      EXPECT_EQ(read_file(volume.folder() / "names" / stored), random_bytes(100 + i, unsigned(i)))
          << names[i];
      if (mapped == c.mapped.end()) continue;
      if (stored == shortened) {
        EXPECT_NE(out.find("note: \"names/" + names[i] + "\" is stored as \"" + stored +
                           "\": its name is too long for the receive folder"),
                  std::string::npos)
            << tail(out);
        continue;
      }
      std::string shown = names[i];
      if (shown == "back\\slash.txt") shown = "back\\\\slash.txt";
      EXPECT_NE(out.find("WARNING: the receive folder's file system does not allow the name \"" +
                         shown + "\"; receiving it as \"" + stored + "\""),
                std::string::npos)
          << names[i] << "\n"
          << tail(out);
    }
  }
}

TEST(FatFolder, FolderOfTwoThousandFilesArrivesWhole) {
  REQUIRE_FUSEFAT();
  FatVolume volume;
  TempDir home, source;
  // FAT keeps no index of names: every entry costs a walk of its folder, so the files are spread
  // over folders as a photo card spreads them.
  std::set<std::string> expected;
  for (int d = 0; d < 40; ++d) {
    for (int f = 0; f < 50; ++f) {
      const std::string name = fmt::format("album/d{:02}/p{:02}.jpg", d, f);
      write_file(fs::path(source.path()) / name, random_bytes(64 + d * 50 + f, d * 50 + f));
      expected.insert(name);
    }
  }
  auto receiver = start_receiver(receiver_args(volume.folder()), home);
  send_and_wait(receiver, home, {source / "album"}, 240s);
  EXPECT_EQ(files_below(volume.folder()), expected);
  for (const auto& name : expected) {
    ASSERT_EQ(read_file(volume.folder() / name), read_file(fs::path(source.path()) / name)) << name;
  }
}

// On exFAT: fusefat cannot take up a file at an end on a cluster boundary. After a truncation or a
// read up to there, its next write at that end fails with EPERM (and lands outside the image), so
// a resume whose checkpoint falls on a 4 KiB boundary would fail there, one run in a hundred.
TEST(FatFolder, LargeFileResumesAfterTheReceiverWasKilled) {
  REQUIRE_EXFAT_FUSE();
  FatVolume volume(FatKind::ExFat);
  TempDir home, source;
  const uint64_t size = 100ull << 20;
  const std::string big = random_bytes(size, 7);
  write_file(fs::path(source.path()) / "big.bin", big);
  {
    auto receiver = start_receiver(receiver_args(volume.folder()), home);
    auto sender = start_sender(receiver, home, {source / "big.bin"});
    // Killed once a good part is on the volume: what its checkpoints vouch for stays. By the
    // sender's lines, which come while the file is sent (the receiver prints its own once a
    // second, and the rest of the file can arrive within that second), with the receiver held
    // until the sender is gone.
    ASSERT_TRUE(transfer_test::kill_sender_at(*receiver.child, *sender, 24ull << 20))
        << tail(sender->out());
    ::kill(receiver.child->pid(), SIGKILL);
  }
  const auto left = entries_below(volume.folder());
  EXPECT_EQ(left.count("big.bin.part"), 1u) << ::testing::PrintToString(left);
  EXPECT_EQ(left.count("big.bin"), 0u);

  auto receiver = start_receiver(receiver_args(volume.folder()), home);
  const std::string out = send_and_wait(receiver, home, {source / "big.bin"}, 120s);
  // The resend starts where the checkpoints said, not at 0.
  std::optional<uint64_t> first;
  for (const auto& line : split_lines(out)) {
    if (line.rfind("item-progress-bytes: ", 0) == 0) {
      first = std::stoull(line.substr(std::strlen("item-progress-bytes: ")));
      break;
    }
  }
  ASSERT_TRUE(first.has_value()) << tail(out);
  EXPECT_GE(*first, 1ull << 20) << tail(out);
  // Not EXPECT_EQ: a difference would print both 100 MiB texts.
  EXPECT_TRUE(read_file(volume.folder() / "big.bin") == big)
      << "big.bin differs from what was sent";
  EXPECT_EQ(entries_below(volume.folder()), (std::set<std::string>{"big.bin"}));
}

}  // namespace
