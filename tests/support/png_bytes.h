// A small single-colour image encoded as PNG, as a pasted image's bytes.
#pragma once

#include <QBuffer>
#include <QImage>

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

}  // namespace test_support
