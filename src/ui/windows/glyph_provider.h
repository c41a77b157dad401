// The image provider "glyph": the program's SVG glyphs, drawn either in their own colours
// ("image://glyph/<name>") or as a one-colour mask ("image://glyph/<name>/<rrggbb>").
#pragma once

#include <QQuickImageProvider>

namespace ui {

class GlyphProvider : public QQuickImageProvider {
 public:
  GlyphProvider();
  QImage requestImage(const QString& id, QSize* size, const QSize& requested_size) override;
};

// Renders the glyph; an unknown name or a malformed colour gives the empty image.
QImage render_glyph(const QString& id, const QSize& requested_size);

}  // namespace ui
