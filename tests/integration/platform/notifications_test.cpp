// Notifications reach the desktop's notification service on the session bus.
#include <gtest/gtest.h>

#include <QFile>

#include "desktop_session.h"
#include "platform/desktop/notifications.h"
#include "ui/desktop_services/system_notifications.h"

namespace {

using desktop_test::DesktopSession;
using desktop_test::record_lines;
using desktop_test::wait_until;

// Each test reads only its own calls; the service appends to the emptied record.
class Notifications : public ::testing::Test {
 protected:
  void SetUp() override { QFile::resize(DesktopSession::get().notification_record(), 0); }
};

// The Notify calls recorded so far, waiting until there are `count`: {summary, body} each.
std::vector<std::pair<QString, QString>> notifications(int count) {
  const QString record = DesktopSession::get().notification_record();
  wait_until([&] { return record_lines(record).size() >= count; });
  std::vector<std::pair<QString, QString>> calls;
  for (const auto& line : record_lines(record)) {
    const auto fields = line.split(u'\t');
    // Notify, application name, replaced id is not text, icon, summary, body, actions.
    EXPECT_GE(fields.size(), 5) << line.toStdString();
    if (fields.size() < 5) continue;
    EXPECT_EQ(fields[0], QStringLiteral("Notify"));
    EXPECT_EQ(fields[1], QStringLiteral("RarorUvud"));
    // The installed theme icon, by name.
    EXPECT_EQ(fields[2], QStringLiteral("kavri-zori"));
    calls.emplace_back(fields[3], fields[4]);
  }
  return calls;
}

TEST_F(Notifications, SessionEndsReachTheServiceUnlessTurnedOff) {
  ui::TransferNotificationFacts sent;
  sent.is_send = true;
  sent.succeeded = true;
  sent.files = 2;
  sent.method = ui::TransferRoute::Direct;
  ui::TransferNotificationFacts received;
  received.declined = true;

  // Only exactly "false" silences them.
  ui::show_transfer_notification(QStringLiteral("false"), sent, desktop_test::untranslated);
  ui::show_transfer_notification(QStringLiteral("FALSE"), sent, desktop_test::untranslated);
  ui::show_transfer_notification(QStringLiteral("0"), received, desktop_test::untranslated);
  ui::show_transfer_notification(std::nullopt, sent, desktop_test::untranslated);

  const auto calls = notifications(3);
  const std::vector<std::pair<QString, QString>> expected = {
      {QStringLiteral("RarorUvud · 发送成功"), QStringLiteral("文件 2 个 · P2P 直连")},
      {QStringLiteral("RarorUvud · 接收被拒绝"), QStringLiteral("内容数量未知 · 连接方式未知")},
      {QStringLiteral("RarorUvud · 发送成功"), QStringLiteral("文件 2 个 · P2P 直连")},
  };
  EXPECT_EQ(calls, expected);
}

TEST_F(Notifications, TheBodyIsShownAsTextNotMarkup) {
  ui::dispatch_system_notification(QStringLiteral("a <b> & c"),
                                   QStringLiteral("<b>bold</b> & <a href=\"x\">link</a>"));
  const auto calls = notifications(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, QStringLiteral("a <b> & c"));
  EXPECT_EQ(calls[0].second,
            QStringLiteral("&lt;b&gt;bold&lt;/b&gt; &amp; &lt;a href=\"x\"&gt;link&lt;/a&gt;"));
}

TEST(MarkupEscaping, EntitiesForTheMarkupCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"plain 文本", "plain 文本"},
      {"&amp;", "&amp;amp;"},
      {"<<>>", "&lt;&lt;&gt;&gt;"},
      {"\"quotes\" 'stay'", "\"quotes\" 'stay'"},
  };
  for (const auto& [text, escaped] : cases) {
    EXPECT_EQ(platform::escape_markup(QString::fromUtf8(text)), QString::fromUtf8(escaped)) << text;
  }
}

}  // namespace
