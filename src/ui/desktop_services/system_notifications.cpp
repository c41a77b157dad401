/*
 * Turns the facts of a finished session into a translated title and body and hands them to the
 * system. show_transfer_notification checks the setting, lets transfer_notification_text build the
 * text and passes it to dispatch_system_notification, which runs an AppleScript on macOS and calls
 * the platform layer elsewhere. The Chinese source texts are the keys given to translate, so
 * placeholders are filled only after translation.
 */
#include "ui/desktop_services/system_notifications.h"

#include <QStringList>

#include "ui/localisation/localisation.h"

#ifdef __APPLE__
#include <QProcess>
#else
#include "platform/desktop/notifications.h"
#endif

namespace ui {
namespace {

// The order decides when several flags are set: declined wins over cancelled, and cancelled over
// succeeded. With no flag set the session counts as failed.
QString outcome_word(const TransferNotificationFacts& facts) {
  if (facts.declined) return QStringLiteral("被拒绝");
  if (facts.cancelled) return QStringLiteral("已取消");
  if (facts.succeeded) return QStringLiteral("成功");
  return QStringLiteral("失败");
}

QString method_text(TransferRoute method) {
  if (method == TransferRoute::Direct) return QStringLiteral("P2P 直连");
  if (method == TransferRoute::Relay) return QStringLiteral("中继传输");
  return QStringLiteral("连接方式未知");
}

#ifdef __APPLE__
// The text as the inside of a double-quoted AppleScript string, on one line.
QString escape(const QString& text) {
  // Backslashes must be doubled before quotes are escaped. The other way round, the backslash
  // added before a quote would be doubled too, and the quote would end the AppleScript string.
  QString escaped = text;
  escaped.replace(u'\\', QStringLiteral("\\\\"));
  escaped.replace(u'"', QStringLiteral("\\\""));
  escaped.replace(u'\r', u' ');
  escaped.replace(u'\n', u' ');
  return escaped;
}

void run_osascript(const QString& script, bool quiet) {
  QProcess process;
  process.setProgram(QStringLiteral("osascript"));
  process.setArguments({QStringLiteral("-e"), script});
  if (quiet) {
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
  }
  // The detached process outlives the local QProcess, so the caller does not wait for the script
  // to finish.
  process.startDetached();
}
#endif

}  // namespace

NotificationText transfer_notification_text(const TransferNotificationFacts& facts,
                                            const Translate& translate) {
  // A count of one takes the text's singular form where the catalog has one for the language.
  auto filled = [&](const QString& source, std::uint64_t count) {
    QString text = translate(source);
    if (count == 1) {
      const QString form =
          source + QString::fromUtf8(kSingularMark.data(), qsizetype(kSingularMark.size())) +
          QStringLiteral("0");
      // This relies on translate giving back its argument when the catalog has no entry: an
      // unchanged form means there is no singular, and the general text stays.
      if (QString singular = translate(form); singular != form) text = singular;
    }
    return text.replace(QStringLiteral("{0}"), QString::number(count));
  };
  QString title = translate(QStringLiteral("RarorUvud · {0}{1}"));
  title.replace(QStringLiteral("{0}"),
                translate(facts.is_send ? QStringLiteral("发送") : QStringLiteral("接收")));
  title.replace(QStringLiteral("{1}"), translate(outcome_word(facts)));

  QStringList parts;
  // A text item without counted bytes still gets its part, which then reads "文本 0 字节".
  if (facts.text_bytes > 0 || facts.has_text_item) {
    parts << filled(QStringLiteral("文本 {0} 字节"), facts.text_bytes);
  }
  if (facts.images > 0) parts << filled(QStringLiteral("图片 {0} 张"), facts.images);
  if (facts.files > 0) parts << filled(QStringLiteral("文件 {0} 个"), facts.files);
  if (facts.folders > 0) parts << filled(QStringLiteral("文件夹 {0} 个"), facts.folders);
  // With nothing counted, this part stands in for the counts; the route follows in either case.
  if (parts.isEmpty()) parts << translate(QStringLiteral("内容数量未知"));
  parts << translate(method_text(facts.method));
  // The reason is added only in the case outcome_word calls "失败", so one left in the facts of a
  // cancelled or declined session is not shown.
  if (facts.reason && !facts.reason->isEmpty() && !facts.succeeded && !facts.cancelled &&
      !facts.declined)
    parts << translate(*facts.reason);
  return {title, parts.join(QStringLiteral(" · "))};
}

void show_transfer_notification(const std::optional<QString>& notifications_setting,
                                const TransferNotificationFacts& facts,
                                const Translate& translate) {
  if (notifications_setting == QStringLiteral("false")) return;
  const auto text = transfer_notification_text(facts, translate);
  dispatch_system_notification(text.title, text.body);
}

void dispatch_system_notification(const QString& title, const QString& body) {
#ifdef __APPLE__
  // Both texts go into a single arg call, which fills the places in one pass. With two chained
  // calls, a "%2" inside the body would be replaced by the title.
  run_osascript(QStringLiteral("display notification \"%1\" with title \"%2\"")
                    .arg(escape(body), escape(title)),
                true);
#else
  platform::send_notification(title, body);
#endif
}

void play_attention_beep() {
#ifdef __APPLE__
  run_osascript(QStringLiteral("beep"), false);
#else
  platform::beep();
#endif
}

}  // namespace ui
