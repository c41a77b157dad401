// A folder sent again after its first send broke off, between real `recv` and `send` processes
// on loopback: the files that arrived whole stay as they are and are not sent again, the one cut
// off resumes, and a volume that has room only for what is still missing takes the rest.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine_processes.h"
#include "interrupted_receives.h"
#include "output_lines.h"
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
using transfer_test::can_mount_a_volume_of_its_own;
using transfer_test::leave_partial;
using transfer_test::receiver_on_small_volume;
using transfer_test::split_lines;
using transfer_test::start_receiver;
using transfer_test::start_sender;
using transfer_test::tail;

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr int kFiles = 10;

std::string file_name(int i) {
  return fmt::format("m{:02}.bin", i);
}

// The folder "m" of ten 5 MiB files below `source`, returning their contents.
std::vector<std::string> make_folder(const fs::path& source) {
  std::vector<std::string> contents;
  for (int i = 1; i <= kFiles; ++i) {
    contents.push_back(random_bytes(5 * kMiB, 100 + i));
    write_file(source / "m" / file_name(i), contents.back());
  }
  return contents;
}

std::set<std::string> folder_names() {
  std::set<std::string> names;
  for (int i = 1; i <= kFiles; ++i) names.insert("m/" + file_name(i));
  return names;
}

size_t count_lines_starting(const std::string& out, const std::string& prefix) {
  size_t n = 0;
  for (const auto& line : split_lines(out)) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

// The bytes the sender put on the wire for the batch, from its connection's last statistics.
std::optional<uint64_t> sent_udp_bytes(const std::string& sender_out) {
  for (const auto& line : split_lines(sender_out)) {
    if (line.rfind("connection final: ", 0) != 0) continue;
    size_t at = line.find("udp_tx_bytes: ");
    if (at == std::string::npos) continue;
    return std::stoull(line.substr(at + std::strlen("udp_tx_bytes: ")));
  }
  return std::nullopt;
}

// Only `missing` bytes of data went over the wire, with the packets' overhead.
void expect_moved_only(const std::string& sender_out, uint64_t missing) {
  auto moved = sent_udp_bytes(sender_out);
  ASSERT_TRUE(moved) << tail(sender_out);
  EXPECT_GE(*moved, missing);
  EXPECT_LE(*moved, missing + missing / 10 + kMiB) << "moved " << *moved << " for " << missing;
}

// What a send of the folder that broke off in its fifth file leaves in the receive folder: the
// first four files whole, and the fifth's partial file with the checkpoint of its first 3 MiB.
// Its whole items are written when complete, so no later state of the stream leaves more.
void leave_broken_off_send(const fs::path& inbox, const std::vector<std::string>& contents) {
  for (int i = 1; i <= 4; ++i) write_file(inbox / "m" / file_name(i), contents[i - 1]);
  leave_partial(inbox / "m" / "m05.bin", contents[4], 3 * kMiB);
}

// Sent again, the folder holds every file once: the four that had arrived are neither sent nor
// stored again, the fifth resumes from its checkpoint. Files of the same names and sizes but
// other contents are never taken for the items: those items arrive beside them.
TEST(FolderResend, FolderSentAgainMovesOnlyWhatIsMissing) {
  struct Case {
    std::string name;
    bool same_files;  // the four files there are the folder's own
  };
  for (const Case& c : {Case{"resent", true}, Case{"other files of the same names", false}}) {
    SCOPED_TRACE(c.name);
    TempDir home, source, inbox;
    const auto contents = make_folder(source.path());
    std::vector<std::string> there = contents;
    if (!c.same_files) {
      for (int i = 0; i < 4; ++i) there[i] = random_bytes(5 * kMiB, 300 + i);
    }
    leave_broken_off_send(inbox.path(), there);
    auto receiver = start_receiver({"recv", "--out", inbox.path(), "--loop", "--no-relay"}, home);
    auto sent = start_sender(receiver, home, {source / "m"})->wait(120s);
    ASSERT_EQ(sent.exit_status, 0) << tail(sent.out);
    ASSERT_TRUE(transfer_test::pump_until(
        {receiver.child.get()},
        [&] { return receiver.child->out().find("result: hash OK") != std::string::npos; }, 30s))
        << tail(receiver.child->out());
    const std::string& out = receiver.child->out();
    const fs::path m = fs::path(inbox.path()) / "m";
    std::set<std::string> expected = folder_names();
    for (int i = 1; i <= kFiles; ++i) {
      EXPECT_TRUE(read_file(m / file_name(i)) == there[i - 1]) << i;
    }
    if (c.same_files) {
      for (int i = 1; i <= 4; ++i) {
        EXPECT_NE(out.find("identical file already exists; skipping payload: m/" + file_name(i)),
                  std::string::npos)
            << tail(out);
      }
      EXPECT_EQ(count_lines_starting(out, "identical file already exists; skipping payload: "), 4u);
    } else {
      for (int i = 1; i <= 4; ++i) {
        const std::string beside = fmt::format("m{:02}(1).bin", i);
        EXPECT_TRUE(read_file(m / beside) == contents[i - 1]) << beside;
        expected.insert("m/" + beside);
      }
      EXPECT_EQ(count_lines_starting(out, "identical file already exists; skipping payload: "), 0u);
    }
    EXPECT_EQ(files_below(inbox.path()), expected);
    // The fifth resumes where its checkpoint stands; the files already there are not sent.
    expect_moved_only(sent.out, (c.same_files ? 5 : 9) * 5 * kMiB + 2 * kMiB);
  }
}

// A volume that ran full in the fifth file and then got room again, though less than the whole
// folder: the resend asks room only for what is missing (the last five files and the rest of
// the fifth), so the folder can be finished there.
TEST(FolderResend, FolderCutOffByAFullVolumeIsFinishedOnceRoomIsMade) {
  TempDir probe;
  if (!can_mount_a_volume_of_its_own(probe)) {
    GTEST_SKIP() << "no mount namespace with a tmpfs of its own here";
  }
  TempDir dir, home;
  const fs::path here = dir.path();
  const fs::path volume = here / "volume";
  const fs::path stage = here / "stage";
  fs::create_directories(volume);
  const auto contents = make_folder(here / "src");
  for (int i = 1; i <= 4; ++i) write_file(stage / "m" / file_name(i), contents[i - 1]);
  leave_partial(stage / "m" / "m05.bin", contents[4], 3 * kMiB);
  // 56 MiB with 23 MiB taken: the 27 MiB still missing fit, the 47 MiB of the whole folder
  // (less the kept 3 MiB) would not.
  auto receiver = transfer_test::start_receiver_process(
      receiver_on_small_volume(volume, stage, "size=56m", home));
  auto sent = start_sender(receiver, home, {(here / "src" / "m").string()})->wait(120s);
  EXPECT_EQ(sent.exit_status, 0) << tail(sent.out) << tail(receiver.child->out());
  ASSERT_TRUE(transfer_test::pump_until(
      {receiver.child.get()},
      [&] {
        const std::string& out = receiver.child->out();
        return out.find("result: hash OK") != std::string::npos ||
               out.find("RECEIVE_REJECTED_") != std::string::npos;
      },
      30s))
      << tail(receiver.child->out());
  const std::string& out = receiver.child->out();
  EXPECT_EQ(out.find("RECEIVE_REJECTED_"), std::string::npos) << tail(out);
  const fs::path seen =
      fs::path("/proc") / std::to_string(receiver.child->pid()) / "root" / volume.relative_path();
  EXPECT_EQ(files_below(seen), folder_names());
  for (int i = 1; i <= kFiles; ++i) {
    EXPECT_TRUE(read_file(seen / "m" / file_name(i)) == contents[i - 1]) << i;
  }
  EXPECT_EQ(count_lines_starting(out, "identical file already exists; skipping payload: "), 4u);
  expect_moved_only(sent.out, 27 * kMiB);
}

}  // namespace
