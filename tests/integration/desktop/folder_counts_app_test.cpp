// A folder of 3,000 small files in 31 folders, many more items than the task lists keep, between
// the running desktop and a real peer: the transfer-tasks window's card counts the files, the
// folder and the bytes that were sent, while it runs and once it is done, and the system
// notification counts the same. Received from a command-line sender with the window in Chinese;
// sent from the Send page to a desktop without a screen with the window in English. The desktop,
// its children and the peers share one network namespace with loopback and a link that leads
// nowhere; the pointer and keys do what a user does.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QImage>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "accessible_tree.h"
#include "desktop_lab.h"
#include "discovery_listener.h"
#include "support/files_and_tickets.h"
#include "support/headless_desktop.h"
#include "support/netns.h"
#include "support/process.h"
#include "ui/binding/format.h"
#include "ui/devices/discovery_datagrams.h"

namespace {

using namespace desktop_lab;
namespace fs = std::filesystem;

constexpr int kSubfolders = 30, kFilesPerFolder = 100;
constexpr size_t kFileSize = 1024;
constexpr int kFiles = kSubfolders * kFilesPerFolder;

size_t count_files_below(const fs::path& root) {
  size_t n = 0;
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(root, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored))
    if (it->is_regular_file()) ++n;
  return n;
}

// The LAN ticket a desktop named `name` announces inside the namespace; empty when none is heard
// within 30 s.
std::string announced_ticket(const std::string& ns, const std::string& name) {
  DiscoveryListener listener(ns);
  std::string ticket;
  wait_until(
      [&] {
        for (const auto& datagram : listener.heard())
          if (auto peer = ui::decode_discovery_peer(datagram, "");
              peer && peer->name == name && peer->ticket)
            ticket = *peer->ticket;
        return !ticket.empty();
      },
      30s);
  return ticket;
}

// A command-line peer whose output is read all the while. A sender prints a few lines for every
// file, some 280 bytes: a pipe that nobody reads is full after a couple of hundred files and holds
// the sender, and so the transfer, back, as a terminal that nobody reads would.
class ReadPeer {
 public:
  explicit ReadPeer(const test_support::ProcessSpec& spec)
      : child_(spec), reader_([this](std::stop_token stop) {
          // Once it has exited, one more reading takes the rest.
          for (bool exited = false; !exited && !stop.stop_requested();) {
            std::lock_guard lock(mutex_);
            exited = child_.exited();
            child_.pump(std::chrono::milliseconds(20));
          }
        }) {}

  // Standard output, then standard error, as read so far.
  std::string output() {
    std::lock_guard lock(mutex_);
    return child_.out() + child_.err();
  }

 private:
  std::mutex mutex_;
  test_support::Child child_;
  std::jthread reader_;  // last: it stops before the child goes
};

class FolderCounts : public testing::Test {
 protected:
  void SetUp() override {
    if (auto why = netns::impossible({"xdotool", "import"}); !why.empty()) GTEST_SKIP() << why;
    ns = "kzcnt" + netns::unique_tag();
    ASSERT_TRUE(spaces.add(ns)) << spaces.failure();
    ASSERT_TRUE(spaces.run("ip -n " + ns + " link set lo multicast on")) << spaces.failure();
    ASSERT_TRUE(spaces.run("ip -n " + ns + " route add 224.0.0.0/4 dev lo")) << spaces.failure();
    ASSERT_TRUE(spaces.run("ip -n " + ns + " link add kzlan0 type veth peer name kzlan1"))
        << spaces.failure();
    ASSERT_TRUE(spaces.run("ip -n " + ns + " addr add 10.79.0.1/24 dev kzlan0"))
        << spaces.failure();
    ASSERT_TRUE(spaces.run("ip -n " + ns + " link set kzlan0 up")) << spaces.failure();
    ASSERT_TRUE(spaces.run("ip -n " + ns + " link set kzlan1 up")) << spaces.failure();
    fs::create_directories(inbox);
    // 3,000 files of 1 KiB in "tree" and its 30 subfolders.
    for (int f = 0; f < kSubfolders; ++f)
      for (int n = 0; n < kFilesPerFolder; ++n)
        test_support::write_file(folder / ("sub" + std::to_string(f)) / ("f" + std::to_string(n)),
                                 test_support::random_bytes(kFileSize, unsigned(f * 1000 + n)));
    screen_reader = std::make_unique<AccessibilityBus>(lab);
  }

  void TearDown() override {
    peers.clear();
    desktop.reset();
  }

  void start(const std::string& language, const std::string& device_name) {
    home.write_settings({{"closeAction", "exit"},
                         {"language", language},
                         {"connectionMode", "direct"},
                         {"deviceName", device_name},
                         {"allowLanDiscovery", "true"},
                         {"autoAcceptRequests", "true"},
                         {"recvOut", inbox.string()},
                         {"sendQuickGuideDismissed", "true"},
                         {"stagingQuickGuideDismissed", "true"},
                         {"windowX", "0"},
                         {"windowY", "0"},
                         {"windowWidth", std::to_string(kWidth)},
                         {"windowHeight", std::to_string(kHeight)}});
    desktop = std::make_unique<Desktop>(lab, home, screen_reader->env(), ns);
    ASSERT_TRUE(wait_until([&] {
      desktop->process().pump(std::chrono::milliseconds(1));
      return !starting_with(home.lifecycle(), kShown).empty();
    })) << desktop->process().err();
  }

  std::string here(const std::string& command) { return run_apart(lab.display(), command, ns); }
  QImage picture(const std::string& name) {
    const std::string file = std::string(KAVRI_TEST_BINARY_DIR "/") + name + ".png";
    EXPECT_EQ(here("import -window root " + file), "");
    return QImage(QString::fromStdString(file));
  }
  void click(int x, int y) {
    EXPECT_EQ(here("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"),
              "");
  }
  void settle(std::chrono::milliseconds at_least) {
    std::this_thread::sleep_for(at_least);
    QImage last = picture("settle");
    wait_until(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(150));
          QImage now = picture("settle");
          bool same = now == last;
          last = std::move(now);
          return same;
        },
        std::chrono::seconds(3));
  }

  // Whether all of `wanted` are on screen together. Each reading walks the whole accessible
  // tree, which keeps the application's UI thread busy answering: readings are spaced, and the
  // tests wait on the files first.
  bool card_shows(const std::vector<std::string>& wanted, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      std::set<std::string> names;
      for (const auto& node : screen_reader->showing()) names.insert(node.name);
      bool all = true;
      for (const auto& text : wanted) all = all && names.contains(text);
      if (all) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  }
  // Waits, reading only the file system, until `root` holds at least `count` files.
  bool files_arrive(const fs::path& root, size_t count, std::chrono::seconds limit) {
    return wait_until([&] { return count_files_below(root) >= count; }, limit);
  }

  std::vector<std::string> notifications() {
    return test_support::read_lines(lab.notification_record());
  }
  std::string logs_text() {
    std::string text;
    for (const auto& line : home.lifecycle()) text += line + "\n";
    return text + screen_reader->dump();
  }

  Lab lab{true};
  std::unique_ptr<AccessibilityBus> screen_reader;
  netns::Namespaces spaces;
  std::string ns;
  Home home;
  fs::path inbox = home.home() / "inbox";
  test_support::TempDir source, peer_home;
  fs::path folder = fs::path(source.path()) / "tree";
  std::unique_ptr<Desktop> desktop;
  std::vector<std::unique_ptr<ReadPeer>> peers;
};

TEST_F(FolderCounts, AReceivedFolderOfThreeThousandFilesIsCountedWholeInChinese) {
  const std::string total = ui::format_bytes(uint64_t(kFiles) * kFileSize);
  start("zh-CN", "Desk R");
  // The receive service's ticket, as the desktop announces it.
  const std::string ticket = announced_ticket(ns, "Desk R");
  ASSERT_FALSE(ticket.empty()) << logs_text();

  test_support::ProcessSpec spec =
      test_support::engine({"send", ticket, folder.string(), "--no-relay"});
  spec.env["XDG_DATA_HOME"] = peer_home.path();
  spec.env["XDG_CONFIG_HOME"] = peer_home.path();
  spec.env["HOME"] = peer_home.path();
  spec.timeout = std::chrono::seconds(120);
  peers.push_back(std::make_unique<ReadPeer>(netns::inside(ns, spec)));

  // While it runs, the card already counts all that comes: files, never the subfolders with them.
  const std::string summary = "文件 3000 个 · 文件夹 1 个 · 共 " + total;
  ASSERT_TRUE(files_arrive(inbox, kFiles / 12, std::chrono::seconds(120)))
      << count_files_below(inbox) << peers.back()->output();
  EXPECT_TRUE(card_shows({summary}, std::chrono::seconds(5))) << logs_text();
  EXPECT_TRUE(wait_until([&] {
    for (const auto& node : screen_reader->showing())
      if (node.name.starts_with("共 3000 个文件 · 已完成 ")) return true;
    return false;
  })) << logs_text();
  picture("folder_counts_receiving_zh");
  ASSERT_TRUE(files_arrive(inbox, kFiles, std::chrono::seconds(120))) << count_files_below(inbox);
  const std::vector<std::string> finished = {summary, "共 3000 个文件 · 已完成 3000 个 · 还剩 0 个",
                                             "已传 " + total + " / " + total + " · 总进度 100%"};
  ASSERT_TRUE(card_shows(finished, std::chrono::seconds(10)))
      << logs_text() << peers.back()->output();
  picture("folder_counts_received_zh");
  EXPECT_EQ(count_files_below(inbox), size_t(kFiles));
  ASSERT_TRUE(wait_until([&] { return !notifications().empty(); }));
  EXPECT_NE(notifications().back().find("文件 3000 个 · 文件夹 1 个"), std::string::npos)
      << notifications().back();
}

TEST_F(FolderCounts, ASentFolderOfThreeThousandFilesIsCountedWholeInEnglish) {
  const std::string total = ui::format_bytes(uint64_t(kFiles) * kFileSize);
  test_support::HeadlessDesktop receiver(ns,
                                         {{"deviceName", "Receiver Q"},
                                          {"connectionMode", "direct"},
                                          {"allowLanDiscovery", "true"},
                                          {"autoAcceptRequests", "true"},
                                          {"language", "en"}},
                                         std::chrono::seconds(150));
  start("en", "Desk S");

  // The Send page: the receiver, the folder through the folder dialog, Send.
  click(86, kSendEntryY);
  auto nearby = screen_reader->wait_for("Nearby (1)", kRolePushButton, std::chrono::seconds(20));
  ASSERT_TRUE(nearby) << screen_reader->dump() << receiver.output();
  click(nearby->centre_x(), nearby->centre_y());
  auto device = screen_reader->wait_for("Receiver Q");
  ASSERT_TRUE(device) << screen_reader->dump() << receiver.output();
  click(device->centre_x(), device->centre_y());
  auto add_folder = screen_reader->wait_for("Add folder");
  ASSERT_TRUE(add_folder) << screen_reader->dump();
  click(add_folder->centre_x(), add_folder->centre_y());
  ASSERT_TRUE(screen_reader->wait_for("Choose a folder to send")) << screen_reader->dump();
  settle(std::chrono::milliseconds(300));
  EXPECT_EQ(here("xdotool key ctrl+l && xdotool type --delay 20 '" + folder.parent_path().string() +
                 "' && xdotool key Return"),
            "");
  settle(std::chrono::milliseconds(500));
  auto listed = screen_reader->wait_for("tree");
  ASSERT_TRUE(listed) << screen_reader->dump();
  click(listed->centre_x(), listed->centre_y());
  auto open = screen_reader->wait_for("Open", kRolePushButton);
  ASSERT_TRUE(open) << screen_reader->dump();
  settle(std::chrono::milliseconds(300));
  click(open->centre_x(), open->centre_y());
  std::optional<AccessibleNode> send;
  ASSERT_TRUE(wait_until([&] {
    bool counted = false;
    send.reset();
    for (const auto& node : screen_reader->showing()) {
      counted = counted || node.name.starts_with("1 item");
      if (node.name == "Send" && node.x > 900 && (!send || node.y > send->y)) send = node;
    }
    return counted && send;
  })) << screen_reader->dump();
  settle(std::chrono::milliseconds(300));
  click(send->centre_x(), send->centre_y());

  // While it runs the card counts the files that are sent, never the subfolders with them.
  const std::string summary = "Files: 3000 · Folders: 1 · " + total + " total";
  ASSERT_TRUE(files_arrive(receiver.inbox(), kFiles / 12, std::chrono::seconds(120)))
      << count_files_below(receiver.inbox()) << receiver.output();
  EXPECT_TRUE(card_shows({summary}, std::chrono::seconds(5))) << logs_text();
  EXPECT_TRUE(wait_until([&] {
    for (const auto& node : screen_reader->showing())
      if (node.name.find(" of 3000 files complete · ") != std::string::npos) return true;
    return false;
  })) << logs_text();
  picture("folder_counts_sending_en");
  ASSERT_TRUE(files_arrive(receiver.inbox(), kFiles, std::chrono::seconds(120)))
      << count_files_below(receiver.inbox());
  const std::vector<std::string> finished = {summary, "3000 of 3000 files complete · 0 remaining",
                                             total + " / " + total + " transferred · 100% overall"};
  ASSERT_TRUE(card_shows(finished, std::chrono::seconds(10))) << logs_text() << receiver.output();
  picture("folder_counts_sent_en");
  ASSERT_TRUE(wait_until([&] { return !notifications().empty(); }));
  EXPECT_NE(notifications().back().find("Files: 3000 · Folders: 1"), std::string::npos)
      << notifications().back();
}

}  // namespace
