// The Help page in all eight window languages, switched live on the open page: every text is the
// language's own, the page measures itself anew, and at the narrowest window no text runs past
// the page's visible width.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ui/windows/window_language.h"
#include "ui/windows/windows.h"

namespace {

// Each text of the page, source first, and its English wording.
const std::map<QString, QString> kEnglish = {
    {"帮助", "Help"},
    {"根据你和对方的网络关系，选择适合的连接方式。",
     "Choose a connection method based on your network connection to the other person."},
    {"为什么传得快，也更安全", "Why transfers are fast and secure"},
    {"自动选择传输路径，并对文件内容加密。",
     "RarorUvud selects a transfer path and encrypts file contents in transit."},
    {"传输流程：准备内容 → 对方确认 → 开始传输",
     "Transfer flow: choose content → the other person approves → transfer starts"},
    {"客户端下载", "Download RarorUvud"},
    {"选择你的设备平台，前往对应下载页面。", "Choose your platform to visit its download page."},
    {"PC 版", "PC"},
    {"Linux 版", "Linux"},
    {"macOS 版", "macOS"},
    {"Android 版", "Android"},
    {"iPad / iPhone 版", "iPad / iPhone"},
    {"自己的设备互传", "Transfer between your own devices"},
    {"手机与 PC", "Phone and PC"},
    {"同一局域网时直接选择设备；异地常用时添加为常用设备。",
     "Select nearby devices on the same LAN; add remote devices to favorites."},
    {"两台设备都打开 RarorUvud。", "Open RarorUvud on both devices."},
    {"同一局域网：在“发送”页选择“附近设备”。",
     "Same local network: select a nearby device on the Send page."},
    {"常用设备：添加对方一次，之后直接选择。",
     "Favorite device: add the other person once, then select them directly next time."},
    {"手机与 PC 的使用方式相同；接收方确认后开始传输。",
     "Same steps on phones and PCs. Transfer starts after approval."},
    {"与局域网同事互传", "Transfer with a coworker on your local network"},
    {"附近设备", "Nearby devices"},
    {"适合办公室同一局域网内的临时传输。",
     "For quick transfers with coworkers on the same office network."},
    {"双方连接到同一局域网。", "Connect both devices to the same local network."},
    {"接收方在“设置”中开启“允许周围的人发现我”。",
     "On the receiving device, enable “Allow nearby people to find me” in Settings."},
    {"发送方刷新列表，选择同事设备并发送。",
     "Refresh the nearby devices list, select your coworker's device, and send."},
    {"对方会看到请求摘要，并可确认或拒绝。",
     "The other person can review the request and approve or decline it."},
    {"与远程用户互传", "Transfer with someone remotely"},
    {"常用设备", "Favorite devices"},
    {"临时连接可用配对码；频繁互传可添加为常用设备。",
     "Use a code once, or save a favorite device for regular transfers."},
    {"临时传输：发送方创建配对码，对方在“接收”页输入。",
     "One-time transfer: the sender creates a code for the receiver to enter."},
    {"经常互传：双方分享“设置”页的身份码。",
     "For regular transfers: both people share their identity code from Settings."},
    {"在“发送”页添加并验证对方为常用设备。",
     "Add and verify the other person as a favorite device on the Send page."},
    {"添加后直接选择常用设备；双向互传时双方各添加一次。",
     "Add and select the other device. For two-way transfers, add each other on both devices."},
    {"P2P 优先，传输路径更短", "P2P first for a shorter transfer path"},
    {"双方设备尽量直接连接，减少中转延迟。",
     "Devices connect directly when possible, reducing relay latency."},
    {"发送设备", "Sender"},
    {"P2P 直连优先", "P2P direct connection first"},
    {"接收设备", "Receiver"},
    {"直连受限时，自动使用延迟较低的可用中继继续传输。",
     "If direct transfer is unavailable, use a low-latency relay."},
    {"可在设置中添加自定义中继，改善特定网络下的中转表现。",
     "Add a relay in Settings to improve transfers on a specific network."},
    {"文件内容端到端加密", "End-to-end encryption for file contents"},
    {"文件、文本和图片都通过端到端加密连接传输。",
     "Files, text, and images are transferred over an end-to-end encrypted connection."},
    {"内容在发送设备加密，只能由接收设备解密。",
     "Content is encrypted on the sending device and can only be decrypted by the receiving "
     "device."},
    {"中继只转发加密数据，无法读取文件内容。",
     "Relays only forward encrypted data and cannot read file contents."},
};
// Shown as they are in every language.
const std::set<QString> kFixed = {"→", "1", "2", "3"};
// Names that a translation may share with English. The German text for "macOS 版" has to differ
// from the source but may well be "macOS", so these are exempt from the comparison with the
// English wording.
const std::set<QString> kPlatformNames = {"PC", "Linux", "macOS", "Android", "iPad / iPhone"};
// For these languages no wording is listed here; the test can only tell that a text is neither the
// Chinese source nor the English one.
const std::vector<std::string> kOthers = {"de", "es", "fr", "it", "ja", "ko"};

// The item belongs to the scene and is only borrowed, so an entry is of use only while the page
// keeps that item.
struct ShownText {
  QString key;  // where it is: the object names from the page down
  QQuickItem* item = nullptr;
};

// Handling one event can post others, hence several passes. It waits for no particular result;
// where one can be observed, settle_until() is the better choice.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Lets the toolkit run until `done` holds (or 5 s have passed).
bool settle_until(const std::function<bool()>& done) {
  // The steady clock is used so that a change of the system time can neither shorten nor stretch
  // the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    // The deadline is looked at only after `done` has failed, so a condition that already holds
    // returns true at once without running any events.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Event processing returns early when nothing is pending; the short sleep keeps the loop from
    // using a full processor core while it waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Searches depth first, with the root itself included, and returns the first match or null. Names
// such as "card_icon" occur in several cards, so callers find the card first and search within it.
QQuickItem* find_item(QQuickItem* root, const QString& name) {
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems()) {
    if (QQuickItem* found = find_item(child, name)) return found;
  }
  return nullptr;
}

void collect_texts(QQuickItem* item, const QString& key, std::vector<ShownText>& out) {
  // Visibility in Qt Quick includes that of the parents, so a hidden item ends the search of its
  // whole subtree.
  if (!item->isVisible()) return;
  // The class behind the Text element is not part of Qt's public headers, so it is recognised by
  // its name in the meta-object; derived types count as well.
  if (item->inherits("QQuickText")) out.push_back({key, item});
  int index = 0;
  // The index counts hidden children too, so a key does not shift when a sibling appears or
  // disappears. It also tells apart siblings that share a name or have none.
  for (QQuickItem* child : item->childItems())
    collect_texts(child, key + "/" + QString::number(index++) + ":" + child->objectName(), out);
}

// Gives each test a window of its own, open on the Help page in the light theme. The helpers use
// fatal assertions, which leave only the helper: after a failed resize() or select() the test body
// itself runs on.
class HelpPageLanguages : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = ui::AppWindow::create();
    ASSERT_TRUE(created) << created.error().report();
    window = *created;
    window->set_theme("light");
    window->set_current_page("help");
    // Only a shown window hands its new sizes on to the markup.
    ASSERT_TRUE(window->show());
    // The first test computes the right edge of the visible page from this width of 720, so the
    // two numbers have to change together.
    resize(720, 4000);
  }
  // The language is chosen for the process and not for one window, so it would carry over into the
  // next test. The fixture still holds its window while this runs.
  void TearDown() override { ASSERT_TRUE(ui::select_window_language("zh-CN")); }

  // The page follows the window's new size once the toolkit has delivered it.
  void resize(int width, int height) {
    window->window()->resize(width, height);
    // Both values are awaited because the window takes its new size before the markup does. The
    // page is 66 px lower than the window: a height of 790 gives a page of 724. It is looked up
    // afresh on every round and may be absent for a while.
    ASSERT_TRUE(settle_until([&] {
      QQuickItem* shown = page();
      return shown && shown->property("window_width").toDouble() == width &&
             shown->height() == height - 66;
    })) << width
        << " x " << height << ": window " << window->window()->width() << " x "
        << window->window()->height() << ", page " << page()->property("window_width").toDouble()
        << " x " << page()->height();
  }
  // Searched for on each call and not stored, so no test holds on to a page that the window has
  // replaced; null if there is none.
  QQuickItem* page() { return find_item(window->window()->contentItem(), "HelpPage"); }
  // The order is that of the item tree, so two calls on an unchanged page can be compared index by
  // index.
  std::vector<ShownText> texts() {
    std::vector<ShownText> out;
    collect_texts(page(), "page", out);
    return out;
  }
  void select(const std::string& code) {
    auto selected = ui::select_window_language(code);
    ASSERT_TRUE(selected) << selected.error().chain();
    settle();
  }

  std::shared_ptr<ui::AppWindow> window;
};

// A property that does not exist reads as 0 and raises no error, so a renamed property shows up as
// a wrong number in the checks that use it.
double number(QQuickItem* item, const char* property) {
  return item->property(property).toDouble();
}

// Every wrapped text is at least as high as its lines; every block follows the one above 14 px
// below its bottom edge.
void expect_measured(QQuickItem* page, const std::vector<ShownText>& shown,
                     const std::string& code) {
  for (const auto& t : shown) {
    // Mode 0 is Text.NoWrap; such texts have a single run of lines whose height does not depend on
    // the width, so they are left out.
    if (t.item->property("wrapMode").toInt() == 0) continue;
    // The needed height is rounded up to whole pixels: lines of 37.4 px need an item of 38 px. The
    // 0.01 only absorbs floating-point error.
    EXPECT_GE(t.item->height() + 0.01, std::ceil(number(t.item, "implicitHeight")))
        << code << ": " << t.key.toStdString() << " is cut";
  }
  QQuickItem* column = find_item(page, "help_column");
  std::vector<QQuickItem*> blocks;
  for (QQuickItem* child : column->childItems()) {
    // Hidden or empty children take no space and no gap, so keeping them would break the
    // comparison of neighbours below.
    if (child->isVisible() && child->height() > 0) blocks.push_back(child);
  }
  ASSERT_EQ(blocks.size(), 7u) << code;
  for (size_t i = 1; i < blocks.size(); ++i) {
    // A block at 0 with a height of 100 puts the next one at 114. A block that kept its old height
    // after a language switch would overlap its neighbour or leave a wider gap.
    EXPECT_NEAR(blocks[i]->y(), blocks[i - 1]->y() + blocks[i - 1]->height() + 14, 0.01)
        << code << ": block " << i;
  }
  // The guide block is as high as its cards need.
  QQuickItem* card = find_item(page, "own_devices_card");
  double steps = 0;
  for (const char* row : {"card_step_row_1", "card_step_row_2", "card_step_row_3"}) {
    // A row is never lower than 20 px: a step text of 17 px counts as 20, one of 33.2 px as 34.
    steps += std::max(20.0, std::ceil(number(find_item(find_item(card, row), "card_step_text"),
                                             "implicitHeight")));
  }
  // Each text height is rounded up before it is added, not the sum at the end. With a title of
  // 24.3, a summary of 36, three steps of 20 and a tip of 18 the card needs 212 + 25 + 36 + 60 +
  // 18 = 351.
  double formula = 212 + std::ceil(number(find_item(card, "card_title"), "implicitHeight")) +
                   std::ceil(number(find_item(card, "card_summary"), "implicitHeight")) + steps +
                   std::ceil(number(find_item(card, "card_tip_text"), "implicitHeight"));
  EXPECT_DOUBLE_EQ(number(card, "height_need"), formula) << code;
}

// The painted extent of a text, in window coordinates.
QRectF painted(QQuickItem* text) {
  const double content = number(text, "contentWidth");
  const int alignment = text->property("horizontalAlignment").toInt();
  double left = 0;
  // Content wider than its item gives a negative offset: 120 px centred in 100 px starts at -10
  // and ends at 110. The overflow is thus seen on both sides, which the item's own rectangle would
  // hide.
  if (alignment == Qt::AlignHCenter) left = (text->width() - content) / 2;
  if (alignment == Qt::AlignRight) left = text->width() - content;
  return text->mapRectToScene(QRectF(left, 0, content, text->height()));
}

// Records the page in Chinese first, then walks through the other languages on the same open
// window and compares item by item with that record.
TEST_F(HelpPageLanguages, EveryTextIsTheLanguagesOwnAndTheOpenPageFollowsTheSwitch) {
  select("zh-CN");
  const std::vector<ShownText> sources = texts();
  ASSERT_GT(sources.size(), 50u);
  std::set<QString> seen;
  std::vector<QString> source_texts;
  for (const auto& t : sources) {
    const QString text = t.item->property("text").toString();
    // The text is copied because the items stay the same ones and show another language after the
    // next switch.
    source_texts.push_back(text);
    // Catches a text added to the page but not to the tables above; the loop after this one
    // catches the reverse, a listed text that the page no longer shows.
    ASSERT_TRUE(kEnglish.contains(text) || kFixed.contains(text))
        << "unexpected text " << text.toStdString() << " at " << t.key.toStdString();
    seen.insert(text);
  }
  // Each of the page's texts is shown somewhere.
  for (const auto& [source, english] : kEnglish)
    EXPECT_TRUE(seen.contains(source)) << source.toStdString();
  const double chinese_height = number(page(), "column_need");
  expect_measured(page(), sources, "zh-CN");

  // English comes first, straight after the Chinese measurement, and Chinese comes again at the
  // end to show that switching back restores every source text.
  std::vector<std::string> order = {"en"};
  order.insert(order.end(), kOthers.begin(), kOthers.end());
  order.push_back("zh-CN");
  for (const auto& code : order) {
    select(code);
    const std::vector<ShownText> shown = texts();
    // Has to be fatal, as the loop below uses one index for both lists.
    ASSERT_EQ(shown.size(), sources.size()) << code;
    for (size_t i = 0; i < shown.size(); ++i) {
      ASSERT_EQ(shown[i].key, sources[i].key) << code;
      const QString& source = source_texts[i];
      const QString text = shown[i].item->property("text").toString();
      const std::string where = code + " " + shown[i].key.toStdString();
      // Arrows and step numbers stay the same in every language, and Chinese is the source itself.
      if (kFixed.contains(source) || code == "zh-CN") {
        EXPECT_EQ(text, source) << where;
      } else if (code == "en") {
        // The lookup cannot fail: each source was found in one of the two tables above, and the
        // fixed ones went to the first branch.
        EXPECT_EQ(text, kEnglish.at(source)) << where;
      } else {
        // An untranslated text would come back as its Chinese source, and one taken from the wrong
        // catalog could be English. For "帮助" in German, neither "帮助" nor "Help" is accepted.
        EXPECT_NE(text, source) << where;
        if (!kPlatformNames.contains(kEnglish.at(source))) {
          EXPECT_NE(text, kEnglish.at(source)) << where;
        }
        EXPECT_FALSE(text.isEmpty()) << where;
      }
    }
    expect_measured(page(), shown, code);
    // The drawings follow the titles, which are looked up in the same language.
    const char* cards[] = {"own_devices_card", "lan_coworker_card", "remote_card"};
    const char* glyphs[] = {"help_devices", "help_network", "help_cloud"};
    // Cards and drawings are paired by index. Only a part of the image's address is compared, so
    // its folder and ending may change.
    for (int k = 0; k < 3; ++k) {
      QString source =
          find_item(find_item(page(), cards[k]), "card_icon")->property("source").toString();
      EXPECT_TRUE(source.contains(glyphs[k])) << code << ": " << source.toStdString();
    }
    // Nothing runs past the visible width of the page at the narrowest window.
    const double right = 190 + 720 - 208 - 16;
    // The edges are 190 and 190 + 720 - 208 - 16 = 686, in the same window coordinates that
    // painted() returns.
    for (const auto& t : shown) {
      QRectF r = painted(t.item);
      EXPECT_GE(r.left(), 190 - 0.01) << code << ": " << t.key.toStdString();
      EXPECT_LE(r.right(), right + 0.01)
          << code << ": " << t.item->property("text").toString().toStdString() << " ends at "
          << r.right();
    }
    // Relies on the English column needing another height than the Chinese one; the same number
    // would mean that the old measurement was kept.
    if (code == "en") {
      EXPECT_NE(number(page(), "column_need"), chinese_height) << "the page was not measured anew";
    }
  }
}

// Pictures of the whole column in English, beside the Chinese ones of the markup tests.
TEST_F(HelpPageLanguages, EnglishScreenshots) {
  select("en");
  const QString folder = QStringLiteral(KAVRI_TEST_BINARY_DIR "/tests/qml/screenshots");
  // Creates missing parent folders too and succeeds if the folder exists; saving an image does not
  // create it.
  QDir().mkpath(folder);
  for (int width : {720, 1160}) {
    for (const char* theme : {"light", "dark"}) {
      window->set_theme(theme);
      // The first resize sets the width, as the height the column needs depends on where its lines
      // wrap. Only then can the window be made tall enough for all of it: a need of 1900.2 gives
      // 1901 + 66 = 1967.
      resize(width, 790);
      const int height = int(std::ceil(number(page(), "column_need"))) + 66;
      resize(width, height);
      // The buttons' fade to the palette has ended.
      const QColor surface(QString(theme) == "dark" ? "#202d35" : "#ffffff");
      QQuickItem* button = find_item(page(), "HelpPlatformButton_windows");
      // A grab during the fade would catch a colour between the two themes, and the picture would
      // differ from run to run.
      ASSERT_TRUE(
          settle_until([&] { return button->property("color").value<QColor>() == surface; }));
      QImage image = window->window()->grabWindow();
      // An empty image, or one grabbed at a scale other than 1, has another width and stops the
      // test before it is saved.
      ASSERT_EQ(image.width(), width);
      const QString name = QStringLiteral("%1/help-%2-%3-en.png").arg(folder).arg(width).arg(theme);
      EXPECT_TRUE(image.save(name)) << name.toStdString();
    }
  }
}

}  // namespace
