// The Send page's callbacks raised from the window side, checked on the state, the window's
// properties, the settings file and the files on disk; and the capability queries' spacing.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_rendezvous.h"
#include "fakes/fake_staging.h"
#include "support/png_bytes.h"
#include "ui/callbacks/handlers.h"
#include "ui/callbacks/native_dialogs.h"
#include "ui/dispatch/poll_events.h"
#include "ui/settings/settings_file.h"
#include "ui/state/state_cell.h"
#include "ui/windows/windows.h"
#include "unit/ui_staging_send/fixture.h"

namespace staging_send_test {
namespace {

using ui::ContentKind;

class SendPage : public StagingState {
 protected:
  void SetUp() override {
    StagingState::SetUp();
    auto created = ui::AppWindow::create();
    ASSERT_TRUE(created) << created.error().report();
    window = *created;
    ui::set_dialog_runner(
        [this](QWindow& parent, const ui::DialogRequest& request, ui::DialogChoice done) {
          EXPECT_EQ(&parent, window->window());
          EXPECT_FALSE(shared->borrowed()) << "the state is free while the dialog is open";
          choices.push_back(request);
          std::vector<QString> paths;
          for (const std::string& path : next_paths) paths.push_back(QString::fromStdString(path));
          done(std::move(paths));
        });
  }
  void TearDown() override {
    ui::set_dialog_runner({});
    if (!shared) return;
    for (auto& [key, process] : s().processes)
      if (process.child.kill()) process.child.wait();
  }

  void bind() {
    shared = std::make_shared<ui::StateCell>(std::move(state));
    ui::bind_send_page_callbacks(*window, shared);
    ui::bind_page_callbacks(*window, shared);
  }
  // The state between raised callbacks, never held across one.
  ui::AppState& s() { return *shared->borrow(); }

  // Dispatches what the workers reported until `done` holds.
  bool settle(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      ui::poll_events(*window, s());
      if (done()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  std::shared_ptr<ui::AppWindow> window;
  ui::SharedState shared;
  std::vector<ui::DialogRequest> choices;
  std::vector<std::string> next_paths;
};

TEST_F(SendPage, TextBytesAndHintsAreWrittenAtOnce) {
  bind();
  struct Case {
    QString text;
    int bytes;
  };
  for (const auto& c : std::vector<Case>{{QString::fromUtf8("abcdefgh世界"), 14},
                                         {QString(), 0},
                                         {QString::fromUtf8("👩‍👩‍👧"), 18}}) {
    window->invoke_send_text_changed(c.text);
    EXPECT_EQ(window->get_send_text_bytes(), c.bytes) << c.text.toStdString();
  }
  window->invoke_dismiss_send_quick_guide();
  EXPECT_TRUE(window->get_send_quick_guide_dismissed());
  window->invoke_dismiss_staging_quick_guide();
  EXPECT_TRUE(window->get_staging_quick_guide_dismissed());
  auto saved = ui::load_settings(ui::settings_file_path(data.path())).settings;
  EXPECT_EQ(saved["sendQuickGuideDismissed"], "true");
  EXPECT_EQ(saved["stagingQuickGuideDismissed"], "true");
}

TEST_F(SendPage, ChosenPathsJoinTheListOnceAndDirectoriesBecomeFolders) {
  fs::path a = file("a.txt", "a");
  fs::path tree = fs::path(source.path()) / "tree";
  file("tree/inner.txt", "i");
  bind();
  next_paths = {a.string(), a.string(), tree.string()};
  window->invoke_choose_files();
  next_paths = {a.string()};
  window->invoke_choose_files();
  next_paths = {};
  window->invoke_choose_folder();
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[0].title.toStdString(), "选择要发送的文件");
  EXPECT_EQ(choices[0].kind, ui::DialogRequest::Kind::OpenFiles);
  EXPECT_EQ(choices[2].title.toStdString(), "选择要发送的文件夹");
  EXPECT_EQ(choices[2].kind, ui::DialogRequest::Kind::OpenFolder);
  auto& list = s().attachments;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].path, a.string());
  EXPECT_EQ(list[0].kind, ContentKind::File);
  EXPECT_EQ(list[1].kind, ContentKind::Folder);
  EXPECT_TRUE(list[1].scan_id.has_value()) << "a folder waits for its scan";
  EXPECT_EQ(s().notice, "");
}

TEST_F(SendPage, RemovingAndClearingDeleteNoFile) {
  fs::path owned = file("owned.png", "o");
  fs::path kept = file("kept.txt", "k");
  fs::path memory_named = file("memory.png", "m");
  ui::Attachment memory = in_memory(memory_named.string(), ContentKind::Image, "png");
  state.attachments = {attachment(owned, ContentKind::File), memory,
                       attachment(kept, ContentKind::File)};
  bind();
  const uint64_t previews = s().folder_preview_request;
  for (int index : {-1, 3}) window->invoke_remove_attachment(index);
  EXPECT_EQ(s().attachments.size(), 3u);
  EXPECT_EQ(s().folder_preview_request, previews);
  window->invoke_remove_attachment(1);
  EXPECT_TRUE(fs::exists(memory_named)) << "bytes held in memory have no file to delete";
  window->invoke_remove_attachment(0);
  EXPECT_TRUE(fs::exists(owned));
  ASSERT_EQ(s().attachments.size(), 1u);
  EXPECT_EQ(s().attachments[0].path, kept.string());
  EXPECT_EQ(s().folder_preview_request, previews + 2);
  window->invoke_clear_attachments();
  EXPECT_TRUE(s().attachments.empty());
  EXPECT_TRUE(fs::exists(kept));
}

TEST_F(SendPage, ThePreviewOpensOnPastedImagesOnly) {
  fs::path plain = file("plain.txt", "p");
  std::vector<ui::Attachment> images;
  for (int i = 0; i < 3; ++i) {
    fs::path path = file("image-" + std::to_string(i) + ".png", test_support::png_of(4 + i, 3));
    images.push_back(attachment(path, ContentKind::Image));
  }
  state.attachments = {images[0], attachment(plain, ContentKind::File), images[1], images[2]};
  bind();
  for (int index : {1, -1, 4}) {
    s().notice.clear();
    window->invoke_open_clipboard_preview(index);
    EXPECT_EQ(s().notice, "无法加载剪贴板图片预览。") << index;
    EXPECT_FALSE(window->get_show_image_viewer()) << index;
  }
  s().notice.clear();
  window->invoke_open_clipboard_preview(2);
  EXPECT_EQ(s().notice, "");
  EXPECT_TRUE(window->get_show_image_viewer());
  EXPECT_EQ(window->get_image_count(), 3);
  EXPECT_EQ(s().image_viewer_index, 1u);
  EXPECT_EQ(window->get_enlarged_image_path().toStdString(), images[1].path);
  EXPECT_EQ(window->get_enlarged_image().size(), QSize(5, 3));
  EXPECT_EQ(s().image_viewer_paths.size(), 3u);
}

TEST_F(SendPage, PastingTakesTheClipboardsImage) {
  bind();
  QGuiApplication::clipboard()->setText("only text");
  EXPECT_FALSE(window->paste_clipboard());
  QImage image(6, 2, QImage::Format_RGBA8888);
  image.fill(Qt::blue);
  QGuiApplication::clipboard()->setImage(image);
  EXPECT_TRUE(window->paste_clipboard());
  ASSERT_EQ(s().attachments.size(), 1u);
  EXPECT_EQ(s().attachments[0].kind, ContentKind::Image);
  EXPECT_TRUE(s().attachments[0].in_memory);
}

TEST_F(SendPage, ADirectSendEmptiesTheFieldExactlyWhenItStarted) {
  state.engine_executable = KAVRI_BINARY;
  state.settings["connectionMode"] = "direct";
  ui::PeerDevice peer;
  peer.device_id = "peer-1";
  peer.name = "Receiver";
  peer.ticket = "kn1.unreachable";
  state.lan_peers["peer-1"] = peer;
  state.selected_device = "";
  bind();
  window->set_send_text("keep me");
  window->invoke_start_send();
  EXPECT_EQ(s().notice, "请先选择一个局域网设备或已创建的发送配对。");
  EXPECT_EQ(window->get_send_text().toStdString(), "keep me");

  s().selected_device = "peer-1";
  window->invoke_start_send();
  EXPECT_EQ(window->get_send_text().toStdString(), "") << s().notice;
  EXPECT_EQ(s().send_tasks.size(), 1u);
}

TEST_F(SendPage, AStagingSendNeverEmptiesTheField) {
  DisabledStaging off;
  state.settings["sendRendezvous"] = off.service.url();
  bind();
  // The Settings page's values are saved first.
  window->set_send_rendezvous(QString::fromStdString(off.service.url()));
  window->set_send_text("staged words");
  window->invoke_start_staging();
  EXPECT_TRUE(s().staging_upload_active) << s().notice;
  EXPECT_EQ(window->get_send_text().toStdString(), "staged words");
  ASSERT_TRUE(settle([&] { return !s().staging_upload_active; }));
  EXPECT_EQ(s().notice, "服务器暂存功能当前不可用，请稍后重试。");
  EXPECT_EQ(window->get_send_text().toStdString(), "staged words");

  s().selected_device = "peer-1";
  window->invoke_start_staging();
  EXPECT_EQ(s().notice, "暂存发送只支持已添加的常用设备。");
  EXPECT_EQ(window->get_send_text().toStdString(), "staged words");
}

TEST_F(SendPage, CapabilityQueriesKeepTheirSpacingAndTheSendPageForcesOne) {
  fakes::FakeRendezvous service;
  test_support::TempDir storage;
  fakes::FakeStaging staging(service, storage.path());
  state.settings["sendRendezvous"] = service.url();
  state.staging_capabilities = {};
  state.staging_capabilities_due = now;
  bind();
  auto queries = [&] {
    size_t n = 0;
    for (const auto& request : service.requests()) n += request.path == "/v1/capabilities";
    return n;
  };
  auto answered = [&] { return !s().staging_capabilities_running; };

  s().refresh_staging_capabilities(false);
  EXPECT_TRUE(s().staging_capabilities_running);
  s().refresh_staging_capabilities(true);
  ASSERT_TRUE(settle(answered));
  EXPECT_EQ(queries(), 1u) << "a forced call waits for the running query";
  EXPECT_TRUE(s().staging_capabilities.enabled);
  EXPECT_EQ(s().staging_capabilities.ttl_hours, 72u);

  now += 599s;
  s().refresh_staging_capabilities(false);
  EXPECT_FALSE(s().staging_capabilities_running);
  now += 1s;
  service.script({fakes::Scripted::Action::Reply,
                  "GET",
                  "/v1/capabilities",
                  500,
                  {},
                  R"({"error":"internal"})"});
  s().refresh_staging_capabilities(false);
  ASSERT_TRUE(settle(answered));
  EXPECT_EQ(queries(), 2u);
  EXPECT_FALSE(s().staging_capabilities.enabled);
  EXPECT_EQ(s().log_lines.back(),
            "staging capabilities query failed: capabilities request failed: 500 Internal Server "
            "Error internal");

  now += 59s;
  s().refresh_staging_capabilities(false);
  EXPECT_FALSE(s().staging_capabilities_running);
  window->invoke_select_page("history");
  EXPECT_FALSE(s().staging_capabilities_running);
  window->invoke_select_page("send");
  EXPECT_TRUE(s().staging_capabilities_running);
  ASSERT_TRUE(settle(answered));
  EXPECT_EQ(queries(), 3u);
  EXPECT_TRUE(s().staging_capabilities.enabled);
  now += 599s;
  s().refresh_staging_capabilities(false);
  EXPECT_FALSE(s().staging_capabilities_running) << "600 s after the forced answer";
}

}  // namespace
}  // namespace staging_send_test
