// Every dialog and overlay of the running application in the dark theme, opened from its real
// trigger: each is checked to be on screen and kept as a picture beside the light ones the other
// desktop tests take.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialogs_lab.h"
#include "ui/history/history_file.h"

namespace {

using namespace desktop_lab;
namespace fs = std::filesystem;

using DarkDialogs = DialogsApp;

// One application runs through the whole test, so each section closes its dialog and waits until
// its text is gone before it clicks the next trigger. The history file and the settings are
// written before start(), because the later sections need a pinned device and one finished
// transfer to be there.
TEST_F(DarkDialogs, EachDialogAndOverlayOpensFromItsTrigger) {
  const fs::path picture_file = fs::path(out.path()) / "photo.png";
  QImage photo(300, 200, QImage::Format_RGB32);
  photo.fill(QColor("#e01010"));
  ASSERT_TRUE(photo.save(QString::fromStdString(picture_file.string())));
  ui::TransferRecord r;
  r.id = "r-photo";
  r.time_ms = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count()) -
              60000;
  r.direction = ui::TransferDirection::Received;
  r.kind = "image";
  r.title = "photo";
  r.status = "完成";
  r.success = true;
  r.peer = "Studio";
  r.item_names = {"photo.png"};
  // The item names the real file on disk, whose single colour the search for the thumbnail relies
  // on further down.
  r.items = {{"photo.png", "", "image", picture_file.string(), ""}};
  fs::create_directories(home.data_dir());
  test_support::write_file(home.data_dir() / ui::kHistoryFileName, ui::history_file_text({r}));
  // Settings are plain strings, so the device list goes in as JSON text inside one value, hence
  // the dump().
  home.write_settings(
      {{"favoriteDevices",
        nlohmann::json::array(
            {{{"alias", "Studio"}, {"code", "STUDIO0001"}, {"endpoint_id", std::string(64, 'a')}}})
            .dump()}});
  // The pairing notice further down depends on the "lan" mode: a remote pairing code is refused in
  // it.
  start("zh-CN", "dark", {{"connectionMode", "lan"}}, {"QT_QUICK_BACKEND="});

  open_page("接收");
  ASSERT_TRUE(click("使用配对码接收", kRolePushButton)) << screen_reader->dump();
  ASSERT_TRUE(screen_reader->wait_for("输入发送方提供的 6–8 位配对码，仅支持 A–Z 和 0–9。"));
  // Six characters, the shortest length the prompt accepts, so the message that follows is about
  // the connection mode and not about the code.
  type("abc123");
  picture("dialogs_pairing_dark_zh");
  key("Return");
  ASSERT_TRUE(screen_reader->wait_for("仅局域网模式不能使用远程配对码接收。"));
  picture("dialogs_notice_dark_zh");
  ASSERT_TRUE(click("确定", kRolePushButton));
  ASSERT_TRUE(screen_reader->wait_gone("仅局域网模式不能使用远程配对码接收。"));

  open_page("发送");
  ASSERT_TRUE(click("添加常用设备", kRolePushButton)) << screen_reader->dump();
  ASSERT_TRUE(field());
  // Ten characters, as the prompt asks. The failure is reported inside the dialog, which stays
  // open and has to be closed with Escape.
  type("MISSING001");
  key("Return");
  ASSERT_TRUE(dialog_status("添加远程设备失败：请确认对方身份码已注册，再核对身份码和网络后重试。"))
      << screen_reader->dump();
  picture("dialogs_add_device_failed_dark_zh");
  key("Escape");
  ASSERT_TRUE(
      screen_reader->wait_gone("输入对方在设置中分享的 10 位身份码；验证后命名即可加入常用设备。"));

  ASSERT_TRUE(click("更多设备操作", kRolePushButton)) << screen_reader->dump();
  picture("dialogs_device_menu_dark_zh");
  ASSERT_TRUE(click("修改设备名称")) << screen_reader->dump();
  ASSERT_TRUE(screen_reader->wait_for("给此设备设置一个容易识别的名称。"));
  picture("dialogs_rename_dark_zh");
  key("Escape");
  ASSERT_TRUE(screen_reader->wait_gone("给此设备设置一个容易识别的名称。"));
  ASSERT_TRUE(click("更多设备操作", kRolePushButton));
  ASSERT_TRUE(click("取消固定此设备"));
  ASSERT_TRUE(screen_reader->wait_for("确认取消固定"));
  picture("dialogs_unpin_dark_zh");
  ASSERT_TRUE(click("取消", kRolePushButton));
  ASSERT_TRUE(screen_reader->wait_gone("确认取消固定"));

  open_page("历史");
  ASSERT_TRUE(click("展开本次传输详情", kRolePushButton)) << screen_reader->dump();
  // The thumbnail: the only red on the page.
  int thumbnail_x = 0, thumbnail_y = 0;
  // Samples every second pixel in both directions and repeats until more than 300 samples have
  // exactly the photo's colour. The coordinates end at the last match, which is the rightmost one
  // in the lowest red row.
  ASSERT_TRUE(wait_until([&] {
    QImage screen = picture();
    int found = 0;
    for (int y = 0; y < screen.height(); y += 2)
      for (int x = 0; x < screen.width(); x += 2)
        if (screen.pixelColor(x, y) == QColor("#e01010")) ++found, thumbnail_x = x, thumbnail_y = y;
    return found > 300;
  })) << screen_reader->dump();
  // From that bottom right corner, 20 pixels up and left is still inside: at the photo's 3:2
  // shape, 300 samples are about 21 by 14, or 42 by 28 pixels.
  click(thumbnail_x - 20, thumbnail_y - 20);
  ASSERT_TRUE(screen_reader->wait_for("图片预览")) << screen_reader->dump();
  picture("dialogs_viewer_dark_zh");
  click(kWindowWidth - 30, kWindowHeight - 30);
  ASSERT_TRUE(screen_reader->wait_gone("图片预览"));

  ASSERT_TRUE(click("管理")) << screen_reader->dump();
  ASSERT_TRUE(click("清空全部")) << screen_reader->dump();
  ASSERT_TRUE(screen_reader->wait_for("清空全部历史记录？"));
  picture("dialogs_history_clear_dark_zh");
  std::optional<AccessibleNode> confirm;
  // The name alone is not enough, as the menu entry just clicked has the same one; the role picks
  // the dialog's button.
  for (auto& node : screen_reader->showing())
    if (node.name == "清空全部" && node.role == kRolePushButton) confirm = node;
  ASSERT_TRUE(confirm);
  click(*confirm);
  // The count is 1 because exactly one record was written before the start.
  ASSERT_TRUE(screen_reader->wait_for("已清空 1 条历史记录", 0, 5s)) << screen_reader->dump();
  picture("dialogs_toast_dark_zh");

  ASSERT_TRUE(click("关于 RarorUvud", kRolePushButton)) << screen_reader->dump();
  ASSERT_TRUE(screen_reader->wait_for("© 2025 RarorUvud"));
  picture("dialogs_about_dark_zh");
  ASSERT_TRUE(click("关闭", kRolePushButton));
  EXPECT_TRUE(screen_reader->wait_gone("© 2025 RarorUvud"));
}

}  // namespace
