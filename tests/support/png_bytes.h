// Images encoded as PNG for the tests: a small single-colour one, as a pasted image's bytes, and
// the header alone of one of any size.
#pragma once

#include <zlib.h>

#include <QBuffer>
#include <QImage>

#include <cstdint>
#include <string>

namespace test_support {

inline std::string png_of(int width, int height, Qt::GlobalColor colour = Qt::red) {
  QImage image(width, height, QImage::Format_RGBA8888);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// The signature and header chunk of an RGBA picture of this size, nothing more: enough for a
// reader to learn its dimensions, not to decode it.
inline std::string png_header(uint32_t width, uint32_t height) {
  auto be32 = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  std::string ihdr = "IHDR" + be32(width) + be32(height) + std::string{8, 6, 0, 0, 0};
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), uInt(ihdr.size()));
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(uint32_t(crc));
}

}  // namespace test_support
