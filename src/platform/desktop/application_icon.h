// The application's icon in the macOS Dock, replaced at run time.
#pragma once

#ifdef __APPLE__
#include <QByteArray>

namespace platform {

// Shows the PNG picture as the Dock icon; empty bytes bring back the bundle's own icon. A picture
// the system cannot read leaves the icon as it was.
void set_application_icon_image(const QByteArray& png);

}  // namespace platform
#endif
