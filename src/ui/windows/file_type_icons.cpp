#include "ui/windows/file_type_icons.h"

#include <QGuiApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPixmap>
#include <QStandardPaths>
#include <QStringList>

#include <mutex>

namespace ui {
namespace {

// Outside a desktop session the platform names no icon theme, or only "hicolor", which holds next
// to no type icons, and may not look in the system's icon folders at all: the folders "icons" of
// the data locations are searched, and "default" (where the system's own theme is installed) is
// the theme then.
void prepare_icon_theme() {
  QStringList paths = QIcon::themeSearchPaths();
  for (const QString& dir :
       QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                 QStandardPaths::LocateDirectory))
    if (!paths.contains(dir)) paths << dir;
  QIcon::setThemeSearchPaths(paths);
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor"))
    QIcon::setThemeName(QStringLiteral("default"));
  if (QIcon::fallbackThemeName().isEmpty()) QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

}  // namespace

std::optional<QImage> theme_file_type_icon(const std::string& path, bool is_directory, int size) {
  // Icons are drawn through the GUI application's platform integration.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::nullopt;
  static std::once_flag theme_ready;
  std::call_once(theme_ready, prepare_icon_theme);
  static const QMimeDatabase database;
  const QMimeType type = is_directory ? database.mimeTypeForName(QStringLiteral("inode/directory"))
                                      : database.mimeTypeForFile(QString::fromStdString(path));
  QIcon icon;
  for (const QString& name : {type.iconName(), type.genericIconName()})
    if (!name.isEmpty() && (icon = QIcon::fromTheme(name), !icon.isNull())) break;
  if (icon.isNull() && is_directory) icon = QIcon::fromTheme(QStringLiteral("folder"));
  if (icon.isNull()) return std::nullopt;
  QImage image = icon.pixmap(size, size).toImage();
  if (image.isNull()) return std::nullopt;
  return image;
}

}  // namespace ui
