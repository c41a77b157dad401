// Image-valued properties and row fields reach the markup as "image://kavri/<id>" addresses that
// this store resolves; an image stays stored while some property or row still holds it.
#pragma once

#include <QImage>
#include <QQuickImageProvider>
#include <QString>

#include <mutex>
#include <unordered_map>

namespace ui {

class ImageStore {
 public:
  static ImageStore& instance();
  // The markup's address of an image ("" for the empty image), whether stored or not.
  static QString address(const QImage& image);

  // Stores one more reference to the image; returns its address, or "" for the empty image.
  QString retain(const QImage& image);
  // Drops one reference taken by retain.
  void release(const QImage& image);
  QImage find(const QString& id) const;
  size_t size() const;

 private:
  struct Entry {
    QImage image;
    int references = 0;
  };
  mutable std::mutex mutex_;
  std::unordered_map<qint64, Entry> images_;
};

// The image provider "kavri" of the windows' engine.
class ImageStoreProvider : public QQuickImageProvider {
 public:
  ImageStoreProvider();
  QImage requestImage(const QString& id, QSize* size, const QSize& requested_size) override;
};

}  // namespace ui
