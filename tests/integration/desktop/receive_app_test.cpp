// The running application's Receive and History pages with real peers: a CLI sender that sends to
// the desktop's identity code, and a pairing-code receive that a CLI host answers. The desktop, its
// children, the peers and a fake rendezvous service share one network namespace with only
// loopback; the pointer answers the cards as a user does.
#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRect>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "desktop_lab.h"
#include "support/files_and_tickets.h"
#include "support/netns.h"
#include "support/process.h"
#include "ui/history/history_file.h"
#include "util/encoding.h"

namespace {

using namespace desktop_lab;
namespace fs = std::filesystem;

// The accent colour of the default theme: the page button and Accept are its only solid areas.
const QColor kAccent("#0f766e");
// The rail's entries, 40 pixels apart from the first at the top.
enum RailEntry { kSendEntry = 0, kReceiveEntry = 1, kHistoryEntry = 2 };

// Cards span the page, 236 pixels narrower than the window from x = 190; a card's last button,
// Accept, is 100 wide and ends 10 pixels inside the card's right edge.
constexpr int kCardRight = 190 + kWidth - 236;
constexpr int kAcceptLeft = kCardRight - 10 - 100;

// The bottom row of the lowest Accept button on the cards, found on a screen picture. Button faces
// are flat colour, so their bottom rows match exactly; the incoming-request window, which may lie
// over the page, has its own Accept elsewhere.
std::optional<int> card_accept_bottom(const QImage& screen) {
  for (int y = std::min(kHeight, screen.height()) - 1; y >= 0; --y) {
    bool face = true;
    for (int x = kAcceptLeft + 6; x < kAcceptLeft + 94 && face; x += 4)
      face = screen.pixelColor(x, y) == kAccent;
    if (face && screen.pixelColor(kAcceptLeft - 3, y) != kAccent &&
        screen.pixelColor(kAcceptLeft + 103, y) != kAccent)
      return y;
  }
  return std::nullopt;
}

// The horizontal extent of the accent-coloured text in `area`: the status line of a request
// card is its only text in that colour. Text pixels blend the colour into the card, so a pixel
// counts by its hue: clearly greener and bluer than it is red.
struct Ink {
  int left = INT_MAX, right = -1, pixels = 0;
  int width() const { return right < left ? 0 : right - left + 1; }
};
Ink accent_ink(const QImage& screen, const QRect& area) {
  Ink ink;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = screen.pixelColor(x, y);
      if (c.green() - c.red() > 40 && c.blue() - c.red() > 30) {
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ++ink.pixels;
      }
    }
  return ink;
}

// How wide a card's status line draws `text`: the window's family at the status line's size.
int status_text_width(const QString& text) {
  ensure_test_application();
  QFont font(QStringLiteral("Segoe UI"));
  font.setPixelSize(12);
  return QFontMetrics(font).tightBoundingRect(text).width();
}

// The pid a child of the desktop got, from the lifecycle log line that assigns it to the job.
std::optional<int> child_pid(const std::vector<std::string>& lifecycle, const std::string& key) {
  static const std::regex line(
      R"(^child process assigned to kill-on-close job; key=(\S+); pid=(\d+)$)");
  std::optional<int> pid;
  for (const auto& entry : lifecycle) {
    std::smatch found;
    if (std::regex_match(entry, found, line) && found[1].str().starts_with(key))
      pid = std::stoi(found[2].str());
  }
  return pid;
}

// Whether a process still runs (a zombie has ended; its parent has yet to collect it).
bool running(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const auto end = text.rfind(')');
  return end != std::string::npos && end + 2 < text.size() && text[end + 2] != 'Z';
}

class ReceiveApp : public testing::Test {
 protected:
  void SetUp() override {
    if (auto why = netns::impossible({"xdotool", "import", "curl"}); !why.empty())
      GTEST_SKIP() << why;
    ns = "kzrecv" + netns::unique_tag();
    ASSERT_TRUE(spaces.add(ns)) << spaces.failure();
    test_support::ProcessSpec fake;
    fake.program = KAVRI_FAKE_RENDEZVOUS;
    rendezvous = std::make_unique<test_support::Child>(netns::inside(ns, fake));
    ASSERT_TRUE(rendezvous->wait_for_output("\n", 10s)) << rendezvous->err();
    const std::string line = rendezvous->out().substr(0, rendezvous->out().find('\n'));
    ASSERT_TRUE(line.starts_with("LISTENING ")) << line;
    url = line.substr(10);
  }

  // Starts the desktop with the page's settings, in the given language and theme.
  void start(const std::string& language, const std::string& theme,
             std::vector<std::string> extra_env = {}) {
    home.write_settings({{"closeAction", "exit"},
                         {"theme", theme},
                         {"language", language},
                         {"connectionMode", "direct"},
                         {"sendRendezvous", url},
                         {"recvRendezvous", url},
                         {"recvOut", out.path()},
                         {"windowX", "0"},
                         {"windowY", "0"},
                         {"windowWidth", std::to_string(kWidth)},
                         {"windowHeight", std::to_string(kHeight)}});
    desktop = std::make_unique<Desktop>(lab, home, std::move(extra_env), ns);
    ASSERT_TRUE(desktop->wait_for_lifecycle(kShown)) << desktop->process().err();
    std::string geometry;
    ASSERT_TRUE(wait_until([&] {
      geometry = here("xdotool search --onlyvisible --name '^RarorUvud$' getwindowgeometry %@");
      return geometry.find("Position: 0,0") != std::string::npos &&
             geometry.find("Geometry: " + std::to_string(kWidth) + "x" + std::to_string(kHeight)) !=
                 std::string::npos;
    })) << geometry;
  }

  std::string here(const std::string& command) { return run_apart(lab.display(), command, ns); }

  // A picture of the screen, kept under the build folder with the given name.
  QImage picture(const std::string& name) {
    const std::string file = std::string(KAVRI_TEST_BINARY_DIR "/") + name + ".png";
    EXPECT_EQ(here("import -window root " + file), "");
    return QImage(QString::fromStdString(file));
  }

  // A click, after which the pointer leaves the window: a pointer that rested where it clicked
  // would open that control's tooltip over whatever lies below and right of it.
  void click(int x, int y) {
    EXPECT_EQ(here("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                   " click 1 mousemove " + std::to_string(kScreenWidth - 30) + " " +
                   std::to_string(kHeight - 90)),
              "");
  }

  // Opens a page from the rail; the chosen entry's face turns white (light) or the page changes.
  // A click that comes before the window takes input is given again.
  void open_page(RailEntry entry, const std::string& face) {
    const int y = 65 + entry * 40 + 18;
    open_page(entry, [&](const QImage& screen) {
      return screen.pixelColor(150, y) == QColor(QString::fromStdString("#" + face));
    });
  }
  // The same, for a page that `arrived` recognises on a screen picture.
  void open_page(RailEntry entry, const std::function<bool(const QImage&)>& arrived) {
    const int y = 65 + entry * 40 + 18;
    bool chosen = false;
    for (int attempt = 0; attempt < 10 && !chosen; ++attempt) {
      click(86, y);
      chosen = wait_until([&] { return arrived(picture("receive_app_rail")); }, 2s);
    }
    ASSERT_TRUE(chosen) << "rail entry " << entry;
  }

  // Waits for a card to show its Accept button and returns the button's bottom row.
  std::optional<int> accept_button(const std::string& picture_name) {
    std::optional<int> found;
    wait_until([&] { return (found = card_accept_bottom(picture(picture_name))).has_value(); },
               20s);
    return found;
  }

  // The ticket the rendezvous holds for the desktop's identity code once it is online there: what
  // a sender that knows only the code looks up before it connects.
  std::string identity_ticket() {
    std::string ticket;
    wait_until(
        [&] {
          const std::string code = home.read_settings()["remoteReceiveCode"];
          if (code.empty()) return false;
          auto answer =
              nlohmann::json::parse(here("curl -s " + url + "/identity/" + code), nullptr, false);
          if (!answer.is_object() || answer.value("online", false) != true ||
              !answer.contains("ticket") || !answer["ticket"].is_string())
            return false;
          ticket = answer["ticket"].get<std::string>();
          return true;
        },
        20s);
    return ticket;
  }

  test_support::Child& peer(std::vector<std::string> args) {
    test_support::ProcessSpec spec = test_support::engine(std::move(args));
    spec.env["XDG_DATA_HOME"] = peer_home.path();
    spec.env["XDG_CONFIG_HOME"] = peer_home.path();
    spec.timeout = 40s;
    peers.push_back(std::make_unique<test_support::Child>(netns::inside(ns, spec)));
    return *peers.back();
  }

  fs::path source_file(const std::string& name, size_t size, unsigned seed) {
    fs::path file = fs::path(source.path()) / name;
    test_support::write_file(file, test_support::random_bytes(size, seed));
    return file;
  }

  std::string lifecycle_text() {
    std::string text;
    for (const auto& line : home.lifecycle()) text += line + "\n";
    for (const auto& entry : fs::recursive_directory_iterator(home.data_dir() / "logs"))
      if (entry.path().filename().string().find("lifecycle") == std::string::npos)
        text += entry.path().string() + ":\n" + test_support::read_file(entry.path()) + "\n";
    return text;
  }

  std::vector<ui::TransferRecord> history() {
    return ui::parse_history_text(test_support::read_file(home.data_dir() / ui::kHistoryFileName))
        .records;
  }

  Lab lab{false};
  netns::Namespaces spaces;
  std::string ns, url;
  std::unique_ptr<test_support::Child> rendezvous;
  Home home;
  test_support::TempDir out, source, peer_home;
  std::unique_ptr<Desktop> desktop;
  std::vector<std::unique_ptr<test_support::Child>> peers;

  void TearDown() override {
    peers.clear();
    desktop.reset();
  }
};

TEST_F(ReceiveApp, ASendToTheIdentityCodeIsAcceptedByThePointer) {
  start("zh-CN", "light");
  const std::string ticket = identity_ticket();
  ASSERT_FALSE(ticket.empty()) << "the identity code never came online";
  open_page(kReceiveEntry, "ffffff");
  picture("receive_app_empty_light_zh");

  const fs::path file = source_file("identity.bin", 150000, 11);
  test_support::Child& sender =
      peer({"send", ticket, file.string(), "--no-relay", "--rendezvous-url", url});
  std::optional<int> accept = accept_button("receive_app_busy_light_zh");
  sender.pump(100ms);
  ASSERT_TRUE(accept) << sender.out() << sender.err() << lifecycle_text();
  click(kAcceptLeft + 50, *accept - 17);
  auto sent = sender.wait(30s);
  EXPECT_EQ(sent.exit_status, 0) << sent.out << sent.err;
  EXPECT_EQ(test_support::read_file(fs::path(out.path()) / "identity.bin"),
            test_support::read_file(file));
  // The card leaves with its button.
  EXPECT_TRUE(
      wait_until([&] { return !card_accept_bottom(picture("receive_app_after_light_zh")); }));
  std::vector<ui::TransferRecord> records;
  ASSERT_TRUE(wait_until([&] { return !(records = history()).empty(); }));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].direction, ui::TransferDirection::Received);
  EXPECT_TRUE(records[0].success);
  EXPECT_EQ(records[0].item_names, std::vector<std::string>{"identity.bin"});
  open_page(kHistoryEntry, "ffffff");
  picture("receive_app_history_light_zh");
}

}  // namespace

// A history written before the start: the page lists it as it is, the first entry opens to its
// picture drawn from the received file with rounded corners, and looking writes nothing.
TEST_F(ReceiveApp, ASeededHistoryShowsItsEntriesAndARealThumbnail) {
  // A flat colour no part of the window uses, so every pixel of it on screen is the thumbnail's.
  const QColor kPicture("#ff00ff");
  const fs::path picture_file = fs::path(out.path()) / "photo.png";
  // The thumbnail's own shape, so the picture reaches its rounded corners.
  QImage flat(212, 112, QImage::Format_RGB32);
  flat.fill(kPicture);
  ASSERT_TRUE(flat.save(QString::fromStdString(picture_file.string())));
  const fs::path album = fs::path(out.path()) / "album";
  fs::create_directories(album / "inner");
  test_support::write_file(album / "inner" / "a.txt", "a");

  const uint64_t now = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count());
  auto record = [&](std::string id, uint64_t age_ms, std::string direction, std::string kind,
                    std::string title, ui::HistoryItemRecord item) {
    ui::TransferRecord r;
    r.id = std::move(id);
    r.time_ms = now - age_ms;
    r.direction = ui::direction_from_word(direction);
    r.kind = std::move(kind);
    r.title = std::move(title);
    r.status = "完成";
    r.success = true;
    r.peer = "Studio";
    r.item_names = {item.name};
    r.items = {std::move(item)};
    return r;
  };
  const std::vector<ui::TransferRecord> seeded = {
      record("r-folder", 3 * 86400000ull, "received", "folder", "album",
             {"album", "", "folder", album.string(), ""}),
      record("r-text", 2 * 3600000ull, "sent", "text", "<b>note</b>",
             {"<b>note</b>", "", "text", "", "<b>bold?</b> plain text"}),
      record("r-image", 60000, "received", "image", "photo.png",
             {"photo.png", "", "image", picture_file.string(), ""}),
  };
  fs::create_directories(home.data_dir());
  test_support::write_file(home.data_dir() / ui::kHistoryFileName, ui::history_file_text(seeded));
  const std::string written = test_support::read_file(home.data_dir() / ui::kHistoryFileName);

  start("zh-CN", "light", {"QT_QUICK_BACKEND="});
  open_page(kHistoryEntry, "ffffff");
  // The page can show before its list is laid out: the newest entry's chevron is drawn first.
  const int chevron_x = kCardRight + 15 - 20, chevron_y = 178;
  QImage listed;
  ASSERT_TRUE(wait_until([&] {
    listed = picture("receive_app_history_seeded_light_zh");
    for (int y = chevron_y - 6; y <= chevron_y + 6; ++y)
      for (int x = chevron_x - 6; x <= chevron_x + 6; ++x)
        if (listed.pixelColor(x, y).lightness() < 140) return true;
    return false;
  }));
  const auto count = [&](const QImage& screen) {
    int found = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) found += screen.pixelColor(x, y) == kPicture;
    return found;
  };
  EXPECT_EQ(count(listed), 0) << "no picture before the entry opens";

  // The newest entry, under the first group label, opens with its chevron at the card's right.
  click(chevron_x, chevron_y);
  // The entry grows over 220 ms and cuts its details off straight while it grows: the picture is
  // read once the pictures have shown it alike for longer than the growth takes, since a busy
  // machine can hold the growth still for the time between two pictures.
  QImage opened;
  int previous = -1;
  auto alike_since = std::chrono::steady_clock::now();
  ASSERT_TRUE(wait_until(
      [&] {
        const int now = count(opened = picture("receive_app_history_expanded_thumbnail_light_zh"));
        if (now != previous) alike_since = std::chrono::steady_clock::now();
        previous = now;
        return now > 2000 && std::chrono::steady_clock::now() - alike_since >= 600ms;
      },
      10s));
  // The thumbnail's box: its corners are cut round, its middle is the picture itself.
  int first = kWidth;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (opened.pixelColor(x, y) == kPicture) first = std::min(first, x);
  // The first thumbnail alone: thumbnails stand 116 pixels apart.
  int left = kWidth, right = -1, top = kHeight, bottom = -1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = first; x < first + 110; ++x)
      if (opened.pixelColor(x, y) == kPicture) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  EXPECT_NE(opened.pixelColor(left, top), kPicture);
  EXPECT_NE(opened.pixelColor(right, bottom), kPicture);
  EXPECT_EQ(opened.pixelColor((left + right) / 2, (top + bottom) / 2), kPicture);
  EXPECT_EQ(opened.pixelColor((left + right) / 2, top), kPicture);
  EXPECT_EQ(opened.pixelColor(left, (top + bottom) / 2), kPicture);
  // Opening the page and the entry wrote nothing.
  EXPECT_EQ(test_support::read_file(home.data_dir() / ui::kHistoryFileName), written);
}

// A receive with a pairing code, typed into the page's dialog: the desktop claims the room a CLI
// host made, the host's request comes to a card, and Accept on the card takes the file.
TEST_F(ReceiveApp, APairingCodeTypedInTheDialogReceivesFromAHostAfterAccept) {
  const fs::path file = source_file("hosted.bin", 120000, 12);
  test_support::Child& host =
      peer({"host", "--room-code", "HOST42", "--no-relay", "--rendezvous-url", url});
  host.write_stdin("file\t" + util::base64url_encode(file.string()) + "\n.\n");
  ASSERT_TRUE(host.wait_for_output("empty room ready", 20s)) << host.out() << host.err();

  start("zh-CN", "light");
  open_page(kReceiveEntry, "ffffff");
  // The page button opens the dialog, whose field takes the keys; Return confirms.
  click(278, 214);
  // The dialog's card lies over the page's white, where the empty list's hint ends.
  ASSERT_TRUE(wait_until(
      [&] { return picture("receive_app_dialog").pixelColor(580, 300) != QColor(Qt::white); }, 5s));
  picture("receive_app_pairing_dialog_light_zh");
  EXPECT_EQ(here("xdotool type --delay 20 host-42 && xdotool key Return"), "");
  ASSERT_TRUE(desktop->wait_for_lifecycle("starting child process; key=recv:", 10s))
      << lifecycle_text();

  std::optional<int> accept = accept_button("receive_app_code_request_light_zh");
  host.pump(100ms);
  ASSERT_TRUE(accept) << host.out() << host.err() << lifecycle_text();
  click(kAcceptLeft + 50, *accept - 17);
  auto hosted = host.wait(30s);
  EXPECT_EQ(hosted.exit_status, 0) << hosted.out << hosted.err;
  EXPECT_EQ(test_support::read_file(fs::path(out.path()) / "hosted.bin"),
            test_support::read_file(file));
  EXPECT_TRUE(
      wait_until([&] { return !card_accept_bottom(picture("receive_app_code_after_light_zh")); }));
}

// Decline on a sender's card: the card says it is declining and offers no button until the
// receiver has answered, then leaves; the sender fails with the receiver's refusal and nothing
// lands. The answer goes through the LAN receive child, which the test holds still for a moment so
// the card's passing state can be seen at all.
TEST_F(ReceiveApp, DeclineOnTheCardRefusesTheSender) {
  start("zh-CN", "light");
  const std::string ticket = identity_ticket();
  ASSERT_FALSE(ticket.empty()) << "the identity code never came online";
  open_page(kReceiveEntry, "ffffff");
  const std::optional<int> service = child_pid(home.lifecycle(), "lan-recv");
  ASSERT_TRUE(service) << lifecycle_text();

  const fs::path file = source_file("declined.bin", 90000, 13);
  test_support::Child& sender =
      peer({"send", ticket, file.string(), "--no-relay", "--rendezvous-url", url});
  std::optional<int> accept = accept_button("receive_app_decline_card_light_zh");
  sender.pump(100ms);
  ASSERT_TRUE(accept) << sender.out() << sender.err() << lifecycle_text();
  // The buttons' row and, above it, the status line's band.
  const int row_top = *accept - 35;
  // Left of the incoming-request window, which the desktop centres over its main window.
  const QRect status_band(192, row_top - 90, 140, 89);
  QImage undecided = picture("receive_app_decline_card_light_zh");
  EXPECT_NEAR(accent_ink(undecided, status_band).width(),
              status_text_width(QStringLiteral("等待你确认")), 3);

  ASSERT_EQ(::kill(*service, SIGSTOP), 0);
  // Decline is the toolkit button 16 pixels left of Accept.
  click(kAcceptLeft - 16 - 20, *accept - 17);
  const int declining_width = status_text_width(QStringLiteral("正在拒绝请求…"));
  QImage declining;
  const bool shown = wait_until(
      [&] {
        declining = picture("receive_app_declining_light_zh");
        return !card_accept_bottom(declining) &&
               std::abs(accent_ink(declining, status_band).width() - declining_width) <= 3;
      },
      10s);
  ::kill(*service, SIGCONT);
  ASSERT_TRUE(shown) << accent_ink(declining, status_band).width() << " vs " << declining_width;
  // Where the buttons stood the card has closed up: only its face and its bottom edge remain.
  int stray = 0;
  for (int y = row_top; y < row_top + 36; ++y)
    for (int x = kAcceptLeft - 120; x < kCardRight - 20; ++x) {
      const QColor c = declining.pixelColor(x, y);
      stray += c != QColor(Qt::white) && c != QColor("#e7e9ed");
    }
  EXPECT_EQ(stray, 0) << "a button is still drawn";

  auto refused = sender.wait(30s);
  EXPECT_NE(refused.exit_status, 0);
  EXPECT_NE((refused.out + refused.err).find("receiver declined the transfer"), std::string::npos)
      << refused.out << refused.err;
  EXPECT_TRUE(wait_until(
      [&] { return accent_ink(picture("receive_app_declined_light_zh"), status_band).pixels == 0; },
      10s));
  EXPECT_TRUE(fs::is_empty(out.path()));
}

// A receive started with a pairing code, as the page's dialog starts it, waits on its own card
// for a sender that never comes; the card's Cancel ends the child, the card leaves and nothing
// lands. The room is one a sender made and has not used yet, so the claim succeeds and the child
// waits.
TEST_F(ReceiveApp, CancelOnACodeReceiveCardEndsItsChild) {
  ASSERT_NE(here("curl -sf -X POST -d '{\"code\":\"WAIT42\"}' " + url + "/room"), "");
  start("zh-CN", "light");
  open_page(kReceiveEntry, "ffffff");
  click(278, 214);
  ASSERT_TRUE(wait_until(
      [&] { return picture("receive_app_dialog").pixelColor(580, 300) != QColor(Qt::white); }, 5s));
  EXPECT_EQ(here("xdotool type --delay 20 wait-42 && xdotool key Return"), "");
  ASSERT_TRUE(
      desktop->wait_for_lifecycle("child process assigned to kill-on-close job; key=recv:", 10s))
      << lifecycle_text();
  const std::optional<int> receiver = child_pid(home.lifecycle(), "recv:");
  ASSERT_TRUE(receiver) << lifecycle_text();
  // The child has claimed the room: it waits for the sender there.
  ASSERT_TRUE(wait_until(
      [&] {
        auto room = nlohmann::json::parse(here("curl -s " + url + "/room/WAIT42"), nullptr, false);
        return room.is_object() && room.value("state", "") == "claimed";
      },
      20s));

  // The card: its bottom edge is the lowest line in the cards' border colour below the list's
  // header; its one button ends 10 pixels inside its right edge and 10 above its bottom.
  std::optional<int> bottom;
  QImage waiting;
  ASSERT_TRUE(wait_until(
      [&] {
        waiting = picture("receive_app_code_waiting_light_zh");
        bottom.reset();
        for (int y = 300; y < kHeight - 60; ++y)
          if (waiting.pixelColor(kCardRight - 150, y) == QColor("#e7e9ed")) bottom = y;
        return bottom.has_value();
      },
      10s));
  EXPECT_TRUE(running(*receiver));
  // Left of the tasks window, which opens over the page's middle when the receive starts.
  const QRect status_band(192, *bottom - 10 - 36 - 60, 46, 60);
  EXPECT_GT(accent_ink(waiting, status_band).pixels, 0) << "the card shows its waiting status";
  click(kCardRight - 10 - 20, *bottom - 10 - 18);
  EXPECT_TRUE(wait_until([&] { return !running(*receiver); }, 10s)) << lifecycle_text();
  // The card leaves: no edge of it remains in the column read, right of the tasks window.
  EXPECT_TRUE(wait_until(
      [&] {
        QImage screen = picture("receive_app_code_cancelled_light_zh");
        for (int y = 250; y < kHeight - 60; ++y)
          if (screen.pixelColor(kCardRight - 150, y) == QColor("#e7e9ed")) return false;
        return true;
      },
      10s));
  EXPECT_TRUE(fs::is_empty(out.path()));
}

// Where the History page lies in the window: its left edge, the top of its toolbar row, and the
// entries' geometry, each card 220 pixels narrower than the window.
constexpr int kPageLeft = 190;
constexpr int kToolbarTop = 88;
constexpr int kEntryWidth = kWidth - 220;
// The management bar below the toolbar moves the list down by this much.
constexpr int kManagementShift = 44;

// The entries a screen shows, by their direction badges: round faces in the direction's colour
// at the card's left, 42 pixels across. The column read passes beside the badge's icon.
struct Listed {
  int sent = 0, received = 0;
  std::vector<int> centres;  // each badge's middle row, top to bottom
  bool operator==(const std::pair<int, int>& counts) const {
    return sent == counts.first && received == counts.second;
  }
};
std::ostream& operator<<(std::ostream& out, const Listed& listed) {
  return out << listed.sent << " sent, " << listed.received << " received";
}
Listed listed_entries(const QImage& screen, bool dark) {
  const QColor sent(dark ? "#1d3b37" : "#e4f3f0"), received(dark ? "#26364b" : "#eaf0fa");
  const int x = kPageLeft + 12 + 6;
  Listed listed;
  int run = 0;
  QColor colour;
  for (int y = kToolbarTop + 36; y <= kHeight; ++y) {
    const QColor c = y < kHeight ? screen.pixelColor(x, y) : QColor();
    if (run > 0 && c == colour) {
      ++run;
      continue;
    }
    if (run >= 10) {
      (colour == sent ? listed.sent : listed.received) += 1;
      listed.centres.push_back(y - 1 - run / 2);
    }
    run = c == sent || c == received ? 1 : 0;
    colour = c;
  }
  return listed;
}

// A history of five entries over three days, oldest first as the file keeps them; the page lists
// the newest first: a batch of a text, a kept file, a deleted file and a folder, then a received
// report, a sent text, a received folder and a sent report.
struct SeededHistory {
  std::vector<ui::TransferRecord> records;
  std::string text;  // the batch's text
};
SeededHistory seed_history(const fs::path& folder) {
  const fs::path kept = folder / "keep.txt";
  const fs::path gone = folder / "gone.txt";
  const fs::path album = folder / "album";
  const fs::path report = folder / "report.pdf";
  test_support::write_file(kept, "kept");
  test_support::write_file(report, "%PDF");
  fs::create_directories(album / "inner");
  test_support::write_file(album / "inner" / "a.txt", "a");
  // More lines than the text area shows, with a tab, markup and wide characters.
  std::string text;
  for (int line = 1; line <= 12; ++line)
    text += "line " + std::to_string(line) + "\t<b>第" + std::to_string(line) + "行</b>\n";
  text += "end";

  const uint64_t now = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count());
  auto record = [&](std::string id, uint64_t age_ms, std::string direction, std::string kind,
                    std::string title, std::vector<ui::HistoryItemRecord> items) {
    ui::TransferRecord r;
    r.id = std::move(id);
    r.time_ms = now - age_ms;
    r.direction = ui::direction_from_word(direction);
    r.kind = std::move(kind);
    r.title = r.status = std::move(title);
    r.success = true;
    r.peer = r.target = "Studio";
    for (const auto& item : items) r.item_names.push_back(item.name);
    if (r.direction == ui::TransferDirection::Received && items.size() == 1)
      r.location = items[0].path;
    r.items = std::move(items);
    return r;
  };
  constexpr uint64_t kDay = 86400000;
  const std::vector<ui::TransferRecord> seeded = {
      record("h-sent-file", 3 * kDay, "sent", "file", "report-final.pdf",
             {{"report-final.pdf", "", "file", "/nowhere/report-final.pdf", ""}}),
      record("h-recv-folder", 2 * kDay, "received", "folder", "album",
             {{"album", "", "folder", album.string(), ""}}),
      record("h-sent-text", 3 * 3600000, "sent", "text", "note",
             {{"note", "", "text", "", "quarterly"}}),
      record("h-recv-file", 2 * 3600000, "received", "file", "report.pdf",
             {{"report.pdf", "", "file", report.string(), ""}}),
      record("h-batch", 60000, "sent", "batch", "mixed",
             {{"note", "", "text", "", text},
              {"keep.txt", "", "file", kept.string(), ""},
              {"gone.txt", "", "file", gone.string(), ""},
              {"album", "", "folder", album.string(), ""}}),
  };
  return {seeded, text};
}

// A seeded history on the History page: the tabs and the search list exactly the entries of the
// file they name, and none of that writes the file; the opened entry shows its text, file and
// folder rows with a reveal control only where the item is still on disk, and its copy control
// puts the whole text on the clipboard; in management mode a delete request alone removes
// nothing, and the confirmed deletion rewrites the file without exactly the chosen lines.
TEST_F(ReceiveApp, TheHistoryPageFiltersManagesAndDeletesASeededFile) {
  if (auto why = netns::impossible({"xclip"}); !why.empty()) GTEST_SKIP() << why;
  const SeededHistory history = seed_history(out.path());
  const std::vector<ui::TransferRecord>& seeded = history.records;
  const std::string& text = history.text;
  const fs::path history_file = home.data_dir() / ui::kHistoryFileName;
  fs::create_directories(home.data_dir());
  test_support::write_file(history_file, ui::history_file_text(seeded));
  const std::string written = test_support::read_file(history_file);

  start("zh-CN", "light");
  open_page(kHistoryEntry, "ffffff");
  Listed shown;
  auto lists = [&](std::pair<int, int> counts, const std::string& name) {
    return wait_until([&] { return (shown = listed_entries(picture(name), false)) == counts; }, 5s);
  };
  EXPECT_TRUE(lists({3, 2}, "receive_app_history_list_light_zh")) << shown;
  const std::vector<int> centres = shown.centres;
  ASSERT_EQ(centres.size(), 5u);

  // The tabs: "我发送的", "我接收的", then "全部" again.
  const int tab_y = kToolbarTop + 18;
  click(kPageLeft + 74 + 46, tab_y);
  EXPECT_TRUE(lists({3, 0}, "receive_app_history_tab")) << shown;
  click(kPageLeft + 167 + 55, tab_y);
  EXPECT_TRUE(lists({0, 2}, "receive_app_history_tab")) << shown;
  // The search, typed: two entries name a report, one of them received; with the sent tab, one.
  click(kPageLeft + 286 + 100, tab_y);
  EXPECT_EQ(here("xdotool type --delay 30 REPORT"), "");
  EXPECT_TRUE(lists({0, 1}, "receive_app_history_search")) << shown;
  click(kPageLeft + 1 + 36, tab_y);
  EXPECT_TRUE(lists({1, 1}, "receive_app_history_search")) << shown;
  click(kPageLeft + 286 + 100, tab_y);
  EXPECT_EQ(here("xdotool type --delay 30 zz"), "");
  EXPECT_TRUE(lists({0, 0}, "receive_app_history_empty_light_zh")) << shown;
  EXPECT_EQ(here("xdotool key ctrl+a BackSpace"), "");
  EXPECT_TRUE(lists({3, 2}, "receive_app_history_search")) << shown;
  EXPECT_EQ(test_support::read_file(history_file), written) << "filters wrote the file";

  // The newest entry opens below its badge: a text block of 106 pixels, then rows of 50, 50 and
  // 58 for the kept file, the deleted file and the folder, 6 apart.
  const int body_top = centres[0] - 25;
  click(kPageLeft + kEntryWidth - 4 - 16, body_top + 4 + 16);
  const int details_top = body_top + 78;
  const int detail_left = kPageLeft + 4 + 52 + 12, detail_width = kEntryWidth - 8 - 52 - 24;
  // The column of the rows' reveal controls and of the text block's copy control.
  const auto controls_at = [&](const QImage& screen, int top, int height) {
    return accent_ink(screen, QRect(detail_left + detail_width - 44, top, 36, height)).pixels;
  };
  // The entry grows for 220 ms, its details cut off straight meanwhile: it is read once two
  // pictures in a row show it alike.
  const QRect entry(kPageLeft, body_top, kEntryWidth, 78 + 282);
  QImage opened, before;
  ASSERT_TRUE(wait_until(
      [&] {
        before = opened;
        opened = picture("receive_app_history_details_light_zh");
        return controls_at(opened, details_top + 224, 58) > 20 && !before.isNull() &&
               opened.copy(entry) == before.copy(entry);
      },
      10s));
  EXPECT_GT(controls_at(opened, details_top + 106 - 42, 36), 20) << "the copy control";
  EXPECT_GT(controls_at(opened, details_top + 112, 50), 20) << "reveal for the kept file";
  EXPECT_EQ(controls_at(opened, details_top + 168, 50), 0) << "reveal for the deleted file";
  EXPECT_GT(controls_at(opened, details_top + 224, 58), 20) << "reveal for the folder";
  // Text in the text block, and a name in each row.
  const auto dark_ink = [&](int top, int height) {
    int found = 0;
    for (int y = top; y < top + height; ++y)
      for (int x = detail_left + 40; x < detail_left + 400; ++x)
        found += opened.pixelColor(x, y).lightness() < 100;
    return found;
  };
  for (auto [top, height] :
       {std::pair{0, 106}, std::pair{112, 50}, std::pair{168, 50}, std::pair{224, 58}})
    EXPECT_GT(dark_ink(details_top + top, height), 30) << "the detail at " << top;
  // Copy: the whole text, not the part the block shows.
  click(detail_left + detail_width - 42 + 18, details_top + 106 - 42 + 18);
  std::string copied;
  EXPECT_TRUE(
      wait_until([&] { return (copied = here("xclip -o -selection clipboard")) == text; }, 5s))
      << copied;
  EXPECT_EQ(test_support::read_file(history_file), written) << "opening wrote the file";
  // Closed again, the entries stand where they stood.
  click(kPageLeft + kEntryWidth - 4 - 16, body_top + 4 + 16);
  EXPECT_TRUE(wait_until(
      [&] {
        return listed_entries(picture("receive_app_history_closed"), false).centres == centres;
      },
      5s));

  // Management: the selection boxes stand where the badges stood, the list 44 pixels lower.
  const int manage_x = kPageLeft + 286 + (kWidth - 208 - 278 - 78 - 16) + 8 + 39;
  click(manage_x, tab_y);
  ASSERT_TRUE(wait_until(
      [&] { return listed_entries(picture("receive_app_history_manage"), false).centres.empty(); },
      5s));
  const int delete_x = kPageLeft + (kWidth - 208) - 90 - 8 - 74, bar_y = kToolbarTop + 44 + 18;
  // Nothing chosen: the delete button does nothing.
  click(delete_x, bar_y);
  // The received file and the sent text, the second and third entries.
  click(kPageLeft + 12 + 21, centres[1] + kManagementShift);
  click(kPageLeft + 12 + 21, centres[2] + kManagementShift);
  picture("receive_app_history_management_light_zh");
  click(delete_x, bar_y);
  // The dialog's red confirm button, the only solid red below the management bar.
  std::optional<QPoint> confirm;
  ASSERT_TRUE(wait_until(
      [&] {
        QImage screen = picture("receive_app_history_delete_dialog_light_zh");
        int left = kWidth, right = -1, top = kHeight, bottom = -1;
        for (int y = bar_y + 30; y < kHeight; ++y)
          for (int x = 0; x < kWidth; ++x)
            if (screen.pixelColor(x, y) == QColor("#b42318")) {
              left = std::min(left, x), right = std::max(right, x);
              top = std::min(top, y), bottom = std::max(bottom, y);
            }
        if (right - left < 60) return false;
        confirm = QPoint((left + right) / 2, (top + bottom) / 2);
        return true;
      },
      5s));
  // Asked, not confirmed: the file stands.
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(test_support::read_file(history_file), written) << "a request alone deleted";
  click(confirm->x(), confirm->y());
  std::vector<std::string> expected;
  for (const auto& r : seeded)
    if (r.id != "h-recv-file" && r.id != "h-sent-text") expected.push_back(ui::history_line(r));
  std::string left_over;
  EXPECT_TRUE(wait_until(
      [&] { return (left_over = test_support::read_file(history_file)) != written; }, 5s));
  std::vector<std::string> lines;
  std::istringstream rest(left_over);
  for (std::string line; std::getline(rest, line);) lines.push_back(line);
  EXPECT_EQ(lines, expected);
  click(manage_x, tab_y);
  EXPECT_TRUE(lists({2, 1}, "receive_app_history_after_delete_light_zh")) << shown;
}

// Both pages in each language and scheme, kept as pictures under the build folder: the Receive
// page empty and with a sender's request above a code receive's card, the History page's list, an
// opened entry, management mode and the empty state. The page's surfaces take the scheme's
// colours.
struct Look {
  std::string language, theme;
};
void PrintTo(const Look& look, std::ostream* out) {
  *out << look.language << ' ' << look.theme;
}
class ReceiveAppLooks : public ReceiveApp, public testing::WithParamInterface<Look> {};

TEST_P(ReceiveAppLooks, PicturesBothPages) {
  const Look look = GetParam();
  const bool dark = look.theme == "dark";
  const std::string suffix = "_" + look.theme + "_" + (look.language == "en" ? "en" : "zh");
  const QColor surface(dark ? "#182229" : "#ffffff"), card(dark ? "#202d35" : "#ffffff");
  const SeededHistory history = seed_history(out.path());
  fs::create_directories(home.data_dir());
  test_support::write_file(home.data_dir() / ui::kHistoryFileName,
                           ui::history_file_text(history.records));
  ASSERT_NE(here("curl -sf -X POST -d '{\"code\":\"LOOK42\"}' " + url + "/room"), "");
  start(look.language, look.theme);

  // The History page first: the windows a receive opens would lie over it.
  open_page(kHistoryEntry,
            [&](const QImage& screen) { return listed_entries(screen, dark).centres.size() == 5; });
  QImage list = picture("receive_app_history_list" + suffix);
  const Listed listed = listed_entries(list, dark);
  ASSERT_EQ(listed.centres.size(), 5u);
  EXPECT_EQ(listed, std::make_pair(3, 2));
  const int body_top = listed.centres[0] - 25;
  EXPECT_EQ(list.pixelColor(kPageLeft + 600, body_top + 40), card);
  EXPECT_EQ(list.pixelColor(kWidth - 10, kHeight - 60), surface);
  click(kPageLeft + kEntryWidth - 4 - 16, body_top + 4 + 16);
  const int folder_top = body_top + 78 + 224;
  const int reveal_left = kPageLeft + 4 + 52 + 12 + kEntryWidth - 8 - 52 - 24 - 44;
  const QRect entry(kPageLeft, body_top, kEntryWidth, 78 + 282);
  QImage opened, before;
  EXPECT_TRUE(wait_until(
      [&] {
        before = opened;
        opened = picture("receive_app_history_expanded" + suffix);
        return accent_ink(opened, QRect(reveal_left, folder_top, 36, 58)).pixels > 20 &&
               !before.isNull() && opened.copy(entry) == before.copy(entry);
      },
      10s));
  const int manage_x = kPageLeft + 286 + (kWidth - 208 - 278 - 78 - 16) + 8 + 39;
  const int tab_y = kToolbarTop + 18;
  click(manage_x, tab_y);
  ASSERT_TRUE(wait_until(
      [&] { return listed_entries(picture("receive_app_rail"), dark).centres.empty(); }, 5s));
  click(kPageLeft + 12 + 21, listed.centres[0] + kManagementShift);
  std::this_thread::sleep_for(300ms);
  picture("receive_app_history_management" + suffix);
  // Out of management, the badges are back (the opened entry pushes the last one out of view).
  click(manage_x, tab_y);
  ASSERT_TRUE(wait_until(
      [&] { return !listed_entries(picture("receive_app_rail"), dark).centres.empty(); }, 5s));
  click(kPageLeft + 286 + 100, tab_y);
  EXPECT_EQ(here("xdotool type --delay 20 zzz"), "");
  EXPECT_TRUE(wait_until(
      [&] {
        return listed_entries(picture("receive_app_history_empty" + suffix), dark).centres.empty();
      },
      5s));

  // The Receive page's one accent button, the page button under the pairing block.
  open_page(kReceiveEntry, [](const QImage& screen) {
    for (int x = 195; x < 360; ++x)
      if (screen.pixelColor(x, 214) == kAccent) return true;
    return false;
  });
  QImage empty = picture("receive_app_receive_empty" + suffix);
  EXPECT_EQ(empty.pixelColor(kWidth - 30, 30), surface);
  const std::string ticket = identity_ticket();
  ASSERT_FALSE(ticket.empty()) << "the identity code never came online";
  click(278, 214);
  ASSERT_TRUE(wait_until(
      [&] { return picture("receive_app_dialog").pixelColor(580, 300) != surface; }, 5s));
  EXPECT_EQ(here("xdotool type --delay 20 look-42 && xdotool key Return"), "");
  ASSERT_TRUE(desktop->wait_for_lifecycle("starting child process; key=recv:", 10s));
  const fs::path file = source_file("look.bin", 1000, 14);
  peer({"send", ticket, file.string(), "--no-relay", "--rendezvous-url", url});
  const std::optional<int> accept = accept_button("receive_app_receive_busy" + suffix);
  ASSERT_TRUE(accept) << lifecycle_text();
  // The request card's face above its Accept, right of the windows over the page's middle.
  EXPECT_EQ(picture("receive_app_receive_busy" + suffix).pixelColor(kCardRight - 60, *accept - 50),
            card);
}

INSTANTIATE_TEST_SUITE_P(Looks, ReceiveAppLooks,
                         testing::Values(Look{"zh-CN", "light"}, Look{"zh-CN", "dark"},
                                         Look{"en", "light"}, Look{"en", "dark"}),
                         [](const testing::TestParamInfo<Look>& info) {
                           return info.param.theme + (info.param.language == "en" ? "En" : "Zh");
                         });
