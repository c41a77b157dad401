// Opening files, folders and the product's download page from the desktop application, and
// showing an item in the file manager. None of them waits or reports a failure.
#pragma once

#include <QString>

namespace ui {

// Opens the folder itself when the path is an existing folder, else the folder that holds it,
// which is created first when missing. A blank text does nothing.
void open_path(const QString& path);

// Opens the item when something exists at the path (links followed).
void open_item(const QString& path);

// Shows the item selected in the file manager when something exists at the path.
void reveal_path(const QString& path);

// Opens the product's download page; any other address is ignored.
void open_download_url(const QString& address);

}  // namespace ui
