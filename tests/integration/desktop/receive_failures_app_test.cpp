// Receives that fail on the receiving computer, told there: a receive folder removed while the
// desktop runs, a disk that fills during the transfer, and a folder chosen in Settings that cannot
// be written. A command-line sender sends to the running desktop's LAN ticket; the task card, the
// system notification and History name the reason, and so does the sender. The desktop and the
// sender share one network namespace with only loopback; the full disk is a small file system
// mounted in the desktop's own mount namespace.
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "lan_desktop_test.h"
#include "support/files_and_tickets.h"
#include "support/headless_desktop.h"
#include "support/netns.h"
#include "support/process.h"
#include "ui/history/history_file.h"

namespace {

using namespace desktop_lab;
namespace fs = std::filesystem;

constexpr int kHistoryEntryY = 65 + 2 * 40 + 18;

class ReceiveFailures : public LanDesktopTest {
 protected:
  void SetUp() override {
    const bool ready = prepare("kzfail");
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    ASSERT_TRUE(ready);
  }

  // The first text on screen, a label's or what a text control holds, that holds `part`, within
  // `limit`. With `beside`, only a screen that shows each of those names too counts: a finished
  // card leaves the list five seconds after its transfer ended, which on a busy machine is too
  // soon to read its reason and then, in another reading, its status.
  std::optional<std::string> shown_text(const std::string& part,
                                        std::chrono::milliseconds limit = std::chrono::seconds(20),
                                        const std::vector<std::string>& beside = {}) {
    std::optional<std::string> found;
    wait_until(
        [&] {
          found.reset();
          std::set<std::string> names;
          for (const auto& node : screen_reader->showing()) {
            names.insert(node.name);
            for (const std::string* text : {&node.name, &node.text})
              if (text->find(part) != std::string::npos) found = *text;
          }
          for (const auto& name : beside)
            if (!names.contains(name)) found.reset();
          return found.has_value();
        },
        limit);
    return found;
  }

  std::vector<ui::TransferRecord> history() {
    return ui::parse_history_text(test_support::read_file(home.data_dir() / ui::kHistoryFileName))
        .records;
  }

  // The pid of the desktop's receive service, from the lifecycle log.
  std::optional<int> service_pid() {
    static const std::regex line(
        R"(^child process assigned to kill-on-close job; key=lan-recv; pid=(\d+)$)");
    std::optional<int> pid;
    for (const auto& entry : home.lifecycle()) {
      std::smatch found;
      if (std::regex_match(entry, found, line)) pid = std::stoi(found[1].str());
    }
    return pid;
  }

  // Hides the transfer-tasks window through its button named `hide`, goes to the History page,
  // waits until the toast that told `reason` has gone and opens the entry titled `title`: what
  // then tells the reason is the entry.
  void open_history_entry(const std::string& hide, const std::string& title,
                          const std::string& reason) {
    auto button = screen_reader->wait_for(hide);
    ASSERT_TRUE(button) << logs_text();
    click(button->centre_x(), button->centre_y());
    click(86, kHistoryEntryY);
    EXPECT_EQ(here("xdotool mousemove 1220 400"), "");
    // Only a precondition of the check after it: on a busy machine the reader can go on finding
    // the toast's text for a while after it went, and the entry is opened either way.
    (void)wait_until([&] { return !shown_text(reason, std::chrono::milliseconds(0)); },
                     std::chrono::seconds(15));
    auto entry = screen_reader->wait_for(title);
    ASSERT_TRUE(entry) << logs_text();
    // The entry's chevron, at the right end of its title's line.
    click(1109, entry->centre_y());
    EXPECT_EQ(here("xdotool mousemove 1220 400"), "");
    settle(std::chrono::milliseconds(700));
  }

  // What a window in one language shows of a receive into a removed folder.
  struct RemovedFolderWords {
    std::string language, device;
    // The card's status, progress and summary, beside which its reason is read.
    std::vector<std::string> card;
    // The sentence of the kind, the words of the engine's phrase before the folder's path and
    // those after it up to the system's own words.
    std::string sentence, before_path, after_path;
    std::string notification_title, hide, title;
  };

  // The receive folder is removed while the desktop runs: the sender's transfer fails at once,
  // and the receiving desktop tells of it with the reason, on a card of its own, in a
  // notification and in History, in the window's language; the sender, at the command line, in
  // the engine's own words.
  void receive_into_removed_folder(const RemovedFolderWords& words) {
    start(words.language, words.device);
    // Once the service announces its ticket it has made sure of its folder.
    const std::string ticket = announced_ticket(ns, words.device);
    ASSERT_FALSE(ticket.empty()) << logs_text();
    const fs::path file = fs::path(source.path()) / "report.txt";
    test_support::write_file(file, test_support::random_bytes(20000, 5));
    fs::remove_all(inbox);

    ReadPeer& sender = send_to(ticket, file, std::chrono::seconds(60));
    ASSERT_TRUE(wait_until([&] { return sender.exited(); }, std::chrono::seconds(60)));
    EXPECT_NE(sender.output().find("resolve receive directory " + inbox.string()),
              std::string::npos)
        << sender.output();

    // The card, in the transfer-tasks window the failure brings up: every word of the reason in
    // the window's language but the path and the system's own words.
    const std::string reason = words.before_path + inbox.string() + words.after_path;
    auto card = shown_text(reason, std::chrono::seconds(20), words.card);
    ASSERT_TRUE(card) << logs_text() << screen_reader->dump();
    EXPECT_NE(card->find(words.sentence + reason + "No such file or directory"), std::string::npos)
        << *card;
    picture("receive_folder_gone_card_" + words.language);

    ASSERT_TRUE(wait_until([&] { return !notifications().empty(); })) << logs_text();
    EXPECT_NE(notifications().back().find(words.notification_title), std::string::npos)
        << notifications().back();
    EXPECT_NE(notifications().back().find(reason), std::string::npos) << notifications().back();
    EXPECT_NE(notifications().back().find(words.sentence), std::string::npos)
        << notifications().back();

    std::vector<ui::TransferRecord> records;
    ASSERT_TRUE(wait_until([&] { return !(records = history()).empty(); }));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].direction, ui::TransferDirection::Received);
    EXPECT_FALSE(records[0].success);
    EXPECT_FALSE(records[0].cancelled);
    // Kept in the window's source words, whatever the language it was shown in.
    EXPECT_NE(records[0].status.find("详情：查找接收文件夹 " + inbox.string() + "："),
              std::string::npos)
        << records[0].status;
    // The folder is not made again behind the user's back.
    EXPECT_FALSE(fs::exists(inbox));

    open_history_entry(words.hide, words.title, reason);
    EXPECT_TRUE(shown_text(words.sentence + reason, std::chrono::seconds(10))) << logs_text();
    picture("receive_folder_gone_history_" + words.language);
  }

  test_support::TempDir source;
};

TEST_F(ReceiveFailures, AReceiveIntoARemovedFolderIsToldWithItsReasonInChinese) {
  receive_into_removed_folder({"zh-CN",
                               "Desk G",
                               {"失败", "接收失败", "等待传输内容"},
                               "接收文件夹不存在或无法写入。详情：",
                               "查找接收文件夹 ",
                               "：",
                               "RarorUvud · 接收失败",
                               "隐藏任务窗口。",
                               "接收任务"});
}

TEST_F(ReceiveFailures, AReceiveIntoARemovedFolderIsToldWithItsReasonInGerman) {
  receive_into_removed_folder(
      {"de",
       "Desk D",
       {"Fehlgeschlagen", "Empfang fehlgeschlagen", "Warte auf den Inhalt der Übertragung"},
       "Der Empfangsordner fehlt oder ist nicht beschreibbar. Details: ",
       "Empfangsordner ",
       " ermitteln: ",
       "RarorUvud · Empfangen: Fehlgeschlagen",
       "Das Übertragungsaufgabenfenster ausblenden.",
       "Empfangsauftrag"});
}

// The disk fills while the request waits for the user: accepted, the transfer fails on the full
// disk, and both sides name it; the receiving desktop's card, notification and History in English.
TEST_F(ReceiveFailures, ADiskThatFillsDuringTheTransferIsNamedOnBothSidesInEnglish) {
  Launch launch;
  // 4 MiB: room for the 3 MB file when the request comes, not once the disk is filled.
  launch.prelude = "mount -t tmpfs -o size=4m kzfull '" + inbox.string() + "'";
  start("en", "Desk F", {{"autoAcceptRequests", "false"}}, launch);
  std::optional<int> pid;
  ASSERT_TRUE(wait_until([&] { return (pid = service_pid()).has_value(); })) << logs_text();
  const fs::path file = fs::path(source.path()) / "big.bin";
  test_support::write_file(file, test_support::random_bytes(3'000'000, 9));

  const std::string ticket = announced_ticket(ns, "Desk F");
  ASSERT_FALSE(ticket.empty()) << logs_text();
  ReadPeer& sender = send_to(ticket, file, std::chrono::seconds(60));
  auto accept = screen_reader->wait_for("Accept", kRolePushButton, std::chrono::seconds(30));
  ASSERT_TRUE(accept) << logs_text() << sender.output();
  // Another program takes most of the disk before the user answers; the service's own view of
  // its receive folder is where it sees it.
  const fs::path filler =
      fs::path("/proc") / std::to_string(*pid) / "root" / inbox.relative_path() / "filler.bin";
  {
    std::ofstream out(filler, std::ios::binary);
    const std::string block(100'000, 'x');
    for (int i = 0; i < 25 && out; ++i) out << block;
    ASSERT_TRUE(out.good()) << filler;
  }
  settle(std::chrono::milliseconds(300));
  click(accept->centre_x(), accept->centre_y());

  ASSERT_TRUE(wait_until([&] { return sender.exited(); }, std::chrono::seconds(60)))
      << sender.output();
  EXPECT_NE(sender.output().find("No space left on device"), std::string::npos) << sender.output();

  // One file and no folder: the card counts in files.
  auto card = shown_text("No space left on device", std::chrono::seconds(20),
                         {"Failed", "Receive failed", "0 of 1 file complete · 1 remaining"});
  ASSERT_TRUE(card) << logs_text() << screen_reader->dump();
  EXPECT_NE(card->find("big.bin"), std::string::npos) << *card;
  EXPECT_NE(card->find("There is not enough free space on the destination disk. Details: "),
            std::string::npos)
      << *card;
  picture("receive_disk_full_card_en");

  ASSERT_TRUE(wait_until([&] { return !notifications().empty(); })) << logs_text();
  EXPECT_NE(notifications().back().find("Failed"), std::string::npos) << notifications().back();
  EXPECT_NE(notifications().back().find("No space left on device"), std::string::npos)
      << notifications().back();
  EXPECT_NE(notifications().back().find("There is not enough free space on the destination disk."),
            std::string::npos)
      << notifications().back();

  std::vector<ui::TransferRecord> records;
  ASSERT_TRUE(wait_until([&] { return !(records = history()).empty(); }));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FALSE(records[0].success);
  EXPECT_NE(records[0].status.find("No space left on device"), std::string::npos)
      << records[0].status;

  open_history_entry("Hide the transfer task window.", "big.bin", "No space left on device");
  EXPECT_TRUE(shown_text("No space left on device", std::chrono::seconds(10))) << logs_text();
  picture("receive_disk_full_history_en");
}

// A folder this user cannot write, chosen as the receive folder on the Settings page: the page says
// so at once and the receive folder stays as it was, in English.
TEST_F(ReceiveFailures, AFolderThatCannotBeWrittenIsRefusedInSettingsAtOnceInEnglish) {
  const fs::path locked = home.home() / "locked";
  fs::create_directories(locked);
  Launch launch;
  // Read-only for everyone, the superuser too.
  launch.prelude = "mount -t tmpfs -o ro kzlocked '" + locked.string() + "'";
  start("en", "Desk S", {}, launch);
  click(86, kSettingsEntryY);
  EXPECT_EQ(here("xdotool mousemove 1220 400"), "");
  settle(std::chrono::milliseconds(700));

  // The folder button sits at the right end of the field that shows the folder.
  std::optional<AccessibleNode> field;
  ASSERT_TRUE(wait_until([&] {
    for (const auto& node : screen_reader->showing())
      if (node.text == inbox.string()) field = node;
    return field.has_value();
  })) << screen_reader->dump();
  click(field->x + field->width - 20, field->centre_y());
  ASSERT_NO_FATAL_FAILURE(open_in_folder_dialog("Choose the receive folder", locked));

  const std::string refusal =
      "The chosen folder cannot be written to. The receive folder was not "
      "changed; choose a folder you can write to.";
  EXPECT_TRUE(shown_text(refusal, std::chrono::seconds(10))) << logs_text();
  settle(std::chrono::milliseconds(300));
  picture("settings_unwritable_folder_en");
  EXPECT_EQ(home.read_settings()["recvOut"], inbox.string());
  bool still_shown = false;
  for (const auto& node : screen_reader->showing())
    still_shown = still_shown || node.text == inbox.string();
  EXPECT_TRUE(still_shown) << screen_reader->dump();
}

// A send from the Send page to a nearby desktop whose disk cannot take it: the sending window's
// card, its notification and History name the receiver's shortage, in English.
TEST_F(ReceiveFailures, ASendToADesktopWithAFullDiskNamesTheShortageInEnglish) {
  const fs::path folder = fs::path(source.path()) / "payload";
  test_support::write_file(folder / "big.bin", test_support::random_bytes(3'000'000, 3));
  test_support::HeadlessDesktop receiver(
      ns,
      {{"deviceName", "Receiver Q"},
       {"connectionMode", "direct"},
       {"allowLanDiscovery", "true"},
       {"autoAcceptRequests", "true"},
       {"language", "en"}},
      std::chrono::seconds(90),
      // 4 MiB of which another program already took 2.5 MB: short of the 3 MB that come.
      "mount -t tmpfs -o size=4m kzfull in && head -c 2500000 /dev/zero > in/filler.bin");
  start("en", "Desk S");
  ASSERT_NO_FATAL_FAILURE(send_folder_to_nearby("Receiver Q", folder)) << receiver.output();

  const std::string shortage = "receiver does not have enough free space for the transfer: ";
  auto card = shown_text(shortage, std::chrono::seconds(30), {"Failed", "Send failed"});
  ASSERT_TRUE(card) << logs_text() << receiver.output() << screen_reader->dump();
  EXPECT_NE(card->find(" needed, "), std::string::npos) << *card;
  picture("send_disk_full_card_en");

  ASSERT_TRUE(wait_until([&] { return !notifications().empty(); })) << logs_text();
  EXPECT_NE(notifications().back().find(shortage), std::string::npos) << notifications().back();
  std::vector<ui::TransferRecord> records;
  ASSERT_TRUE(wait_until([&] { return !(records = history()).empty(); }));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].direction, ui::TransferDirection::Sent);
  EXPECT_FALSE(records[0].success);
  // Kept in the window's source words, and shown in English.
  EXPECT_NE(records[0].status.find("详情：接收方没有足够的可用空间："), std::string::npos)
      << records[0].status;
}

}  // namespace
