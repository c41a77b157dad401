// The image viewer's handlers and the small open, reveal and copy callbacks, raised from the markup
// side over real files: the viewer list and position, the clipboard, the file a scripted save
// dialog chose, and the runs of a recording opener.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/memory_payload.h"
#include "support/files_and_tickets.h"
#include "support/png_bytes.h"
#include "support/process.h"
#include "ui/callbacks/handlers.h"
#include "ui/callbacks/native_dialogs.h"
#include "ui/state/state_cell.h"
#include "ui/windows/windows.h"

namespace {

namespace fs = std::filesystem;
using test_support::png_of;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// A recording opener first on the search path, and no session bus, so that revealing falls back
// to opening the folder with it.
struct Opener {
  TempDir dir;
  fs::path log = fs::path(dir.path()) / "opened.log";
  Opener() {
    fs::path bin = fs::path(dir.path()) / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open")
        << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << log.string() << "'\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir.path() + "/no-bus").c_str(), 1);
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
};

Opener& opener() {
  static Opener instance;
  return instance;
}

class ImageViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    opener();
    ui::AppState state;
    state.data_dir = dir.path();
    state.events = ui::make_event_queue();
    state.settings["language"] = "zh-CN";
    shared = std::make_shared<ui::StateCell>(std::move(state));
    auto created = ui::AppWindow::create();
    ASSERT_TRUE(created) << created.error().report();
    window = *created;
    window->set_history_image_previews(shared->borrow()->models.history_image_previews);
    ui::bind_history_callbacks(*window, shared);
  }
  void TearDown() override { ui::set_dialog_runner({}); }

  // A PNG on disk whose width tells it apart.
  std::string image(const std::string& name, int width) {
    std::string path = dir.path() + "/" + name;
    write_file(path, png_of(width, 2));
    return path;
  }
  void previews(const std::vector<std::string>& paths) {
    auto state = shared->borrow();
    auto& model = *state->models.history_image_previews;
    while (model.count() > 0) model.remove(model.count() - 1);
    for (const std::string& path : paths) {
      ui::HistoryImagePreviewRow row;
      row.path = QString::fromStdString(path);
      state->models.history_image_previews->append(row);
    }
  }
  ui::AppState& s() { return *shared->borrow(); }
  std::string shown_path() { return window->get_enlarged_image_path().toStdString(); }

  // Scripts the save dialog: records each request and answers with `answer` (none = cancel).
  void script_save(std::vector<std::string> answer) {
    ui::set_dialog_runner(
        [this, answer](QWindow& parent, const ui::DialogRequest& request, ui::DialogChoice done) {
          EXPECT_EQ(&parent, window->window());
          borrowed_while_open = shared->borrowed();
          asked.push_back(request);
          std::vector<QString> chosen;
          for (const std::string& path : answer) chosen.push_back(QString::fromStdString(path));
          done(std::move(chosen));
        });
  }

  TempDir dir;
  ui::SharedState shared;
  std::shared_ptr<ui::AppWindow> window;
  std::vector<ui::DialogRequest> asked;
  bool borrowed_while_open = true;
};

TEST_F(ImageViewer, OpeningPositionsOnTheImageOrAppendsItAndABrokenOneLeavesTheViewerAlone) {
  std::string a = image("a.png", 3), b = image("b.png", 4), third = image("c.png", 5);
  std::string outside = image("outside.png", 6);
  std::string broken = dir.path() + "/broken.png";
  write_file(broken, "not an image");
  struct Case {
    std::string path;
    size_t index;
    size_t count;
    int width;
  };
  for (const Case& c : std::vector<Case>{{b, 1, 3, 4}, {outside, 3, 4, 6}, {a, 0, 3, 3}}) {
    // Each republication rebuilds the previews from the open entry; none is open here.
    previews({a, b, third});
    window->invoke_open_history_image(QString::fromStdString(c.path));
    EXPECT_EQ(s().image_viewer_index, c.index) << c.path;
    EXPECT_EQ(s().image_viewer_paths.size(), c.count) << c.path;
    EXPECT_EQ(s().image_viewer_paths[c.index], fs::path(c.path));
    EXPECT_EQ(shown_path(), c.path);
    EXPECT_EQ(window->get_image_count(), int(c.count));
    EXPECT_EQ(window->get_enlarged_image().width(), c.width);
    EXPECT_TRUE(window->get_show_image_viewer());
    EXPECT_EQ(s().notice, "");
  }
  window->set_show_image_viewer(false);
  previews({a, b, third});
  window->invoke_open_history_image(QString::fromStdString(broken));
  EXPECT_EQ(s().notice, "无法加载这张历史图片。");
  EXPECT_FALSE(window->get_show_image_viewer());
  EXPECT_EQ(s().image_viewer_paths.size(), 3u);
  EXPECT_EQ(s().image_viewer_index, 0u);
  EXPECT_EQ(shown_path(), a);
}

TEST_F(ImageViewer, SteppingWrapsAroundAndSkipsNothingButAnImageThatWillNotLoad) {
  std::vector<std::string> paths = {image("1.png", 3), image("2.png", 4), image("3.png", 5),
                                    dir.path() + "/4.png"};
  write_file(paths[3], png_of(6, 2));
  previews(paths);
  window->invoke_open_history_image(QString::fromStdString(paths[0]));
  struct Step {
    int step;
    size_t index;
  };
  for (const Step& step : std::vector<Step>{{-1, 3}, {1, 0}, {1, 1}, {-1, 0}}) {
    window->invoke_navigate_image_preview(step.step);
    EXPECT_EQ(s().image_viewer_index, step.index) << step.step;
    EXPECT_EQ(shown_path(), paths[step.index]);
    EXPECT_EQ(window->get_enlarged_image().width(), int(3 + step.index));
  }
  // The fourth no longer loads: stepping back onto it keeps the first image shown, silently.
  write_file(paths[3], "gone bad");
  window->invoke_navigate_image_preview(-1);
  EXPECT_EQ(s().image_viewer_index, 0u);
  EXPECT_EQ(shown_path(), paths[0]);
  EXPECT_EQ(s().notice, "");

  s().image_viewer_paths = {paths[1]};
  s().image_viewer_index = 0;
  window->invoke_navigate_image_preview(1);
  EXPECT_EQ(shown_path(), paths[0]) << "one image: nothing to step to";
}

TEST_F(ImageViewer, CopyingTheShownImagePutsItOnTheClipboardOrSaysWhyNot) {
  std::string a = image("a.png", 7);
  window->set_enlarged_image_path(QString::fromStdString(a));
  window->invoke_copy_preview_image();
  EXPECT_EQ(s().status_text, "图片已复制到剪贴板。");
  EXPECT_EQ(s().notice, "");
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(7, 2));

  s().status_text.clear();
  window->set_enlarged_image_path(QString::fromStdString(dir.path() + "/missing.png"));
  window->invoke_copy_preview_image();
  EXPECT_EQ(s().notice.source_text().rfind("复制图片失败：", 0), 0u) << s().notice;
  EXPECT_EQ(s().status_text, "");
}

TEST_F(ImageViewer, SavingWritesTheBytesToTheChosenFileWithTheStateReleased) {
  window->window()->create();
  std::string source = image("shot.png", 9);
  std::string memory = dir.path() + "/memory-payloads/pasted.png";
  std::string memory_bytes = png_of(5, 5, Qt::blue);
  memory_payload::own(memory, std::vector<uint8_t>(memory_bytes.begin(), memory_bytes.end()));
  struct Case {
    std::string shown;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{{source, read_file(source)}, {memory, memory_bytes}}) {
    std::string target = dir.path() + "/saved-" + fs::path(c.shown).filename().string();
    asked.clear();
    script_save({target});
    window->set_enlarged_image_path(QString::fromStdString(c.shown));
    window->invoke_save_preview_image();
    ASSERT_EQ(asked.size(), 1u) << c.shown;
    EXPECT_FALSE(borrowed_while_open);
    EXPECT_EQ(asked[0].kind, ui::DialogRequest::Kind::SaveFile);
    EXPECT_EQ(asked[0].title.toStdString(), "保存剪贴板图片");
    EXPECT_EQ(asked[0].name_filters, QStringList{QString::fromUtf8("PNG 图片 (*.png)")});
    EXPECT_EQ(asked[0].suggested_name.toStdString(), fs::path(c.shown).filename().string());
    EXPECT_EQ(read_file(target), c.expected) << c.shown;
    EXPECT_EQ(s().status_text, "图片已保存到所选文件。");
    EXPECT_EQ(s().notice, "");
  }
}

TEST_F(ImageViewer, CancelledOrImpossibleSavesWriteNothing) {
  std::string source = image("shot.png", 9);
  window->set_enlarged_image_path(QString::fromStdString(source));
  script_save({dir.path() + "/never.png"});
  window->invoke_save_preview_image();
  EXPECT_TRUE(asked.empty()) << "no native window, no dialog";

  window->window()->create();
  s().status_text = "idle";
  script_save({});
  window->invoke_save_preview_image();
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(s().status_text, "idle");
  EXPECT_EQ(s().notice, "");

  asked.clear();
  script_save({dir.path() + "/never.png"});
  window->set_enlarged_image_path(QString::fromStdString(dir.path() + "/gone.png"));
  window->invoke_save_preview_image();
  EXPECT_TRUE(asked.empty()) << "neither a file nor a payload";
  EXPECT_FALSE(fs::exists(dir.path() + "/never.png"));

  window->set_enlarged_image_path(QString::fromStdString(source));
  script_save({dir.path() + "/no-such-folder/x.png"});
  window->invoke_save_preview_image();
  EXPECT_EQ(s().notice.source_text().rfind("保存图片失败：", 0), 0u) << s().notice;
  EXPECT_GT(s().notice.source_text().size(), std::string("保存图片失败：").size())
      << "the system's reason";
  EXPECT_EQ(s().status_text, "idle");
}

TEST_F(ImageViewer, CopyingATextSetsTheClipboard) {
  const QString text = QString::fromUtf8("第一行\nsecond line ✓");
  window->invoke_copy_text(text);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
  EXPECT_EQ(s().status_text, "文本已复制到剪贴板");
  EXPECT_EQ(s().notice, "");
}

TEST_F(ImageViewer, OpeningAndRevealingRunTheOpenerOnlyForWhatExists) {
  std::string file = image("open-me.png", 2);
  fs::create_directories(dir.path() + "/folder");
  std::string folder = dir.path() + "/folder";
  size_t before = opener().lines().size();
  auto wait_for = [&](size_t count) {
    QElapsedTimer timer;
    timer.start();
    while (opener().lines().size() < before + count && timer.elapsed() < 10'000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    auto lines = opener().lines();
    return std::vector<std::string>(lines.begin() + long(before), lines.end());
  };
  window->invoke_open_item(QString::fromStdString(dir.path() + "/missing.png"));
  window->invoke_open_item(QStringLiteral("   "));
  window->invoke_reveal_path(QString::fromStdString(dir.path() + "/missing.png"));
  window->invoke_open_item(QString::fromStdString(file));
  EXPECT_EQ(wait_for(1), std::vector<std::string>{file});
  window->invoke_open_item(QString::fromStdString(folder));
  EXPECT_EQ(wait_for(2), (std::vector<std::string>{file, folder}));
  // Without a file manager on the bus, revealing opens the item's folder.
  window->invoke_reveal_path(QString::fromStdString(file));
  EXPECT_EQ(wait_for(3), (std::vector<std::string>{file, folder, dir.path()}));
}

}  // namespace
