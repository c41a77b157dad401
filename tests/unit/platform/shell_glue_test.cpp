// The desktop glue's decisions that need no desktop: the launcher progress of the transfer rows,
// the icon animation's phases and the notification texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/desktop_services/system_notifications.h"
#include "ui/tray/application_icons.h"
#include "ui/tray/dock_progress.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

ui::TransferRow row(const char* state_icon, float total, float fraction) {
  ui::TransferRow r;
  r.state_icon = QString::fromUtf8(state_icon);
  r.progress_total = total;
  r.fraction_done = fraction;
  return r;
}

TEST(DockProgress, WeighsTheTransferringRowsByTheirTotals) {
  // NaN compares false with every number, so a filter written as total <= 0 would let it through
  // and spoil the sum.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<ui::TransferRow> rows;
    ui::DockProgress expected;
  };
  using K = ui::DockProgressKind;
  // Only rows whose state_icon is "transferring" count, each weighted by its total, and a
  // determinate result is in thousandths. Weighted: (300 * 1 + 100 * 0) / 400 = 0.75 gives 750,
  // with the done row's 900 left out. Clamped: 1.5 becomes 1 and -1 becomes 0, so 10 / 20 gives
  // 500; unclamped it would be 250.
  const std::vector<Case> cases = {
      {"no rows", {}, {K::Idle, 0}},
      {"no transferring row", {row("done", 100, 1), row("failed", 50, 0.5f)}, {K::Idle, 0}},
      {"totals all zero",
       {row("transferring", 0, 0.5f), row("transferring", 0, 1)},
       {K::Indeterminate, 2}},
      {"negative and NaN totals weigh nothing",
       {row("transferring", -5, 0.5f), row("transferring", nan, 0.5f)},
       {K::Indeterminate, 2}},
      {"one half done", {row("transferring", 200, 0.5f)}, {K::Determinate, 500}},
      {"weighted",
       {row("transferring", 300, 1), row("transferring", 100, 0), row("done", 900, 0)},
       {K::Determinate, 750}},
      {"fractions clamped",
       {row("transferring", 10, 1.5f), row("transferring", 10, -1)},
       {K::Determinate, 500}},
      {"halves round away from zero", {row("transferring", 1000, 0.0005f)}, {K::Determinate, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::derive_dock_progress(c.rows), c.expected) << c.what;
  }
}

TEST(IconAnimation, PhasesAdvanceEvery120msAndRestOnceWhenIdle) {
  // advance_icon_animation keeps its state in these two between calls, so the steps below depend
  // on their order and can't be run alone.
  std::optional<Clock::time_point> started;
  std::optional<std::uint8_t> phase;
  // Read once; the steps pass made-up times counted from it, so the test never sleeps.
  const auto t0 = Clock::now();
  struct Step {
    bool active;
    std::chrono::milliseconds at;
    std::optional<std::uint8_t> redraw;
  };
  // While active the phase is elapsed / 120 ms, rounded down, modulo 8: 250 ms gives 2, 960 ms
  // gives 8 and wraps to 0, 1090 ms gives 9 and so 1. Time counts from the first active tick after
  // a rest: at 5000 ms the phase is 0, where counting from t0 would give 41 mod 8 = 1. An empty
  // redraw means the icon can stay as it is.
  const Step steps[] = {
      {false, 0ms, std::nullopt},     // idle from the start: nothing to redraw
      {true, 0ms, 0},                 // first active tick draws phase 0
      {true, 119ms, std::nullopt},    // same phase
      {true, 120ms, 1},               //
      {true, 250ms, 2},               //
      {true, 960ms, 0},               // wraps after eight phases
      {true, 1090ms, 1},              //
      {false, 1200ms, 0},             // first idle tick redraws at rest
      {false, 1320ms, std::nullopt},  // and only once
      {true, 5000ms, 0},              // a new activity starts from phase 0
      {true, 5130ms, 1},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(ui::advance_icon_animation(step.active, t0 + step.at, started, phase), step.redraw)
        << step.at.count() << " ms";
  }
}

TEST(IconAnimation, ActiveTaskStatuses) {
  using S = ui::TaskStatus;
  // Goes over every integer from 0 to AwaitingConnection, so a status numbered above it would not
  // be tested.
  for (int value = 0; value <= int(S::AwaitingConnection); ++value) {
    const S status = S(value);
    const bool moving = status == S::RelaySending || status == S::RelayReceiving ||
                        status == S::Cancelling || status == S::Transferring;
    EXPECT_EQ(ui::animates_icons(status), moving) << ui::status_text(status);
  }
}

// Takes the translator's place and returns the Chinese source text unchanged, so the expected
// strings are the untranslated templates, filled in.
QString source_text(const QString& text) {
  return text;
}

TEST(TransferNotification, TitleAndBody) {
  struct Case {
    const char* what;
    ui::TransferNotificationFacts facts;
    const char* title;
    const char* body;
  };
  ui::TransferNotificationFacts sent_files;
  sent_files.is_send = true;
  sent_files.succeeded = true;
  sent_files.files = 3;
  sent_files.folders = 1;
  sent_files.method = ui::TransferRoute::Direct;

  ui::TransferNotificationFacts declined_and_cancelled;
  declined_and_cancelled.is_send = true;
  declined_and_cancelled.cancelled = true;
  declined_and_cancelled.declined = true;
  declined_and_cancelled.method = ui::TransferRoute::Relay;

  // is_send is left at its default, and the expected title is the one for receiving. text_bytes
  // alone is enough for the text part; has_text_item isn't set here.
  ui::TransferNotificationFacts received_everything;
  received_everything.succeeded = true;
  received_everything.text_bytes = 12;
  received_everything.images = 2;
  received_everything.files = 5;
  received_everything.folders = 2;
  received_everything.method = ui::TransferRoute::Relay;

  ui::TransferNotificationFacts empty_text;
  empty_text.cancelled = true;
  // Brings in the text part although the byte count is 0; without it the body would say that the
  // amount is unknown.
  empty_text.has_text_item = true;
  empty_text.method = ui::TransferRoute::Unknown;

  // A failure's reason comes last; an outcome other than failure keeps it out.
  ui::TransferNotificationFacts failed_with_reason;
  failed_with_reason.files = 1;
  failed_with_reason.method = ui::TransferRoute::Direct;
  failed_with_reason.reason = QStringLiteral("write /in/a.bin.part: No space left on device");
  // A copy with the same reason, so the cancelled flag alone decides that the body ends after the
  // method.
  ui::TransferNotificationFacts cancelled_with_reason = failed_with_reason;
  cancelled_with_reason.cancelled = true;

  // The body joins its parts with " · " in a fixed order: text, images, files, folders, then the
  // method, then a failure's reason. Kinds with a count of 0 are left out. Empty facts, with
  // neither succeeded nor cancelled set, count as a failure.
  const std::vector<Case> cases = {
      {"failure with its reason", failed_with_reason, "RarorUvud · 接收失败",
       "文件 1 个 · P2P 直连 · write /in/a.bin.part: No space left on device"},
      {"cancelled, no reason told", cancelled_with_reason, "RarorUvud · 接收已取消",
       "文件 1 个 · P2P 直连"},
      {"send success", sent_files, "RarorUvud · 发送成功", "文件 3 个 · 文件夹 1 个 · P2P 直连"},
      {"declined wins over cancelled", declined_and_cancelled, "RarorUvud · 发送被拒绝",
       "内容数量未知 · 中继传输"},
      {"nothing countable, no method", {}, "RarorUvud · 接收失败", "内容数量未知 · 连接方式未知"},
      {"every part", received_everything, "RarorUvud · 接收成功",
       "文本 12 字节 · 图片 2 张 · 文件 5 个 · 文件夹 2 个 · 中继传输"},
      {"a text item with no bytes", empty_text, "RarorUvud · 接收已取消",
       "文本 0 字节 · 连接方式未知"},
  };
  for (const auto& c : cases) {
    const auto text = ui::transfer_notification_text(c.facts, source_text);
    EXPECT_EQ(text.title, QString::fromUtf8(c.title)) << c.what;
    EXPECT_EQ(text.body, QString::fromUtf8(c.body)) << c.what;
  }
}

TEST(TransferNotification, TranslatedTemplatesAreFilled) {
  const auto english = [](const QString& source) {
    // The title template gains a space between {0} and {1}, and the image count moves to the end.
    // Both come out right only if templates are translated before they are filled.
    static const QHash<QString, QString> table = {
        {QStringLiteral("RarorUvud · {0}{1}"), QStringLiteral("RarorUvud · {0} {1}")},
        {QStringLiteral("发送"), QStringLiteral("Send")},
        {QStringLiteral("成功"), QStringLiteral("Success")},
        {QStringLiteral("图片 {0} 张"), QStringLiteral("Images: {0}")},
        {QStringLiteral("连接方式未知"), QStringLiteral("Connection method unknown")},
    };
    return table.value(source, source);
  };
  ui::TransferNotificationFacts facts;
  facts.is_send = true;
  facts.succeeded = true;
  facts.images = 4;
  const auto text = ui::transfer_notification_text(facts, english);
  EXPECT_EQ(text.title, QStringLiteral("RarorUvud · Send Success"));
  EXPECT_EQ(text.body, QStringLiteral("Images: 4 · Connection method unknown"));
}

}  // namespace
