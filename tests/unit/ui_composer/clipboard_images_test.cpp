// Pasted images, thumbnails and the orientation tag of image files.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <set>

#include "composer_fixture.h"
#include "core/memory_payload.h"
#include "support/offscreen_qt.h"
#include "support/png_bytes.h"
#include "ui/composer/clipboard_images.h"

namespace composer_test {
namespace {

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new test_support::OffscreenQt<>("unit_ui_composer"));

// Four bytes for each pixel, as the image type expects: 32 x 32 gives 4096 bytes. All bytes are
// alike, since only the size matters to the callers.
ui::ClipboardImage solid(uint64_t width, uint64_t height) {
  return {width, height, std::vector<uint8_t>(size_t(width * height * 4), 0x7f)};
}

// Counts image attachments only, so entries of another kind do not affect the number.
size_t images_in(const ui::AppState& state) {
  return std::count_if(
      state.attachments.begin(), state.attachments.end(),
      [](const ui::Attachment& item) { return item.kind == ui::ContentKind::Image; });
}

TEST_F(Composer, TheSixthPasteIsRefusedWithAToast) {
  QImage image(3, 2, QImage::Format_RGBA8888);
  image.fill(QColor(10, 20, 30, 255));
  QGuiApplication::clipboard()->setImage(image);
  // The same picture is pasted each time and still gives five attachments: equal content is not
  // merged, and each entry has its own path, as the set below shows.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(ui::paste_clipboard(state));
  ASSERT_EQ(images_in(state), 5u);
  EXPECT_EQ(state.status_text, "已从剪贴板添加图片");
  std::set<std::string> paths;
  for (const auto& item : state.attachments) {
    paths.insert(item.path);
    EXPECT_TRUE(item.in_memory);
    // The path is a key into the in-memory store, and looking it up must give back the
    // attachment's own payload.
    EXPECT_EQ(memory_payload::get(item.path), item.payload);
  }
  EXPECT_EQ(paths.size(), 5u);
  // Refused, yet the result is true: it tells that the clipboard held an image and the paste was
  // dealt with. False is for a clipboard without one, as with the text in the next test.
  EXPECT_TRUE(ui::paste_clipboard(state));
  EXPECT_EQ(images_in(state), 5u);
  EXPECT_EQ(state.toast, "最多只能添加 5 张剪贴板图片。");
  // The limit applies to the images present now, not to all pastes so far, so removing one makes
  // room again.
  state.attachments.pop_back();
  EXPECT_TRUE(ui::paste_clipboard(state));
  EXPECT_EQ(images_in(state), 5u);

  // The bytes are the clipboard's image as PNG, exactly.
  QImage decoded = QImage::fromData(state.attachments.back().payload->data(),
                                    int(state.attachments.back().payload->size()));
  // PNG loses nothing, so after conversion to the same pixel format the images can be compared for
  // equality.
  EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGBA8888), image);
  // Pasting must leave nothing on disk.
  EXPECT_FALSE(fs::exists(state.data_dir / "memory-payloads"));
}

TEST_F(Composer, TextOnTheClipboardIsNotAnImage) {
  QGuiApplication::clipboard()->setText("hello");
  EXPECT_FALSE(ui::paste_clipboard(state));
  EXPECT_TRUE(state.attachments.empty());
}

TEST_F(Composer, InvalidClipboardImagesLeaveTheListAlone) {
  struct Case {
    const char* name;
    ui::ClipboardImage image;
    // The dimensions are judged before the data: the zero width fails although it comes with 16
    // bytes, and 2^32, one more than 32 bits can hold, is reported as out of range although its
    // data is empty. In the last case 2 x 2 pixels need 16 bytes and get 15.
    const char* notice;
  } cases[] = {
      {"width 0", {0, 4, std::vector<uint8_t>(16)}, "无法读取剪贴板图片：剪贴板图片尺寸无效"},
      {"height 0", {4, 0, {}}, "无法读取剪贴板图片：剪贴板图片尺寸无效"},
      {"wide",
       {uint64_t(1) << 32, 1, {}},
       "无法读取剪贴板图片：剪贴板图片宽度无效: out of range integral type conversion attempted"},
      {"tall",
       {1, uint64_t(1) << 32, {}},
       "无法读取剪贴板图片：剪贴板图片高度无效: out of range integral type conversion attempted"},
      {"short data", {2, 2, std::vector<uint8_t>(15)}, "无法读取剪贴板图片：剪贴板图片数据无效"},
  };
  for (const auto& c : cases) {
    // Cleared so that a case cannot pass on the message of the one before it.
    state.notice.clear();
    ui::add_clipboard_image(state, c.image);
    EXPECT_EQ(state.notice, c.notice) << c.name;
    EXPECT_TRUE(state.attachments.empty()) << c.name;
  }
}

TEST_F(Composer, ThumbnailsFitTheBoxKeepingTheirShape) {
  struct Case {
    int width, height, thumb_width, thumb_height;
  } cases[] = {{32, 32, 180, 180}, {1000, 100, 320, 32}, {640, 360, 320, 180}, {5000, 1, 320, 1}};
  for (const auto& c : cases) {
    ui::add_clipboard_image(state, solid(uint64_t(c.width), uint64_t(c.height)));
    ASSERT_TRUE(state.attachments.back().icon);
    EXPECT_EQ(state.attachments.back().icon->size(), QSize(c.thumb_width, c.thumb_height))
        << c.width << "x" << c.height;
    state.attachments.clear();
  }
}

TEST(ImageNames, ExtensionsAreComparedWithoutCase) {
  for (const char* yes : {"PHOTO.JPG", "a.TIFF", "/x/y.webp", "icon.ico"})
    EXPECT_TRUE(ui::is_image_extension(yes)) << yes;
  // Only the last extension counts, so "a.png.txt" is no image, and a name that is nothing but
  // ".png" has no extension at all.
  for (const char* no : {"a.jpe", "a.png.txt", "png", ".png", "folder/"})
    EXPECT_FALSE(ui::is_image_extension(no)) << no;
}

// A JPEG whose EXIF orientation 6 asks for a turn of 90 degrees clockwise.
std::string rotated_jpeg() {
  // 40 x 20 and white, with the leftmost ten columns red, so that a turn shows both in the size
  // and in where the red ends up.
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 10; ++x) image.setPixelColor(x, y, Qt::red);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 100);
  const char tiff[] = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0,
                       3,   0,   0, 0,  1, 0, 6, 0, 0, 0, 0,    0,    0};
  // The length 6 is given because the literal contains zero bytes, at the first of which a plain
  // conversion would stop.
  std::string exif = std::string("Exif\0\0", 6) + std::string(tiff, sizeof tiff);
  // A JPEG segment's length counts its own two bytes but not the marker: 6 + 26 + 2 = 34. It is
  // written high byte first below.
  uint16_t length = uint16_t(exif.size() + 2);
  std::string segment = std::string("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + exif;
  std::string bytes(jpeg.constData(), size_t(jpeg.size()));
  // Inserted straight after the two bytes of the start-of-image marker, ahead of the segments that
  // Qt wrote.
  return bytes.substr(0, 2) + segment + bytes.substr(2);
}

TEST_F(Composer, OrientationTagsTurnFilesButNotPastedImages) {
  fs::path file = write("turned.jpg", rotated_jpeg());
  auto opened = ui::open_oriented_image(file.string());
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->size(), QSize(20, 40));
  // The red left edge is now at the top.
  EXPECT_GT(opened->pixelColor(10, 2).red(), 200);
  // JPEG changes colours slightly, so the checks use bounds instead of equality. Near the bottom,
  // red and green must be close together, as they are in white.
  EXPECT_LT(opened->pixelColor(10, 2).green(), 60);
  EXPECT_LT(opened->pixelColor(10, 37).red() - opened->pixelColor(10, 37).green(), 40);
  auto preview = ui::load_image_preview(file.string());
  ASSERT_TRUE(preview);
  // Fitted after the turn: 20 x 40 grows by 180/40 = 4.5 to 90 x 180. Without the turn it would be
  // wider than high.
  EXPECT_EQ(preview->size(), QSize(90, 180));
  ASSERT_TRUE(ui::copy_image_to_clipboard(file.string()));
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(20, 40));

  // The same bytes registered in memory are shown as they came.
  std::string jpeg = rotated_jpeg();
  auto payload = std::make_shared<const std::vector<uint8_t>>(jpeg.begin(), jpeg.end());
  const std::string virtual_path = (state.data_dir / "memory-payloads" / "turned.jpg").string();
  // No file is written at this path; the loader finds the bytes through the store, and the size
  // stays 40 x 20 because the orientation tag is not applied to them.
  memory_payload::remember(virtual_path, payload);
  auto large = ui::load_image_large_preview(virtual_path);
  ASSERT_TRUE(large);
  EXPECT_EQ(large->size(), QSize(40, 20));

  // A file that does not exist gives the same message as one that cannot be decoded, with no
  // further cause in the chain.
  auto failed = ui::copy_image_to_clipboard((root / "nothing.png").string());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().chain(": "), "The image could not be decoded.");
}

// A PNG that is only its header: the dimensions it claims, no pixels.
// A peer's image whose header promises more than the limit is refused before it is decoded, from
// a file and from memory alike; one within the limit still opens.
TEST_F(Composer, ImagesLargerThanTheLimitAreNotLoaded) {
  struct Case {
    const char* name;
    std::string bytes;
    bool in_memory;
  };
  // The last case is a single row more than 8192 x 8192.
  const Case cases[] = {
      {"huge file", test_support::png_header(20000, 20000), false},
      {"huge in memory", test_support::png_header(20000, 20000), true},
      {"just over the limit", test_support::png_header(8192, 8193), false},
  };
  for (const auto& c : cases) {
    std::string path;
    if (c.in_memory) {
      path = (state.data_dir / "memory-payloads" / (std::string(c.name) + ".png")).string();
      memory_payload::remember(
          path, std::make_shared<const std::vector<uint8_t>>(c.bytes.begin(), c.bytes.end()));
    } else {
      path = write(std::string(c.name) + ".png", c.bytes).string();
    }
    EXPECT_FALSE(ui::load_image_large_preview(path)) << c.name;
    EXPECT_FALSE(ui::copy_image_to_clipboard(path)) << c.name;
  }
  // Twelve million pixels, so a limit set too tight for ordinary photographs would show here.
  QImage ordinary(4000, 3000, QImage::Format_RGBA8888);
  ordinary.fill(Qt::darkCyan);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(ordinary.save(&buffer, "PNG"));
  auto opened = ui::load_image_large_preview(write("ordinary.png", png.toStdString()).string());
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->size(), QSize(4000, 3000));
}

}  // namespace
}  // namespace composer_test
