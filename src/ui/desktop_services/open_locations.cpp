/*
 * Passes paths and web addresses to the desktop after a check that differs by function: items must
 * exist, a folder to open is created when missing, and an address must have the form of the
 * download page. Filesystem errors go into a local code that is not reported.
 */
#include "ui/desktop_services/open_locations.h"

#include <QUrl>

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "platform/desktop/desktop_open.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

fs::path as_path(const QString& text) {
  return fs::path(text.toStdString());
}

bool exists_at(const QString& path) {
  std::error_code error;
  return !path.trimmed().isEmpty() && fs::exists(as_path(path), error);
}

bool is_download_page(const QUrl& url) {
  static const std::array<QString, 5> fragments = {
      QStringLiteral("ios"),     QStringLiteral("linux"),   QStringLiteral("macos"),
      QStringLiteral("windows"), QStringLiteral("android"),
  };
  if (!url.isValid() || url.isRelative()) return false;
  if (url.scheme() != QStringLiteral("https")) return false;
  // A port of -1 means none was written, so even an explicit ":443" is refused.
  if (url.host() != QStringLiteral(KAVRI_WEBSITE_HOST) || url.port() != -1) return false;
  if (url.hasQuery() || url.path() != QStringLiteral("/raroruvud")) return false;
  return !url.hasFragment() ||
         std::find(fragments.begin(), fragments.end(), url.fragment()) != fragments.end();
}

}  // namespace

void open_path(const QString& path) {
  if (path.trimmed().isEmpty()) return;
  const fs::path given = as_path(path);
  std::error_code error;
  fs::path target = given;
  // For an existing "/a/b.txt" the target becomes "/a"; a missing "/a/b" also leads to "/a", as
  // only an existing folder is opened itself.
  if (!fs::is_directory(given, error) && given.has_parent_path()) target = given.parent_path();
  fs::create_directories(target, error);
  platform::open_with_desktop(QString::fromStdString(target.string()));
}

void open_item(const QString& path) {
  if (exists_at(path)) platform::open_with_desktop(path);
}

void reveal_path(const QString& path) {
  if (exists_at(path)) platform::reveal_in_file_manager(path);
}

void open_download_url(const QString& address) {
  // Strict parsing makes a malformed address invalid instead of repairing it, and is_download_page
  // then refuses it.
  const QUrl url(address, QUrl::StrictMode);
  if (is_download_page(url)) platform::open_with_desktop(url.toString(QUrl::FullyEncoded));
}

}  // namespace ui
