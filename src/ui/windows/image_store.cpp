/*
 * Keeps reference-counted images under their cache keys and serves them to Qt Quick by address.
 * Copies of a QImage share a key until one is modified, so release must get the image that was
 * retained, unmodified. Look-ups come from the loader's thread, so one mutex guards the map.
 */
#include "ui/windows/image_store.h"

#include "ui/windows/handler_guard.h"

namespace ui {

ImageStore& ImageStore::instance() {
  static ImageStore store;
  return store;
}

QString ImageStore::address(const QImage& image) {
  if (image.isNull()) return {};
  return QStringLiteral("image://kavri/") + QString::number(image.cacheKey());
}

QString ImageStore::retain(const QImage& image) {
  if (image.isNull()) return {};
  std::lock_guard lock(mutex_);
  auto& entry = images_[image.cacheKey()];
  // A zero count means operator[] has just made the entry, since release erases entries that reach
  // zero.
  if (entry.references == 0) entry.image = image;
  ++entry.references;
  return address(image);
}

void ImageStore::release(const QImage& image) {
  if (image.isNull()) return;
  std::lock_guard lock(mutex_);
  auto it = images_.find(image.cacheKey());
  if (it == images_.end()) return;
  if (--it->second.references <= 0) images_.erase(it);
}

QImage ImageStore::find(const QString& id) const {
  bool ok = false;
  qint64 key = id.toLongLong(&ok);
  if (!ok) return {};
  std::lock_guard lock(mutex_);
  auto it = images_.find(key);
  return it == images_.end() ? QImage() : it->second.image;
}

size_t ImageStore::size() const {
  std::lock_guard lock(mutex_);
  return images_.size();
}

ImageStoreProvider::ImageStoreProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage ImageStoreProvider::requestImage(const QString& id, QSize* size,
                                        const QSize& requested_size) {
  // Qt Quick's image loader asks, on a thread of its own; a failed look-up is an empty image.
  return call_handler("image request", QImage(), [&] {
    QImage image = ImageStore::instance().find(id);
    // Reports the stored size, before scaling: an 800x600 image requested at 200x200 comes back as
    // 200x150, while size stays 800x600.
    if (size) *size = image.size();
    if (!image.isNull() && requested_size.isValid() && !requested_size.isEmpty())
      return image.scaled(requested_size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
  });
}

}  // namespace ui
