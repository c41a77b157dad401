// One count everywhere: a desktop sends mixed contents (files, a folder with subfolders, a text, a
// clipboard image, a file gone since it was added) to another desktop's receive service, both
// real engine children on 127.0.0.1 read by the real dispatcher and line interpreter. The send
// list, the request, both cards, both notifications and both History records are read as they
// are shown, and every place's figures (text, images, files, folders, bytes) go into one table
// that must agree with what was sent.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "integration/ui_process/engine_services.h"
#include "support/desktop_fixture.h"
#include "support/files_and_tickets.h"
#include "support/offscreen_qt.h"
#include "ui/composer/clipboard_images.h"
#include "ui/composer/send_list.h"
#include "ui/desktop_services/system_notifications.h"
#include "ui/dispatch/poll_events.h"
#include "ui/events/event_queue.h"
#include "ui/history/history_details.h"
#include "ui/localisation/localisation.h"
#include "ui/publishing/publish.h"
#include "ui/publishing/publish_steps.h"
#include "ui/state/state_cell.h"
#include "ui/tasks/task_rows.h"
#include "ui/transfers/decisions.h"
#include "ui/transfers/receive_starters.h"
#include "ui/transfers/send_starter.h"
#include "ui/values/format.h"
#include "ui/values/send_rows.h"
#include "ui/windows/windows.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::TempDir;

ui_process_test::EngineServices services;

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new test_support::OffscreenQt<QGuiApplication>(
        "integration_ui_counts", [] { services.start(); }));

// What one place tells of a transfer; a place that does not tell a figure leaves it empty.
struct Figures {
  std::optional<bool> text;
  std::optional<uint64_t> images, files, folders;
  std::optional<std::string> bytes;
};

std::string shown(const std::optional<uint64_t>& value) {
  return value ? std::to_string(*value) : "-";
}

std::string describe(const Figures& f) {
  return "text " + (f.text ? std::string(*f.text ? "yes" : "no") : "-") + ", images " +
         shown(f.images) + ", files " + shown(f.files) + ", folders " + shown(f.folders) +
         ", bytes " + f.bytes.value_or("-");
}

// The number in `text` that `pattern`'s one group catches; 0 when the text does not tell it.
uint64_t number_in(const std::string& text, const std::string& pattern) {
  std::smatch found;
  if (!std::regex_search(text, found, std::regex(pattern))) return 0;
  return std::stoull(found[1].str());
}

// The figures of a card's summary or a notification's body, in their Chinese source form:
// "文本 … · 图片 N 张 · 文件 N 个 · 文件夹 N 个 · 共 …".
Figures figures_of_parts(const std::string& text) {
  Figures f;
  f.text = text.find("文本 ") != std::string::npos;
  f.images = number_in(text, "图片 (\\d+) 张");
  f.files = number_in(text, "(?:^| )文件 (\\d+) 个");
  f.folders = number_in(text, "文件夹 (\\d+) 个");
  return f;
}

// A desktop: its state in the cell its handlers share, a main window for the dispatcher, and
// the notifications it would show.
class Desk {
 public:
  TempDir data, out;
  ui::SharedState shared;
  std::shared_ptr<ui::AppWindow> window;
  std::vector<ui::TransferNotificationFacts> notifications;

  Desk() {
    shared = std::make_shared<ui::StateCell>(
        test_support::engine_child_state(data.path(), out.path(), services.rendezvous->url()));
    state().settings["autoAcceptRequests"] = "false";
    state().notify_transfer = [this](const ui::TransferNotificationFacts& facts) {
      notifications.push_back(facts);
    };
    auto main = ui::AppWindow::create();
    EXPECT_TRUE(main) << main.error().report();
    if (main) window = *main;
  }
  ~Desk() {
    for (auto& [key, process] : state().processes) {
      ::kill(process.child.pid(), SIGCONT);
      if (process.child.kill()) process.child.wait();
    }
  }

  ui::AppState& state() { return *shared->borrow(); }

  void pump() {
    QCoreApplication::sendPostedEvents();
    ui::poll_events(*window, state());
  }

  std::string log() {
    std::string text;
    for (const auto& line : state().log_lines) text += line + "\n";
    return text;
  }

  // The one card of a direction, built as the tasks window's pass builds it.
  std::optional<ui::TransferRow> card(bool send) {
    auto rows = ui::task_rows(send ? state().send_tasks : state().receive_tasks, state().sessions,
                              {}, send, state());
    if (rows.cards.size() != 1) return std::nullopt;
    return rows.cards.front();
  }
};

// Ticks both desktops until `done` holds or the limit passes.
bool wait_for(Desk& a, Desk& b, const std::function<bool()>& done,
              std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    a.pump();
    b.pump();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
}

Figures card_figures(const ui::TransferRow& row) {
  Figures f = figures_of_parts(row.summary.toStdString());
  std::smatch total;
  const std::string summary = row.summary.toStdString();
  if (std::regex_search(summary, total, std::regex("共 (.+)$"))) f.bytes = total[1].str();
  return f;
}

Figures notification_figures(const ui::TransferNotificationFacts& facts) {
  auto text = ui::transfer_notification_text(facts, [](const QString& source) { return source; });
  return figures_of_parts(text.body.toStdString());
}

// "文本 {0} 字节  ·  图片 {1} 张  ·  文件夹 {2} 个  ·  文件 {3} 个  ·  共 {4}  ·  单次传输上限 {5}"
Figures request_figures(const std::string& summary) {
  Figures f;
  f.text = number_in(summary, "文本 (\\d+) 字节") > 0;
  f.images = number_in(summary, "图片 (\\d+) 张");
  f.folders = number_in(summary, "文件夹 (\\d+) 个");
  f.files = number_in(summary, "(?:^| )文件 (\\d+) 个");
  std::smatch total;
  if (std::regex_search(summary, total, std::regex("共 (.+?)  ·"))) f.bytes = total[1].str();
  return f;
}

struct Case {
  std::string name;
  std::vector<std::string> loose;       // files listed on their own
  std::vector<std::string> tree;        // files inside the listed folder "tree", if any
  std::vector<std::string> empty_dirs;  // folders inside "tree" without files
  std::vector<std::string> vanished;    // listed files deleted before Send
  std::string text;                     // typed into the message field
  bool image = false;                   // a pasted clipboard image
  Figures expected;                     // what was sent, bytes filled in by the test
  std::string folder_contents;          // the folder's subfolders and files, "N, M"
  uint64_t counted = 0;                 // the cards' counts line total
  bool counts_items = false;            // the counts line is worded in items
  // The engine refuses a send whose file is gone: no request, and only the sender tells of it.
  bool refused = false;
  // More than one item was listed: History titles the entry with the count, as the cards count.
  bool batch = false;
};

// Every place tells what was sent: the figures a place does not tell are left out.
void expect_alike(const std::map<std::string, Figures>& table, Figures expected, uint64_t bytes) {
  expected.bytes = ui::format_bytes(bytes);
  for (const auto& [place, f] : table) {
    SCOPED_TRACE(place + ": " + describe(f));
    EXPECT_EQ(f.text.value_or(*expected.text), *expected.text);
    EXPECT_EQ(f.images.value_or(*expected.images), *expected.images);
    EXPECT_EQ(f.files.value_or(*expected.files), *expected.files);
    EXPECT_EQ(f.folders.value_or(*expected.folders), *expected.folders);
    EXPECT_EQ(f.bytes.value_or(*expected.bytes), *expected.bytes);
  }
}

TEST(CountsEverywhere, MixedSendsAreCountedAlikeInEveryPlace) {
  const std::vector<Case> cases = {
      {"files, a folder with subfolders, a text and an image",
       {"one.bin", "two.bin"},
       // A picture inside a folder is one of its files, not a pasted image.
       {"a.txt", "s1/b.bin", "s1/s2/c.bin", "s1/pic.png", "s3/d.bin"},
       {"s3/empty"},
       {},
       "hello 世界",
       true,
       {true, 1, 7, 1, {}},
       "4, 5",
       // The loose files, the text, the image and the folder's five files.
       9,
       true,
       false,
       true},
      {"files and a file gone since it was added",
       {"kept.bin", "gone.bin"},
       {},
       {},
       {"gone.bin"},
       "",
       false,
       {false, 0, 1, 0, {}},
       "",
       1,
       false,
       true},
      {"a text and an image",
       {},
       {},
       {},
       {},
       "just words",
       true,
       {true, 1, 0, 0, {}},
       "",
       2,
       // A text is no file: the counts line says items.
       true,
       false,
       true},
      {"a single file", {"only.bin"}, {}, {}, {}, "", false, {false, 0, 1, 0, {}}, "", 1, false},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desk sender, receiver;
    ui::start_lan_receive_service(receiver.state(), nullptr);
    ASSERT_TRUE(receiver.state().processes.contains("lan-recv")) << receiver.state().notice;
    ASSERT_TRUE(wait_for(
        sender, receiver,
        [&] { return receiver.state().lan_discovery.announcement().ticket.has_value(); }, 30s))
        << receiver.log();
    ui::PeerDevice peer;
    peer.device_id = "peer-1";
    peer.name = "Receiver";
    peer.ticket =
        test_support::loopback_only(*receiver.state().lan_discovery.announcement().ticket);
    sender.state().lan_peers["peer-1"] = peer;
    sender.state().selected_device = "peer-1";

    // The send list, as the Send page shows it once the folder is counted.
    TempDir source;
    const fs::path src = source.path();
    uint64_t bytes = c.text.size();
    unsigned seed = 1;
    for (const auto& name : c.loose) {
      test_support::write_file(src / name, test_support::random_bytes(1000 * seed, seed));
      ui::add_attachment(sender.state(), (src / name).string(), ui::ContentKind::File, false,
                         std::nullopt);
      bytes += 1000 * seed++;
    }
    if (!c.tree.empty() || !c.empty_dirs.empty()) {
      for (const auto& name : c.tree) {
        test_support::write_file(src / "tree" / name, test_support::random_bytes(700, seed++));
        bytes += 700;
      }
      for (const auto& name : c.empty_dirs) fs::create_directories(src / "tree" / name);
      auto scan = ui::add_attachment(sender.state(), (src / "tree").string(),
                                     ui::ContentKind::Folder, false, std::nullopt);
      ASSERT_TRUE(scan);
      ui::apply_folder_scan(sender.state(), scan->scan_id,
                            ui::scan_folder_stats_with_filter((src / "tree").string(), {}));
    }
    if (c.image) {
      ui::ClipboardImage image{4, 3, std::vector<uint8_t>(4 * 3 * 4, 0x7f)};
      ui::add_clipboard_image(sender.state(), image);
      ASSERT_EQ(sender.state().attachments.back().kind, ui::ContentKind::Image);
      bytes += ui::attachment_size(sender.state().attachments.back());
    }
    // The send list as the user saw it when the items were added.
    ui::publish_send_list(*sender.window, sender.state(), "zh-CN");
    std::map<std::string, Figures> table;
    {
      Figures list;
      const std::string summary = sender.window->get_attachment_summary().toStdString();
      list.files = number_in(summary, "已添加 (\\d+) 个文件");
      list.images = uint64_t(sender.window->get_clipboard_image_count());
      list.folders = uint64_t(sender.window->get_send_folder_count());
      if (c.vanished.empty()) table["send list"] = list;
      EXPECT_EQ(*list.files, *c.expected.files + c.vanished.size()) << summary;
    }
    // What a folder holds, as its row in the send list and its entry in both Histories tell it.
    std::map<std::string, std::string> folder_contents;
    auto contents = [](const std::string& text) {
      std::smatch found;
      if (!std::regex_search(text, found, std::regex("(\\d+)\\D+(\\d+)"))) return text;
      return found[1].str() + ", " + found[2].str();
    };
    for (const auto& row : ui::attachment_rows(sender.state().attachments, "en"))
      if (row.kind == "folder") folder_contents["send list"] = contents(row.info.toStdString());
    for (const auto& name : c.vanished) {
      bytes -= fs::file_size(src / name);
      fs::remove(src / name);
    }

    ASSERT_TRUE(ui::start_send(sender.state(), c.text)) << sender.state().notice;
    if (c.refused) {
      std::optional<ui::TransferRow> card;
      ASSERT_TRUE(wait_for(
          sender, receiver,
          [&] {
            if (auto now = sender.card(true); now && now->status == "失败") card = now;
            return card && !sender.notifications.empty() && !sender.state().history.empty();
          },
          60s))
          << sender.log();
      table["card, sent"] = card_figures(*card);
      table["notification, sent"] = notification_figures(sender.notifications.back());
      expect_alike(table, c.expected, bytes);
      EXPECT_EQ(card->total_count.toStdString(), std::to_string(c.counted));
      EXPECT_EQ(card->counts_items, c.counts_items);
      EXPECT_TRUE(receiver.state().pending_requests.empty());
      continue;
    }

    // The request, as its window and the request list show it; then the user accepts.
    std::string request_key, request_summary;
    ASSERT_TRUE(wait_for(
        sender, receiver,
        [&] {
          for (const auto& request : receiver.state().pending_requests) {
            request_key = request.session_key;
            request_summary = ui::request_summary("zh-CN", request);
            return true;
          }
          return false;
        },
        60s))
        << sender.log() << receiver.log();
    table["request"] = request_figures(request_summary);
    ui::respond_to_request(receiver.state(), request_key, true);

    // Both ends finished: each card complete, each notification given.
    std::optional<ui::TransferRow> sent_card, received_card;
    ASSERT_TRUE(wait_for(
        sender, receiver,
        [&] {
          if (auto card = sender.card(true); card && card->status == "完成") sent_card = card;
          if (auto card = receiver.card(false); card && card->status == "完成")
            received_card = card;
          return sent_card && received_card && !sender.notifications.empty() &&
                 !receiver.notifications.empty();
        },
        60s))
        << sender.log() << receiver.log();
    table["card, sent"] = card_figures(*sent_card);
    table["card, received"] = card_figures(*received_card);
    table["notification, sent"] = notification_figures(sender.notifications.back());
    table["notification, received"] = notification_figures(receiver.notifications.back());
    ASSERT_FALSE(sender.state().history.empty());
    ASSERT_FALSE(receiver.state().history.empty());
    table["history, sent"].bytes = ui::format_bytes(sender.state().history.back().bytes);
    table["history, received"].bytes = ui::format_bytes(receiver.state().history.back().bytes);

    for (auto* desk : {&sender, &receiver})
      for (const auto& item : desk->state().history.back().items)
        if (item.kind == "folder")
          folder_contents[desk == &sender ? "history, sent" : "history, received"] = contents(
              ui::make_history_detail_row(desk->state(), item, "en").file_summary.toStdString());
    EXPECT_EQ(folder_contents.size(), c.folder_contents.empty() ? 0u : 3u);
    for (const auto& [place, text] : folder_contents) EXPECT_EQ(text, c.folder_contents) << place;

    // History's title and summary of a batch count the items the cards count, and read so in
    // every language, with one word for an item.
    for (auto* desk : {&sender, &receiver}) {
      if (!c.batch) continue;
      const ui::TransferRecord& record = desk->state().history.back();
      SCOPED_TRACE(record.title);
      const std::string n = std::to_string(c.counted);
      EXPECT_EQ(record.title, n + " 个项目");
      EXPECT_EQ(record.status, "包含 " + n + " 个项目");
      EXPECT_EQ(ui::ui_text_for_display("en", record.title), n + " items");
      EXPECT_EQ(ui::ui_text_for_display("de", record.title), n + " Elemente");
      EXPECT_EQ(ui::ui_text_for_display("de", record.status), "Enthält " + n + " Elemente");
      EXPECT_EQ(ui::ui_text_for_display("fr", record.title), n + " éléments");
      EXPECT_EQ(ui::ui_text_for_display("ko", record.title), "항목 " + n + "개");
    }

    expect_alike(table, c.expected, bytes);
    // The counts lines of both cards: every item of the send, worded in items with a folder, a
    // text or an image among them.
    for (const auto* card : {&*sent_card, &*received_card}) {
      SCOPED_TRACE(card->direction.toStdString());
      EXPECT_EQ(card->total_count.toStdString(), std::to_string(c.counted));
      EXPECT_EQ(card->completed_count.toStdString(), std::to_string(c.counted));
      EXPECT_EQ(card->counts_items, c.counts_items);
    }
  }
}

}  // namespace
