// The sending card follows the receiver while the data are still on their way: the running desktop
// sends a large file from its Send page to a command-line receiver announced on its LAN, through a
// rate-limited loopback; once the receiver has written a few MiB it is stopped, so the transfer
// cannot end, and the card must come to show progress that the receiver confirmed: more than
// nothing and never more than the receiver had written. A sender whose progress reached its
// desktop only at the end of the file shows nothing while the receiver is stopped.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "accessible_tree.h"
#include "desktop_lab.h"
#include "lan_desktop_test.h"
#include "lan_peers.h"
#include "support/netns.h"
#include "support/process.h"

namespace {

using namespace desktop_lab;
namespace fs = std::filesystem;

constexpr uint64_t kFileBytes = uint64_t{256} << 20;
// The receiver is stopped once its partial file holds this much.
constexpr uint64_t kStopAt = uint64_t{4} << 20;
// Half a tenth of a MiB: the card shows bytes rounded to a tenth of its unit.
constexpr uint64_t kShownRounding = 52429;

// The bytes the card's English progress text shows first, for the 256 MiB of this test.
std::optional<uint64_t> shown_bytes(const std::string& text) {
  static const std::regex form(
      R"(^([0-9.]+) (B|KB|MB) / 256\.0 MB transferred · [0-9]+% overall$)");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return std::nullopt;
  const std::map<std::string, double> unit = {{"B", 1}, {"KB", 1024.0}, {"MB", 1048576.0}};
  return uint64_t(std::stod(m[1]) * unit.at(m[2]));
}

// The largest file below `root`: the receiver's partial file.
uint64_t largest_file(const fs::path& root) {
  uint64_t size = 0;
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(root, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored))
    if (it->is_regular_file(ignored)) size = std::max<uint64_t>(size, it->file_size(ignored));
  return size;
}

class SendingCard : public LanDesktopTest {
 protected:
  void SetUp() override {
    const bool ready = prepare("kzcard");
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    ASSERT_TRUE(ready);
    // Every packet between the desktop's child and the receiver goes over loopback, held to
    // 100 Mbit/s so that the stop below finds the file on its way on a fast machine too.
    ASSERT_TRUE(spaces.run("ip netns exec " + ns +
                           " tc qdisc add dev lo root tbf rate 100mbit burst 512kb latency 100ms"))
        << spaces.failure();
    fs::create_directories(folder);
    fs::create_directories(received);
    std::ofstream(folder / "big.bin", std::ios::binary).put('x');
    fs::resize_file(folder / "big.bin", kFileBytes);
  }

  test_support::TempDir source, receiver_home;
  fs::path folder = fs::path(source.path()) / "held";
  fs::path received = fs::path(source.path()) / "received";
};

TEST_F(SendingCard, ShowsWhatTheReceiverConfirmedWhileTheFileIsOnItsWay) {
  test_support::ProcessSpec spec =
      test_support::engine({"recv", "--out", received.string(), "--no-relay"});
  spec.env["HOME"] = receiver_home.path();
  spec.env["XDG_CONFIG_HOME"] = receiver_home.path();
  spec.env["XDG_DATA_HOME"] = receiver_home.path();
  spec.timeout = std::chrono::minutes(5);
  // `ip netns exec` becomes the receiver: its process id is the receiver's.
  test_support::Child receiver(netns::inside(ns, spec));
  // Its ticket, the first line that starts with "kn1.", once the line is whole.
  std::string ticket;
  ASSERT_TRUE(wait_until([&] {
    receiver.pump(std::chrono::milliseconds(10));
    const std::string& out = receiver.out();
    const size_t at = out.starts_with("kn1.") ? 0 : out.find("\nkn1.");
    if (at == std::string::npos) return false;
    const size_t begin = at == 0 ? 0 : at + 1, end = out.find('\n', begin);
    if (end == std::string::npos) return false;
    ticket = out.substr(begin, end - begin);
    return true;
  })) << receiver.out()
      << receiver.err();
  auto announcer = announce_devices(ns, {{"heldreceiver", "Held R", ticket}}, source.path());

  start("en", "Desk S");
  ASSERT_NO_FATAL_FAILURE(send_folder_to_nearby("Held R", folder)) << receiver.out();

  // The receiver is stopped as soon as it has written a few MiB: the transfer cannot end now.
  ASSERT_TRUE(wait_until(
      [&] {
        for (int i = 0; i < 100; ++i) {
          receiver.pump(std::chrono::milliseconds(0));
          if (largest_file(received) >= kStopAt) {
            ::kill(receiver.pid(), SIGSTOP);
            return true;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
      },
      std::chrono::seconds(120)))
      << receiver.out() << logs_text();
  const uint64_t written = largest_file(received);
  ASSERT_LT(written, kFileBytes) << "the whole file arrived before the receiver was stopped";

  // What the receiver confirmed before it stopped reaches the card.
  std::optional<uint64_t> shown;
  std::string seen;
  EXPECT_TRUE(wait_until(
      [&] {
        for (const auto& node : screen_reader->showing())
          if (auto bytes = shown_bytes(node.name)) {
            seen = node.name;
            if (*bytes > 0) shown = bytes;
          }
        return shown.has_value();
      },
      std::chrono::seconds(25)))
      << "the card showed: " << seen << "\n"
      << logs_text();
  picture("sending_card_held_en");
  // A screen reader reads the card's bar as a progress bar named by the card's progress line,
  // with the bytes and the share done, and its direction and route images by what they stand for.
  std::optional<AccessibleNode> bar;
  bool direction_named = false, route_named = false;
  EXPECT_TRUE(wait_until(
      [&] {
        for (const auto& node : screen_reader->showing()) {
          if (node.role == kRoleProgressBar && shown_bytes(node.name)) bar = node;
          direction_named |=
              node.role == kRoleImage &&
              node.name == "Outgoing direction: data is being sent from this device.";
          route_named |= node.role == kRoleImage &&
                         node.name == "P2P direct connection: transfer directly between devices.";
        }
        return bar && direction_named && route_named;
      },
      std::chrono::seconds(10)))
      << screen_reader->dump();
  if (shown) {
    EXPECT_LE(*shown, written + kShownRounding) << seen << ", the receiver had " << written;
  }
  ::kill(receiver.pid(), SIGKILL);
}

}  // namespace
