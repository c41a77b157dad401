#include "platform/desktop/launcher_progress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include <algorithm>

namespace platform {

void LauncherProgress::show(double fraction) {
  send({true, std::clamp(fraction, 0.0, 1.0)});
}

void LauncherProgress::hide() {
  send({false, 0.0});
}

void LauncherProgress::send(Shown shown) {
  if (last_ == shown) return;
  auto signal = QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/1"),
                                           QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                           QStringLiteral("Update"));
  signal << QStringLiteral(KAVRI_LAUNCHER_APP_URI)
         << QVariantMap{{QStringLiteral("progress"), shown.fraction},
                        {QStringLiteral("progress-visible"), shown.visible}};
  // Without a session bus nobody shows the progress; the next change tries again.
  if (QDBusConnection::sessionBus().send(signal)) last_ = shown;
}

}  // namespace platform
