// The sender's remembered digests of large files, between two real engine processes on loopback:
// an unchanged file sent again takes its digest from the store, and a file whose bytes changed
// without its stamp moving (a write through a shared mapping on tmpfs) is never reported as sent
// under its old digest, nor is one whose bytes the stream did not read (resumed or skipped) and
// which changed there. What the store holds is read from its file; which digest the sender used,
// and how it was confirmed, from its trace target "engine::send::digests".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "engine_processes.h"
#include "interrupted_receives.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "util/encoding.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::files_below;
using test_support::random_bytes;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;
using transfer_test::leave_partial;
using transfer_test::pump_until;
using transfer_test::Receiver;
using transfer_test::start_receiver;
using transfer_test::tail;

// Above the size from which digests are remembered.
constexpr size_t kLargeFile = 3 * 1024 * 1024 + 17;
constexpr const char* kUsedRemembered = "using the remembered digest of an unchanged file";
constexpr const char* kConfirmed = "remembered digest confirmed";
// An item whose bytes the stream does not read whole is hashed again on its own.
constexpr const char* kHashedOnItsOwn =
    "its bytes are not all read for the stream; hashing it again";

struct SendResult {
  int exit_status = -1;
  std::string out;
  std::string err;
};

// A sender with its own cache home and the digest trace on; HOME is the receiver's, as in the
// other transfer tests.
SendResult send_file(const Receiver& receiver, const TempDir& home, const fs::path& cache,
                     const fs::path& file) {
  auto spec = test_support::engine({"send", receiver.ticket, file.string(), "--no-relay"});
  spec.env["HOME"] = home.path();
  spec.env["XDG_CACHE_HOME"] = cache.string();
  spec.env["KAVRI_TRACE"] = "warn,engine::send::digests=debug";
  test_support::Child child(spec);
  auto done = child.wait(120s);
  return {done.exit_status, done.out, done.err};
}

fs::path store_of(const fs::path& cache) {
  return cache / "RarorUvud" / "remembered-digests";
}

struct Stamp {
  dev_t device;
  ino_t inode;
  off_t size;
  timespec change;
  timespec modify;
  bool operator==(const Stamp& o) const {
    return device == o.device && inode == o.inode && size == o.size &&
           change.tv_sec == o.change.tv_sec && change.tv_nsec == o.change.tv_nsec &&
           modify.tv_sec == o.modify.tv_sec && modify.tv_nsec == o.modify.tv_nsec;
  }
};

Stamp stamp_of(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0);
  return {st.st_dev, st.st_ino, st.st_size, st.st_ctim, st.st_mtim};
}

// The store's line for a file with this stamp and digest, as the engine writes it.
std::string store_line(const Stamp& s, const std::string& digest_hex) {
  return fmt::format("{} {} {} {}.{:09} {}.{:09} {}\n", uint64_t(s.device), uint64_t(s.inode),
                     uint64_t(s.size), s.change.tv_sec, s.change.tv_nsec, s.modify.tv_sec,
                     s.modify.tv_nsec, digest_hex);
}

std::string digest_hex(const std::string& bytes) {
  return util::hex(util::sha256(bytes));
}

// A file changed within the last second may still change without its stamp moving (the file
// system's clock is coarse), so the sender only remembers files that changed before that.
void wait_until_settled(const fs::path& file) {
  const Stamp s = stamp_of(file);
  for (;;) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec > std::max(s.change.tv_sec, s.modify.tv_sec) + 2) return;
    std::this_thread::sleep_for(100ms);
  }
}

bool contains(const std::string& text, const std::string& needle) {
  return text.find(needle) != std::string::npos;
}

void wait_for_result(Receiver& receiver, int transfer, const std::string& result) {
  const std::string line = fmt::format("transfer #{} result: {}", transfer, result);
  ASSERT_TRUE(pump_until(
      {receiver.child.get()}, [&] { return contains(receiver.child->out(), line); }, 60s))
      << tail(receiver.child->out());
}

TEST(RememberedDigest, SecondSendOfAnUnchangedFileTakesItsRememberedDigest) {
  TempDir dir, home;
  const fs::path file = dir / "src/archive.bin", cache = dir / "cache";
  const std::string bytes = random_bytes(kLargeFile, 41);
  write_file(file, bytes);
  wait_until_settled(file);
  fs::create_directories(dir / "out1");
  fs::create_directories(dir / "out2");

  auto first_receiver = start_receiver({"recv", "--out", dir / "out1", "--no-relay"}, home);
  SendResult first = send_file(first_receiver, home, cache, file);
  ASSERT_EQ(first.exit_status, 0) << tail(first.out) << tail(first.err);
  EXPECT_FALSE(contains(first.err, kUsedRemembered)) << first.err;
  const std::string expected_store =
      "kavri remembered digests 1\n" + store_line(stamp_of(file), digest_hex(bytes));
  EXPECT_EQ(read_file(store_of(cache)), expected_store);
  EXPECT_EQ(first_receiver.child->wait(60s).exit_status, 0);

  // A fresh receive folder: the bytes are really sent and verified against the remembered digest.
  auto second_receiver = start_receiver({"recv", "--out", dir / "out2", "--no-relay"}, home);
  SendResult second = send_file(second_receiver, home, cache, file);
  ASSERT_EQ(second.exit_status, 0) << tail(second.out) << tail(second.err);
  EXPECT_TRUE(contains(second.err, kUsedRemembered)) << second.err;
  EXPECT_TRUE(contains(second.err, kConfirmed)) << second.err;
  // Confirmed by the bytes read for the stream: the file is not read a second time.
  EXPECT_FALSE(contains(second.err, kHashedOnItsOwn)) << second.err;
  auto ended = second_receiver.child->wait(60s);
  EXPECT_EQ(ended.exit_status, 0);
  EXPECT_TRUE(contains(ended.out, "transfer #1 result: hash OK")) << tail(ended.out);
  EXPECT_EQ(read_file(dir / "out2/archive.bin"), bytes);
  // The sender's lines name the same digest either way, and the store still holds the entry.
  const std::string digest_line = "sha256 " + digest_hex(bytes);
  EXPECT_TRUE(contains(first.out, digest_line));
  EXPECT_TRUE(contains(second.out, digest_line));
  EXPECT_EQ(read_file(store_of(cache)), expected_store);
}

// A folder on tmpfs for the test's files, removed with the object.
class TmpfsDir {
 public:
  TmpfsDir() {
    char tmpl[] = "/dev/shm/kavri-test-XXXXXX";
    if (::mkdtemp(tmpl)) path_ = tmpl;
  }
  ~TmpfsDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  bool on_tmpfs() const {
    struct statfs st {};
    return !path_.empty() && ::statfs(path_.c_str(), &st) == 0 && st.f_type == TMPFS_MAGIC;
  }
  fs::path operator/(const std::string& name) const { return fs::path(path_) / name; }

 private:
  std::string path_;
};

// A shared writable mapping of a whole file, its first page written once so that later writes to
// that page take no fault: on tmpfs, where nothing is ever written back, they change the file
// without changing its times.
class SharedMapping {
 public:
  explicit SharedMapping(const fs::path& file, size_t size) : size_(size) {
    int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (at != MAP_FAILED) bytes_ = static_cast<char*>(at);
  }
  ~SharedMapping() {
    if (bytes_) ::munmap(bytes_, size_);
  }
  bool mapped() const { return bytes_ != nullptr; }
  void write(const std::string& text) { std::copy(text.begin(), text.end(), bytes_); }

 private:
  char* bytes_ = nullptr;
  size_t size_;
};

TEST(RememberedDigest, FileChangedThroughASharedMappingIsNeverSentUnderItsOldDigest) {
  TmpfsDir shm;
  if (!shm.on_tmpfs()) GTEST_SKIP() << "no tmpfs at /dev/shm";
  TempDir dir, home;
  const fs::path file = shm / "ledger.bin", cache = dir / "cache";
  std::string bytes = random_bytes(kLargeFile, 43);
  write_file(file, bytes);
  SharedMapping mapping(file, bytes.size());
  ASSERT_TRUE(mapping.mapped());
  auto change = [&](const std::string& head) {
    const Stamp before = stamp_of(file);
    mapping.write(head);
    bytes.replace(0, head.size(), head);
    ASSERT_EQ(read_file(file), bytes);
    ASSERT_EQ(stamp_of(file), before) << "the write through the mapping moved the file's stamp";
  };
  mapping.write("first fault");
  bytes.replace(0, 11, "first fault");
  wait_until_settled(file);
  const fs::path out1 = dir / "out1", out2 = dir / "out2";
  fs::create_directories(out1);
  fs::create_directories(out2);
  auto receiver = start_receiver({"recv", "--out", out1, "--loop", "--no-relay"}, home);

  SendResult first = send_file(receiver, home, cache, file);
  ASSERT_EQ(first.exit_status, 0) << tail(first.out) << tail(first.err);
  wait_for_result(receiver, 1, "hash OK");
  ASSERT_EQ(read_file(out1 / "ledger.bin"), bytes);
  ASSERT_TRUE(contains(read_file(store_of(cache)), digest_hex(bytes)));

  // The receiver holds the old content under the same name, so it skips the item's data on the
  // old digest: only the sender's own second hash can tell.
  const std::string old_digest = digest_hex(bytes);
  change("second text");
  SendResult skipped = send_file(receiver, home, cache, file);
  EXPECT_NE(skipped.exit_status, 0) << tail(skipped.out);
  EXPECT_TRUE(contains(skipped.err, kUsedRemembered)) << skipped.err;
  EXPECT_TRUE(contains(skipped.out, "ERROR: source file changed while sending: " + file.string()))
      << tail(skipped.out);
  EXPECT_FALSE(contains(skipped.out, "receiver verdict: OK")) << tail(skipped.out);
  EXPECT_FALSE(contains(read_file(store_of(cache)), old_digest));
  wait_for_result(receiver, 2, "hash OK");
  EXPECT_EQ(files_below(out1), std::set<std::string>{"ledger.bin"});

  // The stale digest is forgotten: the next send hashes the file and delivers what it holds.
  SendResult third = send_file(receiver, home, cache, file);
  ASSERT_EQ(third.exit_status, 0) << tail(third.out) << tail(third.err);
  EXPECT_FALSE(contains(third.err, kUsedRemembered)) << third.err;
  wait_for_result(receiver, 3, "hash OK");
  EXPECT_EQ(read_file(out1 / "ledger(1).bin"), bytes);
  EXPECT_TRUE(contains(read_file(store_of(cache)), digest_hex(bytes)));

  // Into a fresh folder the changed bytes travel under the old digest: the transfer fails and no
  // file is left under a final name.
  change("third texts");
  auto fresh = start_receiver({"recv", "--out", out2, "--loop", "--no-relay"}, home);
  SendResult sent = send_file(fresh, home, cache, file);
  EXPECT_NE(sent.exit_status, 0) << tail(sent.out);
  EXPECT_TRUE(contains(sent.err, kUsedRemembered)) << sent.err;
  EXPECT_FALSE(contains(sent.out, "receiver verdict: OK")) << tail(sent.out);
  wait_for_result(fresh, 1, "hash FAIL");
  EXPECT_FALSE(fs::exists(out2 / "ledger.bin"));
  for (const auto& name : files_below(out2)) {
    EXPECT_TRUE(name.starts_with(".")) << "a file under a final name: " << name;
  }

  SendResult again = send_file(fresh, home, cache, file);
  ASSERT_EQ(again.exit_status, 0) << tail(again.out) << tail(again.err);
  EXPECT_FALSE(contains(again.err, kUsedRemembered)) << again.err;
  wait_for_result(fresh, 2, "hash OK");
  EXPECT_EQ(read_file(out2 / "ledger.bin"), bytes);
}

// A file sent again whose bytes the stream does not read whole: resumed (the receiver holds its
// first MiB from an interrupted receive) or skipped (the receiver holds it whole). The bytes the
// stream leaves out are hashed on their own: a change there, made through a shared mapping so that
// the file's stamp stays, is seen by nobody else (the receiver's hash of its old start and the
// unchanged rest matches the old digest), and fails the send; an unchanged file is confirmed.
TEST(RememberedDigest, AFileTheStreamDoesNotReadWholeIsHashedOnItsOwn) {
  TmpfsDir shm;
  if (!shm.on_tmpfs()) GTEST_SKIP() << "no tmpfs at /dev/shm";
  struct Case {
    const char* name;
    bool resumed;
    bool changed;
  };
  const std::vector<Case> cases = {
      {"resumed, unchanged", true, false},
      {"resumed, changed before the point it resumes from", true, true},
      {"skipped, unchanged", false, false},
  };
  constexpr uint64_t kKept = 1024 * 1024;
  // Every case's file is written and mapped first, so that they settle together.
  struct Source {
    fs::path file;
    std::string bytes;
    std::unique_ptr<SharedMapping> mapping;
  };
  std::vector<Source> sources;
  for (size_t n = 0; n < cases.size(); ++n) {
    Source source{shm / fmt::format("case{}.bin", n), random_bytes(kLargeFile, 50 + int(n)), {}};
    write_file(source.file, source.bytes);
    source.mapping = std::make_unique<SharedMapping>(source.file, source.bytes.size());
    ASSERT_TRUE(source.mapping->mapped());
    source.mapping->write("first fault");
    source.bytes.replace(0, 11, "first fault");
    sources.push_back(std::move(source));
  }
  for (const auto& source : sources) wait_until_settled(source.file);
  for (size_t n = 0; n < cases.size(); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.name);
    TempDir dir, home;
    const fs::path& file = sources[n].file;
    const std::string& bytes = sources[n].bytes;
    const std::string name = file.filename().string();
    const fs::path cache = dir / "cache", warm = dir / "warm", out = dir / "out";
    fs::create_directories(warm);
    auto first_receiver = start_receiver({"recv", "--out", warm, "--no-relay"}, home);
    SendResult first = send_file(first_receiver, home, cache, file);
    ASSERT_EQ(first.exit_status, 0) << tail(first.out) << tail(first.err);
    EXPECT_EQ(first_receiver.child->wait(60s).exit_status, 0);
    const std::string old_digest = digest_hex(bytes);
    ASSERT_TRUE(contains(read_file(store_of(cache)), old_digest));

    if (c.resumed) {
      leave_partial(out / name, bytes, kKept);
    } else {
      write_file(out / name, bytes);
    }
    if (c.changed) {
      const Stamp before = stamp_of(file);
      sources[n].mapping->write("second text");
      ASSERT_EQ(stamp_of(file), before) << "the write through the mapping moved the file's stamp";
    }
    auto receiver = start_receiver({"recv", "--out", out, "--no-relay"}, home);
    SendResult sent = send_file(receiver, home, cache, file);
    EXPECT_TRUE(contains(sent.err, kUsedRemembered)) << sent.err;
    EXPECT_TRUE(contains(sent.err, kHashedOnItsOwn)) << sent.err;
    if (c.resumed) {
      EXPECT_TRUE(contains(sent.out, fmt::format("item-progress-bytes: {}", kKept)))
          << tail(sent.out);
    }
    if (c.changed) {
      EXPECT_NE(sent.exit_status, 0) << tail(sent.out);
      EXPECT_TRUE(contains(sent.out, "ERROR: source file changed while sending: " + file.string()))
          << tail(sent.out);
      EXPECT_FALSE(contains(sent.out, "receiver verdict: OK")) << tail(sent.out);
      EXPECT_FALSE(contains(read_file(store_of(cache)), old_digest));
    } else {
      EXPECT_EQ(sent.exit_status, 0) << tail(sent.out) << tail(sent.err);
      EXPECT_TRUE(contains(sent.err, kConfirmed)) << sent.err;
      EXPECT_TRUE(read_file(out / name) == bytes);
      EXPECT_TRUE(contains(read_file(store_of(cache)), old_digest));
    }
    receiver.child->wait(60s);
  }
}

// Whatever the store holds that is not exactly what the engine writes counts as no store at all:
// each text below also holds a line for the file's exact stamp with a wrong digest, which a
// lenient reader would take and the send would then fail on.
TEST(RememberedDigest, AStoreThatIsNotWellFormedIsEmpty) {
  TempDir dir, home;
  const fs::path file = dir / "src/photos.tar", cache = dir / "cache";
  const std::string bytes = random_bytes(kLargeFile, 47);
  write_file(file, bytes);
  wait_until_settled(file);
  const std::string header = "kavri remembered digests 1\n";
  const std::string wrong = store_line(stamp_of(file), digest_hex("something else"));
  const std::string right = store_line(stamp_of(file), digest_hex(bytes));
  std::string padding;
  for (int i = 0; padding.size() <= 300 * 1024; ++i) {
    padding += fmt::format("1 {} 2000000 1.000000000 1.000000000 {}\n", 1000 + i,
                           digest_hex(std::to_string(i)));
  }
  struct Case {
    const char* name;
    std::string text;
  };
  // A well-formed line for some other file, its fields given as text.
  auto other = [](const std::string& inode, const std::string& digest) {
    return fmt::format("7 {} 2000000 1.000000000 1.000000000 {}\n", inode, digest);
  };
  std::string capitals = digest_hex("other");
  for (auto& c : capitals) c = char(std::toupper(static_cast<unsigned char>(c)));
  const std::vector<Case> cases = {
      {"a torn last line", header + wrong + "1 2 3 4.000000000 5.0000"},
      {"too large to read", header + wrong + padding},
      {"another header", "kavri remembered digests 2\n" + wrong},
      {"a digest in capitals", header + wrong + other("12", capitals)},
      {"a number with a leading zero", header + wrong + other("012", digest_hex("other"))},
      {"a short fraction of a second",
       header + wrong + "7 12 2000000 1.00000000 1.000000000 " + digest_hex("other") + "\n"},
      {"the same file twice", header + wrong + right},
      {"a second space", header + wrong.substr(0, wrong.size() - 1) + " \n"},
      {"no line end", header + wrong.substr(0, wrong.size() - 1)},
      {"bytes that are no text", header + wrong + std::string("\0\xff\n", 3)},
  };
  fs::create_directories(dir / "out");
  auto receiver = start_receiver({"recv", "--out", dir / "out", "--loop", "--no-relay"}, home);
  int transfers = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(store_of(cache), c.text);
    SendResult sent = send_file(receiver, home, cache, file);
    ASSERT_EQ(sent.exit_status, 0) << tail(sent.out) << tail(sent.err);
    EXPECT_FALSE(contains(sent.err, kUsedRemembered)) << sent.err;
    wait_for_result(receiver, ++transfers, "hash OK");
    // The file was hashed whole and the store written anew with what the hash found.
    EXPECT_EQ(read_file(store_of(cache)), header + right);
  }
  EXPECT_EQ(read_file(dir / "out/photos.tar"), bytes);
  EXPECT_EQ(files_below(dir / "out"), std::set<std::string>{"photos.tar"});
}

}  // namespace
