#include "ui/composer/clipboard_images.h"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/memory_payload.h"
#include "ui/values/clock_ids.h"
#include "util/utf8.h"

namespace ui {

namespace {

constexpr std::array<std::string_view, 9> kImageExtensions = {"png",  "jpg", "jpeg", "gif", "bmp",
                                                              "webp", "tif", "tiff", "ico"};

QClipboard* system_clipboard() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                      : nullptr;
}

util::Error conversion_error() {
  return util::Error("out of range integral type conversion attempted");
}

util::Result<QImage> checked_image(const ClipboardImage& image) {
  if (image.width > std::numeric_limits<uint32_t>::max())
    return util::fail(conversion_error().context("剪贴板图片宽度无效"));
  if (image.height > std::numeric_limits<uint32_t>::max())
    return util::fail(conversion_error().context("剪贴板图片高度无效"));
  if (image.width == 0 || image.height == 0) return util::fail("剪贴板图片尺寸无效");
  // 32-bit sides times 4 bytes still fit in 128 bits; anything above the buffer's length, or
  // above what a QImage can address, is refused.
  const unsigned __int128 needed = (unsigned __int128)image.width * image.height * 4;
  if (needed > image.rgba.size() || image.width > uint64_t(std::numeric_limits<int>::max() / 4) ||
      image.height > uint64_t(std::numeric_limits<int>::max()))
    return util::fail("剪贴板图片数据无效");
  QImage view(image.rgba.data(), int(image.width), int(image.height), int(image.width * 4),
              QImage::Format_RGBA8888);
  QImage copy = view.copy();
  if (copy.isNull()) return util::fail("剪贴板图片数据无效");
  return copy;
}

util::Result<std::vector<uint8_t>> encode_png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) return util::fail(writer.errorString().toStdString());
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::string clipboard_image_path(const AppState& state) {
  return (state.data_dir / "memory-payloads" /
          ("clipboard-image-" + timestamp_for_file() + "-" + new_id() + ".png"))
      .string();
}

// Decodes only what the header says fits the limit: a peer's image of huge dimensions would
// otherwise take all memory before anything could refuse it.
std::optional<QImage> read_within_limit(QImageReader& reader) {
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return std::nullopt;
  if (uint64_t(size.width()) * uint64_t(size.height()) * 4 > kDecodedImageByteLimit)
    return std::nullopt;
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return image;
}

std::optional<QImage> read_file_oriented(const std::string& path, bool from_content) {
  QImageReader reader(QString::fromStdString(path));
  reader.setDecideFormatFromContent(from_content);
  reader.setAutoTransform(true);
  return read_within_limit(reader);
}

}  // namespace

bool paste_clipboard(AppState& state) {
  QClipboard* clipboard = system_clipboard();
  if (!clipboard) return false;
  QImage image = clipboard->image();
  if (image.isNull()) return false;
  image = image.convertToFormat(QImage::Format_RGBA8888);
  ClipboardImage taken{uint64_t(image.width()), uint64_t(image.height()), {}};
  taken.rgba.reserve(size_t(taken.width * taken.height * 4));
  for (int y = 0; y < image.height(); ++y) {
    const uint8_t* row = image.constScanLine(y);
    taken.rgba.insert(taken.rgba.end(), row, row + size_t(image.width()) * 4);
  }
  add_clipboard_image(state, taken);
  return true;
}

void add_clipboard_image(AppState& state, const ClipboardImage& image) {
  size_t images =
      std::count_if(state.attachments.begin(), state.attachments.end(),
                    [](const Attachment& item) { return item.kind == ContentKind::Image; });
  if (images >= kClipboardImageLimit) {
    show_toast(state, "最多只能添加 5 张剪贴板图片。");
    return;
  }
  auto fail = [&](const util::Error& error) {
    state.notice =
        Wording::sentence("无法读取剪贴板图片：{0}", {Wording::verbatim(error.chain(": "))});
  };
  auto decoded = checked_image(image);
  if (!decoded) return fail(decoded.error());
  Attachment item;
  item.path = clipboard_image_path(state);
  auto png = encode_png(*decoded);
  if (!png) return fail(png.error());
  item.icon = make_thumbnail(*decoded);
  item.payload = std::make_shared<const std::vector<uint8_t>>(std::move(*png));
  memory_payload::remember(item.path, item.payload);
  item.in_memory = true;
  item.kind = ContentKind::Image;
  state.attachments.push_back(std::move(item));
  state.status_text = "已从剪贴板添加图片";
}

util::Result<void> copy_image_to_clipboard(const std::string& path) {
  auto image = open_oriented_image(path);
  if (!image) return util::fail("The image could not be decoded.");
  QImage rgba = image->convertToFormat(QImage::Format_RGBA8888);
  QClipboard* clipboard = system_clipboard();
  if (!clipboard)
    return util::fail(
        util::Error("no clipboard in this process").context("Could not access the clipboard"));
  clipboard->setImage(rgba);
  return {};
}

bool is_image_extension(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return false;
  std::string extension = name.substr(dot + 1);
  if (!utf8::is_valid(extension)) return false;
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return std::find(kImageExtensions.begin(), kImageExtensions.end(), extension) !=
         kImageExtensions.end();
}

std::optional<QImage> open_oriented_image(const std::string& path) {
  if (auto bytes = memory_payload::get(path)) {
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()),
                                              qsizetype(bytes->size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return read_within_limit(reader);
  }
  if (auto image = read_file_oriented(path, true)) return image;
  return read_file_oriented(path, false);
}

QImage make_thumbnail(const QImage& image) {
  const double factor = std::min(320.0 / image.width(), 180.0 / image.height());
  const int width = std::max(1, int(std::lround(image.width() * factor)));
  const int height = std::max(1, int(std::lround(image.height() * factor)));
  return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_RGBA8888);
}

std::optional<QImage> load_image_preview(const std::string& path) {
  auto image = open_oriented_image(path);
  if (!image) return std::nullopt;
  return make_thumbnail(*image);
}

std::optional<QImage> load_image_large_preview(const std::string& path) {
  auto image = open_oriented_image(path);
  if (!image) return std::nullopt;
  return image->convertToFormat(QImage::Format_RGBA8888);
}

}  // namespace ui
