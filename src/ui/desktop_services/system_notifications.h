// The system notification at the end of a transfer session, and the attention sound.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "ui/values/callbacks.h"
#include "ui/values/transfer_route.h"

namespace ui {

// What the notification tells about one finished session. The counts are the session's, each the
// larger of what its items show and what its counters say.
struct TransferNotificationFacts {
  bool is_send = false;
  bool succeeded = false;
  bool cancelled = false;
  bool declined = false;
  std::uint64_t text_bytes = 0;
  // Some item is text, or is labelled "文本消息", even with no bytes counted.
  bool has_text_item = false;
  std::uint64_t images = 0;
  std::uint64_t files = 0;
  std::uint64_t folders = 0;
  TransferRoute method = TransferRoute::Unknown;
  // Why a failed session failed, in the words it was recorded with; told after the counts so the
  // person a failure concerns learns it without opening the window.
  std::optional<QString> reason;
};

struct NotificationText {
  QString title;
  QString body;
};

// Title and body in the language `translate` gives the source texts.
NotificationText transfer_notification_text(const TransferNotificationFacts& facts,
                                            const Translate& translate);

// Shows the session's notification unless the setting `notifications` (none when unset) is
// exactly "false".
void show_transfer_notification(const std::optional<QString>& notifications_setting,
                                const TransferNotificationFacts& facts, const Translate& translate);

// Shows one notification; neither waits for the system nor reports a failure.
void dispatch_system_notification(const QString& title, const QString& body);

void play_attention_beep();

}  // namespace ui
