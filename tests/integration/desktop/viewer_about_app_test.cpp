// The running application's image viewer, opened from a history entry's thumbnail: paging with
// its buttons and keys wraps round, the context menu copies the picture to the clipboard and
// saves it, offered under its own name, as a new file with the same bytes. The About card's web row
// reaches the opener once.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dialogs_lab.h"
#include "support/png_bytes.h"
#include "ui/history/history_file.h"

namespace {

using namespace desktop_lab;
namespace fs = std::filesystem;

const QColor kRed("#e01010"), kBlue("#1040e0");

// The number of screen pixels of exactly this colour, and the middle of their bounding box.
struct Patch {
  int count = 0;
  int x = 0, y = 0;
};

Patch find_colour(const QImage& screen, const QColor& colour) {
  Patch patch;
  int left = screen.width(), right = -1, top = screen.height(), bottom = -1;
  for (int y = 0; y < screen.height(); ++y)
    for (int x = 0; x < screen.width(); ++x)
      if (screen.pixelColor(x, y) == colour) {
        ++patch.count;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (patch.count) patch.x = (left + right) / 2, patch.y = (top + bottom) / 2;
  return patch;
}

class Viewer : public DialogsApp {
 protected:
  // The colour the viewer shows, judged by which of the two pictures fills more of the screen.
  QColor showing(const std::string& name = {}) {
    QImage screen = picture(name);
    int red = find_colour(screen, kRed).count, blue = find_colour(screen, kBlue).count;
    return red > blue ? kRed : blue > red ? kBlue : QColor();
  }

  bool wait_showing(const QColor& colour, const std::string& name = {}) {
    return wait_until([&] { return showing(name) == colour; }, 5s);
  }

  fs::path write_picture(const std::string& name, const QColor& colour, int width, int height) {
    const fs::path file = fs::path(out.path()) / name;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    image.save(QString::fromStdString(file.string()));
    return file;
  }

  // One received entry per list of pictures, the first list the newest.
  void seed(const std::vector<std::vector<fs::path>>& entries) {
    std::vector<ui::TransferRecord> records;
    const uint64_t now = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count());
    for (size_t i = 0; i < entries.size(); ++i) {
      ui::TransferRecord r;
      r.id = "r-pictures-" + std::to_string(i);
      r.time_ms = now - 60000 * (i + 1);
      r.direction = ui::TransferDirection::Received;
      r.kind = "image";
      r.title = "pictures " + std::to_string(i);
      r.status = "完成";
      r.success = true;
      r.peer = "Studio";
      for (const auto& file : entries[i]) {
        r.item_names.push_back(file.filename().string());
        r.items.push_back({file.filename().string(), "", "image", file.string(), ""});
      }
      records.push_back(std::move(r));
    }
    fs::create_directories(home.data_dir());
    test_support::write_file(home.data_dir() / ui::kHistoryFileName,
                             ui::history_file_text(records));
  }
};

TEST_F(Viewer, ThumbnailOpensAWrappingViewerThatCopiesAndOffersToSaveAndAboutOpensTheSiteOnce) {
  const fs::path red = write_picture("red.png", kRed, 300, 200);
  const fs::path blue = write_picture("blue.png", kBlue, 200, 300);
  seed({{red, blue}});
  // Thumbnails are drawn with OpenGL.
  start("zh-CN", "light", {}, {"QT_QUICK_BACKEND="});
  open_page("历史");
  // The expand button on the row of the entry with this title.
  auto expander = [&](const std::string& title) -> std::optional<AccessibleNode> {
    auto nodes = screen_reader->showing();
    auto row = std::find_if(nodes.begin(), nodes.end(),
                            [&](const AccessibleNode& node) { return node.name == title; });
    if (row != nodes.end())
      for (auto& node : nodes)
        if (node.name == "展开本次传输详情" && node.role == kRolePushButton &&
            std::abs(node.y - row->y) < 10)
          return node;
    return std::nullopt;
  };
  std::optional<AccessibleNode> opener;
  ASSERT_TRUE(wait_until([&] { return (opener = expander("pictures 0")).has_value(); }))
      << screen_reader->dump();
  click(*opener);
  Patch thumbnail;
  ASSERT_TRUE(wait_until([&] { return (thumbnail = find_colour(picture(), kRed)).count > 1000; }))
      << screen_reader->dump();
  click(thumbnail.x, thumbnail.y);
  ASSERT_TRUE(screen_reader->wait_for("图片预览")) << screen_reader->dump();
  ASSERT_TRUE(wait_showing(kRed, "dialogs_viewer_light_zh"));

  // Two pictures: the buttons and the arrow keys go round in both directions.
  ASSERT_TRUE(click("下一张图片", kRolePushButton)) << screen_reader->dump();
  EXPECT_TRUE(wait_showing(kBlue));
  ASSERT_TRUE(click("下一张图片", kRolePushButton));
  EXPECT_TRUE(wait_showing(kRed)) << "next wraps from the last to the first";
  ASSERT_TRUE(click("上一张图片", kRolePushButton));
  EXPECT_TRUE(wait_showing(kBlue)) << "previous wraps from the first to the last";
  key("Left");
  EXPECT_TRUE(wait_showing(kRed));
  key("Left");
  EXPECT_TRUE(wait_showing(kBlue));
  key("Right");
  EXPECT_TRUE(wait_showing(kRed));

  // Copy from the context menu: the clipboard holds the picture.
  Patch shown = find_colour(picture(), kRed);
  EXPECT_EQ(here("xdotool mousemove " + std::to_string(shown.x) + " " + std::to_string(shown.y) +
                 " click 3"),
            "");
  picture("dialogs_viewer_menu_light_zh");
  ASSERT_TRUE(click("复制到剪贴板")) << screen_reader->dump();
  QImage copied;
  EXPECT_TRUE(wait_until(
      [&] {
        const std::string png = here("xclip -selection clipboard -t image/png -o");
        copied = QImage::fromData(QByteArray(png.data(), qsizetype(png.size())), "PNG");
        return !copied.isNull();
      },
      5s));
  EXPECT_EQ(copied.size(), QSize(300, 200));
  if (!copied.isNull()) {
    EXPECT_EQ(copied.pixelColor(150, 100), kRed);
  }

  // Save from the context menu: the file dialog offers the picture's own name; Cancel writes
  // nothing, and a new name typed into the dialog receives the picture's bytes unchanged.
  auto open_save_dialog = [&] {
    EXPECT_EQ(here("xdotool mousemove " + std::to_string(shown.x) + " " + std::to_string(shown.y) +
                   " click 3"),
              "");
    EXPECT_TRUE(click("保存到文件")) << screen_reader->dump();
    return wait_until(
        [&] {
          for (auto& node : screen_reader->showing())
            if (node.role == kRoleText && node.text == "red.png") return true;
          return false;
        },
        10s);
  };
  ASSERT_TRUE(open_save_dialog()) << screen_reader->dump();
  picture("dialogs_viewer_save_light_zh");
  // The file dialog is Qt's own, in the window's language too.
  ASSERT_TRUE(click("取消", kRolePushButton)) << screen_reader->dump();
  EXPECT_TRUE(screen_reader->wait_gone("保存剪贴板图片"));
  ASSERT_TRUE(open_save_dialog()) << screen_reader->dump();
  const fs::path saved = fs::path(out.path()) / "saved copy";
  retype(saved.string());
  key("Return");
  // The dialog appends the filter's extension to a bare name.
  const fs::path written = fs::path(saved.string() + ".png");
  EXPECT_TRUE(wait_until([&] { return fs::exists(written); }, 10s)) << screen_reader->dump();
  EXPECT_TRUE(screen_reader->wait_for("图片已保存到所选文件。")) << screen_reader->dump();
  EXPECT_EQ(test_support::read_file(written), test_support::read_file(red));
  EXPECT_TRUE(screen_reader->wait_gone("保存剪贴板图片"));

  // A press beside the card closes the viewer.
  click(kWindowWidth - 30, kWindowHeight - 30);
  ASSERT_TRUE(screen_reader->wait_gone("图片预览")) << screen_reader->dump();

  // About, from the version under the rail: the web row asks the opener once.
  ASSERT_TRUE(click("关于 RarorUvud", kRolePushButton)) << screen_reader->dump();
  ASSERT_TRUE(screen_reader->wait_for("© 2025 RarorUvud")) << screen_reader->dump();
  picture("dialogs_about_light_zh");
  ASSERT_TRUE(click("官网", kRolePushButton)) << screen_reader->dump();
  std::vector<std::string> opened;
  EXPECT_TRUE(wait_until(
      [&] { return !(opened = test_support::read_lines(home.opener_record())).empty(); }, 5s));
  std::this_thread::sleep_for(500ms);
  opened = test_support::read_lines(home.opener_record());
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].starts_with("1\thttps://")) << opened[0];
  ASSERT_TRUE(click("关闭", kRolePushButton)) << screen_reader->dump();
  EXPECT_TRUE(screen_reader->wait_gone("© 2025 RarorUvud"));

  // The picture replaced on disk by one whose header promises more pixels than may be decoded:
  // its thumbnail, still shown, opens no viewer but the notice.
  test_support::write_file(red, test_support::png_header(20000, 20000));
  click(thumbnail.x, thumbnail.y);
  EXPECT_TRUE(screen_reader->wait_for("无法加载这张历史图片。")) << screen_reader->dump();
  EXPECT_FALSE(screen_reader->find("图片预览"));
}

}  // namespace
