#include "ui/windows/glyph_provider.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace ui {

GlyphProvider::GlyphProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage GlyphProvider::requestImage(const QString& id, QSize* size, const QSize& requested_size) {
  QImage image = render_glyph(id, requested_size);
  if (size) *size = image.size();
  return image;
}

QImage render_glyph(const QString& id, const QSize& requested_size) {
  static const QRegularExpression pattern(QStringLiteral("^([a-z0-9_-]+)(?:/([0-9a-fA-F]{6}))?$"));
  auto match = pattern.match(id);
  if (!match.hasMatch()) return {};
  QFile file(QStringLiteral(":/Kavri/glyphs/") + match.captured(1) + QStringLiteral(".svg"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray svg = file.readAll();
  // A mask glyph draws every stroke and fill in "currentColor"; the caller's colour replaces it.
  if (!match.captured(2).isEmpty()) svg.replace("currentColor", "#" + match.captured(2).toLatin1());
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return {};
  QSize target = requested_size.isValid() && !requested_size.isEmpty() ? requested_size
                                                                       : renderer.defaultSize();
  QImage image(target, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  return image;
}

}  // namespace ui
