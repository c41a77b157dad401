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
#include "lan_desktop_test.h"
#include "support/files_and_tickets.h"
#include "support/headless_desktop.h"
#include "support/netns.h"
#include "support/process.h"
#include "ui/discovery/discovery_datagrams.h"
#include "ui/values/format.h"

namespace {

using namespace desktop_lab;
namespace fs = std::filesystem;

constexpr int kSubfolders = 30, kFilesPerFolder = 100;
constexpr size_t kFileSize = 1024;
constexpr int kFiles = kSubfolders * kFilesPerFolder;

class FolderCounts : public LanDesktopTest {
 protected:
  void SetUp() override {
    const bool ready = prepare("kzcnt");
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    ASSERT_TRUE(ready);
    ASSERT_TRUE(spaces.run("ip -n " + ns + " link add kzlan0 type veth peer name kzlan1"))
        << spaces.failure();
    ASSERT_TRUE(spaces.run("ip -n " + ns + " addr add 10.79.0.1/24 dev kzlan0"))
        << spaces.failure();
    ASSERT_TRUE(spaces.run("ip -n " + ns + " link set kzlan0 up")) << spaces.failure();
    ASSERT_TRUE(spaces.run("ip -n " + ns + " link set kzlan1 up")) << spaces.failure();
    // 3,000 files of 1 KiB in "tree" and its 30 subfolders.
    for (int f = 0; f < kSubfolders; ++f)
      for (int n = 0; n < kFilesPerFolder; ++n)
        test_support::write_file(folder / ("sub" + std::to_string(f)) / ("f" + std::to_string(n)),
                                 test_support::random_bytes(kFileSize, unsigned(f * 1000 + n)));
  }

  // Waits, reading only the file system, until `root` holds at least `count` files.
  bool files_arrive(const fs::path& root, size_t count, std::chrono::seconds limit) {
    return wait_until([&] { return test_support::files_below(root).size() >= count; }, limit);
  }

  test_support::TempDir source;
  fs::path folder = fs::path(source.path()) / "tree";
};

TEST_F(FolderCounts, AReceivedFolderOfThreeThousandFilesIsCountedWholeInChinese) {
  const std::string total = ui::format_bytes(uint64_t(kFiles) * kFileSize);
  start("zh-CN", "Desk R");
  // The receive service's ticket, as the desktop announces it.
  const std::string ticket = announced_ticket(ns, "Desk R");
  ASSERT_FALSE(ticket.empty()) << logs_text();

  send_to(ticket, folder, std::chrono::seconds(120));

  // While it runs, the card already counts all that comes: files, never the subfolders with them.
  const std::string summary = "文件 3000 个 · 文件夹 1 个 · 共 " + total;
  ASSERT_TRUE(files_arrive(inbox, kFiles / 12, std::chrono::seconds(120)))
      << test_support::files_below(inbox).size() << peers.back()->output();
  EXPECT_TRUE(card_shows({summary}, std::chrono::seconds(30))) << logs_text();
  EXPECT_TRUE(wait_until([&] {
    for (const auto& node : screen_reader->showing())
      if (node.name.starts_with("共 3000 个项目 · 已完成 ")) return true;
    return false;
  })) << logs_text();
  picture("folder_counts_receiving_zh");
  ASSERT_TRUE(files_arrive(inbox, kFiles, std::chrono::seconds(120)))
      << test_support::files_below(inbox).size();
  const std::vector<std::string> finished = {summary, "共 3000 个项目 · 已完成 3000 个 · 还剩 0 个",
                                             "已传 " + total + " / " + total + " · 总进度 100%"};
  ASSERT_TRUE(card_shows(finished, std::chrono::seconds(10)))
      << logs_text() << peers.back()->output();
  picture("folder_counts_received_zh");
  EXPECT_EQ(test_support::files_below(inbox).size(), size_t(kFiles));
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

  ASSERT_NO_FATAL_FAILURE(send_folder_to_nearby("Receiver Q", folder)) << receiver.output();

  // While it runs the card counts the files that are sent, never the subfolders with them.
  const std::string summary = "Files: 3000 · Folders: 1 · " + total + " total";
  ASSERT_TRUE(files_arrive(receiver.inbox(), kFiles / 12, std::chrono::seconds(120)))
      << test_support::files_below(receiver.inbox()).size() << receiver.output();
  // The summary is there from the card's first showing; the limit only bounds how long a busy
  // window takes to answer a walk of its accessible tree, which on two cores under the sanitizers
  // can take longer than a few seconds while it reads the send's lines.
  EXPECT_TRUE(card_shows({summary}, std::chrono::seconds(30))) << logs_text();
  EXPECT_TRUE(wait_until([&] {
    for (const auto& node : screen_reader->showing())
      if (node.name.find(" of 3000 items complete · ") != std::string::npos) return true;
    return false;
  })) << logs_text();
  picture("folder_counts_sending_en");
  ASSERT_TRUE(files_arrive(receiver.inbox(), kFiles, std::chrono::seconds(120)))
      << test_support::files_below(receiver.inbox()).size();
  const std::vector<std::string> finished = {summary, "3000 of 3000 items complete · 0 remaining",
                                             total + " / " + total + " transferred · 100% overall"};
  ASSERT_TRUE(card_shows(finished, std::chrono::seconds(10))) << logs_text() << receiver.output();
  picture("folder_counts_sent_en");
  ASSERT_TRUE(wait_until([&] { return !notifications().empty(); }));
  EXPECT_NE(notifications().back().find("Files: 3000 · Folders: 1"), std::string::npos)
      << notifications().back();
}

}  // namespace
