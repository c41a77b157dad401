// Every language over a busy state: each visible text of every page of the main window, the
// transfer-tasks window and the incoming-request window is translated, and a picture of the main
// window is kept per language.
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ui/localisation/localisation.h"
#include "ui/state/transfer_tracking.h"
#include "ui/windows/window_language.h"
#include "unit/ui_publish/publish_fixture.h"
#include "util/utf8.h"

namespace publish_test {
namespace {

namespace fs = std::filesystem;

// The texts of every visible item that shows one, below the item.
void collect_texts(QQuickItem* item, std::vector<std::string>& texts) {
  if (!item || !item->isVisible()) return;
  QVariant text = item->property("text");
  if (text.isValid() && text.canConvert<QString>()) {
    std::string value = text.toString().toStdString();
    if (!value.empty()) texts.push_back(value);
  }
  for (QQuickItem* child : item->childItems()) collect_texts(child, texts);
}

// The visible texts below the item that their element elides.
void collect_elided(QQuickItem* item, std::vector<std::string>& texts) {
  if (!item || !item->isVisible() || item->opacity() == 0) return;
  if (item->property("truncated").toBool())
    texts.push_back(item->property("text").toString().toStdString() + " (" +
                    item->objectName().toStdString() + ")");
  for (QQuickItem* child : item->childItems()) collect_elided(child, texts);
}

// An item icon's tooltip joins the type name and the item name with the full-width colon in
// every language: that colon alone is no untranslated text.
bool has_cjk(const std::string& text) {
  for (char32_t c : utf8::decode_lossy(text))
    if (c != U'\uFF1A' && ((c >= 0x3000 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
                           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF)))
      return true;
  return false;
}

// Source texts whose Japanese translation is written the same way.
const std::set<std::string> kSameInJapanese = {"文本", "接收", "历史", "设置", "就绪", "成功"};

// The language chooser names each language in its own script, whatever the window's language.
const std::set<std::string> kOwnNames = {"简体中文", "日本語", "한국어"};

const char* const kPages[] = {"send", "receive", "history", "settings", "help"};

class Languages : public Publish {
 protected:
  void SetUp() override {
    Publish::SetUp();
    // Names the peer chose stay as they are in every language: keep them ASCII here.
    state.send_tasks.push_back(task("send:1", "传输中", wall_ms - 5000, "report.pdf"));
    state.send_tasks.back().total_bytes = 4 << 20;
    state.send_tasks.back().done_bytes = 1 << 20;
    state.receive_tasks.push_back(task("recv:1", "失败", wall_ms - 9000, "photos"));
    state.receive_tasks.back().kind = ui::ContentKind::Folder;
    state.pending_requests.push_back(request("lan-recv:1", "studio-mac"));
    state.status_text = "正在刷新附近设备…";
    state.notice = "发送失败，查看历史和日志";
    state.toast = "发送内容已恢复，请选择设备后重试。";
    state.pending_code_receives["claim:1"] = "正在验证配对码…";
    for (int n = 0; n < 3; ++n) {
      ui::TransferRecord r;
      r.id = "rec-" + std::to_string(n);
      r.time_ms = wall_ms - uint64_t(n) * 90'000'000;
      r.direction = n % 2 ? ui::TransferDirection::Received : ui::TransferDirection::Sent;
      r.kind = n == 2 ? "text" : "file";
      r.title = "report-" + std::to_string(n) + ".pdf";
      r.status = n == 1 ? "失败" : "完成";
      r.success = n != 1;
      r.target = r.peer = "studio-mac";
      r.bytes = 2048;
      r.item_names = {r.title};
      r.items = {{r.title, "", n == 2 ? "text" : "file", "/nowhere/" + r.title, ""}};
      r.method = ui::TransferRoute::Direct;
      state.history.push_back(r);
    }
    state.expanded_history.insert("rec-0");
    // The models the application hands the window at start-up.
    const auto& m = state.models;
    window->set_devices_via_code(m.devices_via_code);
    window->set_other_devices(m.other_devices);
    window->set_favorite_devices(m.favorite_devices);
    window->set_favorite_devices_online(m.favorite_devices_online);
    window->set_favorite_devices_offline(m.favorite_devices_offline);
    window->set_custom_relays(m.custom_relays);
    window->set_clipboard_previews(m.clipboard_previews);
    window->set_attachments(m.attachments);
    window->set_incoming_requests(m.incoming_requests);
    window->set_history_items(m.history_items);
    window->set_history_details(m.history_details);
    window->set_history_image_previews(m.history_image_previews);
  }

  void TearDown() override {
    ASSERT_TRUE(ui::select_window_language("zh-CN"));
    Publish::TearDown();
  }

  std::vector<std::string> shown_texts() {
    std::vector<std::string> texts;
    collect_texts(window->window()->contentItem(), texts);
    collect_texts(tasks_window->window()->contentItem(), texts);
    if (request_window->window()->isVisible())
      collect_texts(request_window->window()->contentItem(), texts);
    return texts;
  }

  void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  // Each page in each language, published and settled, then `language_done` per language.
  void each_page(const std::function<void(const std::string&, const char*)>& page_shown,
                 const std::function<void(const std::string&)>& language_done) {
    for (const std::string code : {"en", "fr", "it", "es", "de", "ja", "ko", "zh-CN"}) {
      SCOPED_TRACE(code);
      state.settings["language"] = code;
      ASSERT_TRUE(ui::select_window_language(code));
      for (const char* page : kPages) {
        SCOPED_TRACE(page);
        state.current_page = page;
        pass();
        settle();
        pass();
        page_shown(code, page);
      }
      language_done(code);
    }
  }
};

TEST_F(Languages, NoVisibleTextStaysInTheSourceLanguage) {
  std::set<std::string> sources;
  if (const auto* catalog = ui::ui_catalog("en"))
    for (const auto& [source, translation] : *catalog) sources.insert(source);
  ASSERT_FALSE(sources.empty());
  fs::path folder = fs::path(KAVRI_TEST_BINARY_DIR) / "screenshots";
  fs::create_directories(folder);
  // The program sets its version at start; the pictures should show the rail as users see it.
  window->set_app_version(QStringLiteral(KAVRI_VERSION));
  window->window()->show();
  tasks_window->window()->show();
  each_page(
      [&](const std::string& code, const char*) {
        std::vector<std::string> texts = shown_texts();
        EXPECT_GT(texts.size(), 10u);
        for (const std::string& text : texts) {
          if (code == "zh-CN" || kOwnNames.count(text)) continue;
          if (code == "ja" || code == "ko") {
            if (code == "ja" && kSameInJapanese.count(text)) continue;
            EXPECT_FALSE(sources.count(text)) << "untranslated: " << text;
          } else {
            EXPECT_FALSE(has_cjk(text)) << "untranslated: " << text;
          }
        }
      },
      [&](const std::string& code) {
        state.current_page = "send";
        pass();
        settle();
        QImage picture = window->window()->grabWindow();
        ASSERT_FALSE(picture.isNull());
        ASSERT_TRUE(picture.save(
            QString::fromStdString((folder / ("main_window_" + code + ".png")).string())));
      });
}

// At the smallest size of each window, the texts of a busy state (notice, status line, cards,
// a request) are shown whole in every language: they wrap or their element grows.
TEST_F(Languages, NothingIsElidedAtTheSmallestSize) {
  window->window()->resize(720, 440);
  window->window()->show();
  tasks_window->window()->resize(720, 440);
  tasks_window->window()->show();
  fs::path folder = fs::path(KAVRI_TEST_BINARY_DIR) / "screenshots";
  fs::create_directories(folder);
  each_page(
      [&](const std::string& code, const char* page) {
        settle();
        std::vector<std::string> elided;
        collect_elided(window->window()->contentItem(), elided);
        collect_elided(tasks_window->window()->contentItem(), elided);
        if (request_window->window()->isVisible())
          collect_elided(request_window->window()->contentItem(), elided);
        for (const std::string& text : elided) ADD_FAILURE() << "elided: " << text;
        if (std::string(page) == "send" || !elided.empty())
          window->window()->grabWindow().save(QString::fromStdString(
              (folder / ("smallest_" + code + "_" + page + ".png")).string()));
      },
      [&](const std::string& code) {
        tasks_window->window()->grabWindow().save(
            QString::fromStdString((folder / ("smallest_tasks_" + code + ".png")).string()));
        if (request_window->window()->isVisible())
          request_window->window()->grabWindow().save(
              QString::fromStdString((folder / ("request_" + code + ".png")).string()));
      });
}

}  // namespace
}  // namespace publish_test
