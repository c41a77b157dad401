// System notifications through the desktop's notification service, and the attention sound.
#pragma once

#include <QString>

namespace platform {

// Shows one notification without waiting for the service's answer. The body is escaped: some
// notification servers read it as markup.
void send_notification(const QString& title, const QString& body);

// The body text as markup that shows the text itself: "&", "<" and ">" as entities.
QString escape_markup(const QString& text);

void beep();

}  // namespace platform
