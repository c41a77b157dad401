// The engine status lines the dispatcher handles itself, and what goes on to the progress reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/engine_events.h"
#include "dispatch_fixture.h"
#include "staging/pickup.h"
#include "ui/desktop_services/system_notifications.h"
#include "ui/devices/codes.h"
#include "update/announcement.h"
#include "util/encoding.h"

namespace dispatch_test {
namespace {

// Wraps a line that the receive service prints for one request: after this prefix come the id
// text, a tab and the request's inner line. So kRequest + "5\tPROGRESS\t1\t2" from the child
// "lan-recv" belongs to the session "lan-recv:5".
const std::string kRequest = "KAVRI_DESKTOP_REQUEST\t";

namespace ev = engine::events;
using Outcome = ev::RequestFinished::Outcome;

// The event the receive service prints with its human "DESKTOP_REQUEST_FINISHED" line.
std::string finished(Outcome outcome, ev::FailureKind kind = ev::FailureKind::Unspecified,
                     std::string detail = "") {
  // The defaults suit outcomes that carry no reason, so finished(Outcome::Ok) sends an unspecified
  // kind and an empty detail.
  return ev::event_line(ev::RequestFinished{outcome, kind, std::move(detail)});
}

// The first argument is unnamed and unused: a session is known by its key in state.sessions, and
// the argument only makes the call sites readable. A started session is one with accepted set,
// which is enough for transfer_started() to return true.
ui::TransferSession session(const std::string&, const std::string& group = "",
                            bool started = false) {
  ui::TransferSession value;
  value.group = group;
  value.accepted = started;
  return value;
}

TEST_F(Dispatch, RequestLinesWithoutAUsableIdAreDroppedWithoutALogEntry) {
  state.sessions["lan-recv"] = session("lan-recv", "g");
  // An id must be a nonzero decimal number that fits in 64 bits and must be followed by a tab and
  // an inner line. "+0" is still zero, "7" alone has no inner line, and 18446744073709551616 is
  // 2^64, one more than the largest value that fits.
  const std::vector<std::string> cases = {
      kRequest + "0\tINCOMING_REQUEST",
      kRequest + "+0\tINCOMING_REQUEST",
      kRequest + "abc\tINCOMING_REQUEST",
      kRequest + "7",
      kRequest + "+\tINCOMING_REQUEST",
      kRequest + "\tINCOMING_REQUEST",
      kRequest + "-7\tINCOMING_REQUEST",
      kRequest + " 7\tINCOMING_REQUEST",
      kRequest + "18446744073709551616\tINCOMING_REQUEST",
  };
  for (const auto& text : cases) {
    line("lan-recv", text);
    EXPECT_TRUE(log().empty()) << text;
    // The one session is "lan-recv" itself. A second would mean that the bad id had been given a
    // request session of its own.
    EXPECT_EQ(state.sessions.size(), 1u) << text;
  }
}

TEST_F(Dispatch, RequestKeyIsBuiltFromTheIdTextAsReceived) {
  state.sessions["lan-recv"] = session("lan-recv", "group-1");
  // A leading plus sign is accepted when the id is checked but is kept in the key, so "+7" and "7"
  // would name two different sessions.
  line("lan-recv", kRequest + "+7\tPROGRESS\t10\t100");
  // The largest 64-bit value, one below the number refused in the test above.
  line("lan-recv", kRequest + "18446744073709551615\tPROGRESS\t1\t2");
  ASSERT_TRUE(state.sessions.contains("lan-recv:+7"));
  // The request had no session, so its first line made one from the service's "lan-recv" session,
  // group included.
  EXPECT_EQ(state.sessions["lan-recv:+7"].group, "group-1");
  EXPECT_FALSE(state.sessions.contains("lan-recv:7"));
  EXPECT_TRUE(state.sessions.contains("lan-recv:18446744073709551615"));
  EXPECT_EQ(log(), (std::vector<std::string>{"[lan-recv:+7] PROGRESS\t10\t100",
                                             "[lan-recv:18446744073709551615] PROGRESS\t1\t2"}));
}

TEST_F(Dispatch, RequestSessionIsCopiedOnlyOnce) {
  state.sessions["lan-recv"] = session("lan-recv", "old");
  // This session exists before the line arrives, and both its group and its started flag differ
  // from those of "lan-recv". A second copy would put "old" back and lose the started state, so
  // either check below would notice it.
  state.sessions["lan-recv:3"] = session("lan-recv:3", "mine", true);
  line("lan-recv", kRequest + "3\tPROGRESS\t1\t2");
  EXPECT_EQ(state.sessions["lan-recv:3"].group, "mine");
  EXPECT_TRUE(state.sessions["lan-recv:3"].transfer_started());
}

TEST_F(Dispatch, RequestLineOfAnotherChildIsAnOrdinaryLine) {
  state.sessions["lan-recv"] = session("lan-recv");
  line("recv:1", kRequest + "7\tINCOMING_REQUEST");
  EXPECT_FALSE(state.sessions.contains("lan-recv:7"));
  // Only "lan-recv" has its request lines unwrapped. From another child the prefix stays in the
  // text, and the log shows the whole line under that child's own name.
  EXPECT_EQ(log(), std::vector<std::string>{"[recv:1] " + kRequest + "7\tINCOMING_REQUEST"});
}

TEST_F(Dispatch, FinishedRequestRemovesItsPendingRequestsAndUnstartedSession) {
  struct Case {
    const char* name;
    const char* outcome;
    // The event line that ends the request, while outcome above it is only the wording of the
    // human line.
    std::string event;
    bool has_session;
    bool started;
    // Only a started transfer is finished by the transfer tracking; one that was being
    // cancelled is recorded as cancelled, unless the service committed it whole ("OK"): that
    // cancel came too late and cancelled nothing (a success without items writes no record).
    bool cancelled_record;
  };
  const std::vector<Case> cases = {
      {"declined before start", "DECLINED", finished(Outcome::Declined), true, false, false},
      {"error before start", "ERROR\tdisk full",
       finished(Outcome::Error, ev::FailureKind::Unspecified, "disk full"), true, false, false},
      {"no session at all", "OK", finished(Outcome::Ok), false, false, false},
      {"declined after start", "DECLINED", finished(Outcome::Declined), true, true, true},
      {"ok after start", "OK", finished(Outcome::Ok), true, true, false},
  };
  for (const auto& c : cases) {
    state.sessions.clear();
    state.log_lines.clear();
    state.history.clear();
    if (c.has_session) state.sessions["lan-recv:5"] = session("lan-recv:5", "", c.started);
    state.pending_requests.clear();
    // Two entries share the finished key and one belongs to another request, so the test shows
    // that every match is removed and not just the first, and that "lan-recv:6" is left alone.
    for (const char* key : {"lan-recv:5", "lan-recv:6", "lan-recv:5"}) {
      ui::PendingRequest request;
      request.session_key = key;
      state.pending_requests.push_back(request);
    }
    // Each case runs with a cancel already asked for. That is why "declined after start" ends as a
    // cancelled record, while the unstarted cases leave no history at all.
    state.cancel_requested = {"lan-recv:5"};
    // The human line is for the log; the event finishes the request.
    std::string inner = std::string("DESKTOP_REQUEST_FINISHED\t") + c.outcome;
    line("lan-recv", kRequest + "5\t" + inner);
    // The human line alone must change nothing, so all three entries are still waiting here. They
    // go only when the event arrives.
    EXPECT_EQ(state.pending_requests.size(), 3u) << c.name;
    line("lan-recv", kRequest + "5\t" + c.event);
    ASSERT_EQ(state.pending_requests.size(), 1u) << c.name;
    EXPECT_EQ(state.pending_requests[0].session_key, "lan-recv:6") << c.name;
    EXPECT_FALSE(state.sessions.contains("lan-recv:5")) << c.name;
    // Finished or dropped, the request leaves the cancel bookkeeping.
    EXPECT_FALSE(state.cancel_requested.contains("lan-recv:5")) << c.name;
    EXPECT_EQ(state.history.size(), c.cancelled_record ? 1u : 0u) << c.name;
    if (c.cancelled_record) {
      EXPECT_TRUE(state.history.at(0).cancelled) << c.name;
    }
    // Just the human line shows up in the log. The event that did the work leaves no entry.
    EXPECT_EQ(log(), std::vector<std::string>{"[lan-recv:5] " + inner}) << c.name;
  }
}

// A request that fails on this side before it is offered (its receive folder gone) is told on a
// card, in a toast, a notification and History with the service's reason; one that fails after it
// began keeps that reason too. A failed handshake is nobody's transfer and stays silent, and so
// does the last line of a request whose session had ended already.
TEST_F(Dispatch, FailedRequestTellsItsReasonOnCardHistoryAndNotification) {
  using Kind = ev::FailureKind;
  struct Case {
    const char* name;
    std::string outcome;
    bool started;
    // The request printed lines before its last; without, its session had ended already.
    bool known;
    // Whether the failure reaches the user at all. When false, the card list, the history and the
    // notifications must all stay empty.
    bool told;
    // The reason leads with the sentence for its kind.
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"folder gone before start",
       finished(Outcome::Error, Kind::FolderUnavailable,
                "resolve receive directory /gone: No such file or directory"),
       false, true, true,
       "接收文件夹不存在或无法写入。详情：resolve receive directory /gone: No such file or "
       "directory"},
      {"disk full after start",
       finished(Outcome::Error, Kind::NoSpace, "write /in/big.bin.part: No space left on device"),
       true, true, true, "目标磁盘空间不足。详情：write /in/big.bin.part: No space left on device"},
      {"handshake before start",
       finished(Outcome::Error, Kind::Handshake, "incoming connection handshake: timed out"), false,
       true, false, ""},
      {"probe before start", finished(Outcome::Declined), false, true, false, ""},
      {"after its session ended",
       finished(Outcome::Error, Kind::CancelledByReceiver, "transfer cancelled by receiver"), false,
       false, false, ""},
  };
  std::vector<ui::TransferNotificationFacts> notified;
  // Collects the facts in place of a real desktop notification, so each case can count them and
  // read the reason.
  state.notify_transfer = [&](const ui::TransferNotificationFacts& facts) {
    notified.push_back(facts);
  };
  state.settings["recvOut"] = "/gone";
  for (const auto& c : cases) {
    state.sessions.clear();
    state.history.clear();
    state.receive_tasks.clear();
    state.toast.clear();
    notified.clear();
    // The service's session carries the group "lan-recv", and a request session made from it
    // starts with that group. The check on card.group further down depends on this.
    state.sessions["lan-recv"] = session("lan-recv", "lan-recv");
    if (c.started) {
      // A started request has its own group and a card already in the list, tied together by the
      // group and by task id 77. Its failure must then turn that card to Failed and not add a
      // second one.
      state.sessions["lan-recv:5"] = session("lan-recv:5", "lan-recv:5:g", true);
      ui::TransferTask task;
      task.group = "lan-recv:5:g";
      task.status = ui::TaskStatus::Transferring;
      task.id = 77;
      state.sessions["lan-recv:5"].task_id = 77;
      state.receive_tasks.push_back(task);
    }
    // For a known request that has not started, this earlier line creates the session
    // "lan-recv:5". Without it the final event finds no session, which is the "after its session
    // ended" case and must stay silent.
    if (c.known && !c.started)
      line("lan-recv", kRequest + "5\t" + ev::event_line(ev::PeerConnected{"ab12"}));
    line("lan-recv", kRequest + "5\t" + c.outcome);
    EXPECT_FALSE(state.sessions.contains("lan-recv:5")) << c.name;
    // Silent cases stop here, because the checks below read the first card, record and
    // notification, and these cases have none.
    if (!c.told) {
      EXPECT_TRUE(state.receive_tasks.empty()) << c.name;
      EXPECT_TRUE(state.history.empty()) << c.name;
      EXPECT_TRUE(notified.empty()) << c.name;
      continue;
    }
    // One card in both told cases: the started request reuses the card it had, and the request
    // that failed before its start gets a new one.
    ASSERT_EQ(state.receive_tasks.size(), 1u) << c.name;
    const ui::TransferTask& card = state.receive_tasks.front();
    EXPECT_EQ(card.status, ui::TaskStatus::Failed) << c.name;
    // The reason is the sentence for the failure kind, then "详情：" and the service's own detail.
    // NoSpace with "write /in/big.bin.part: No space left on device" gives "目标磁盘空间不足。详情：write
    // /in/big.bin.part: No space left on device".
    EXPECT_EQ(card.error, c.reason) << c.name;
    // Never the service's own group, which the next request would share.
    EXPECT_NE(card.group, "lan-recv") << c.name;
    ASSERT_EQ(state.history.size(), 1u) << c.name;
    EXPECT_FALSE(state.history[0].success) << c.name;
    EXPECT_EQ(state.history[0].direction, ui::TransferDirection::Received) << c.name;
    EXPECT_EQ(state.history[0].status, c.reason) << c.name;
    EXPECT_EQ(state.toast, c.reason) << c.name;
    ASSERT_EQ(notified.size(), 1u) << c.name;
    EXPECT_FALSE(notified[0].succeeded) << c.name;
    // The notification holds a QString, so the UTF-8 literal is converted before the two are
    // compared.
    EXPECT_EQ(notified[0].reason, QString::fromUtf8(c.reason)) << c.name;
  }
}

// The first rule that matches takes the line: a request's inner line is never read as a status
// line of its own, and the receive service's unknown lines still reach the port fallback.
TEST_F(Dispatch, RulesAreTriedInOrder) {
  // With the stored month equal to the current one, no month change takes part in this test.
  state.settings["relayUsageMonthKey"] = month;
  // Both inner lines look like status lines the dispatcher knows, but the request rule comes
  // first, so they are only logged under their request keys.
  line("lan-recv", kRequest + "5\tRELAY_USAGE_BYTES\t3");
  line("lan-recv", kRequest + "6\tservice servers unavailable: x");
  EXPECT_TRUE(state.relay_bytes_by_process.empty());
  EXPECT_FALSE(service::default_service_is_unavailable());
  EXPECT_EQ(log(), (std::vector<std::string>{"[lan-recv:5] RELAY_USAGE_BYTES\t3",
                                             "[lan-recv:6] service servers unavailable: x"}));

  state.log_lines.clear();
  // The same kind of text sent without the request prefix is counted for "lan-recv" and leaves no
  // log entry. The port line after it is acted on and logged as well.
  line("lan-recv", "RELAY_USAGE_BYTES\t4");
  line("lan-recv", "BIND_PORT_FALLBACK\t40000");
  EXPECT_EQ(state.relay_bytes_by_process["lan-recv"], 4u);
  EXPECT_EQ(state.status_text, "固定 UDP 端口 40000 已被占用，已改用自动端口。");
  EXPECT_EQ(log(), std::vector<std::string>{"[lan-recv] BIND_PORT_FALLBACK\t40000"});
}

TEST_F(Dispatch, RelayCountThatIsNoNumberIsDroppedWithoutALogEntry) {
  state.settings["relayUsageMonthKey"] = month;
  state.settings["relayUsageMonthBytes"] = "9";
  // The month total is kept twice, as a number in the state and as text in the settings. Both
  // start at 9 so that a bad count changing either one would show.
  state.relay_usage_month_bytes = 9;
  // The count must be one plain decimal number within 64 bits. Hexadecimal, a lone sign, two
  // numbers and 2^64 all fail, whereas spaces around a number and a leading plus sign are
  // accepted, as the next test shows.
  for (const char* count : {"abc", "", " ", "-5", "+", "1 2", "0x10", "18446744073709551616"}) {
    line("send:1", std::string("RELAY_USAGE_BYTES\t") + count);
    EXPECT_TRUE(state.relay_bytes_by_process.empty()) << count;
    EXPECT_EQ(state.relay_usage_month_bytes, 9u) << count;
    EXPECT_EQ(state.setting("relayUsageMonthBytes"), "9") << count;
  }
  EXPECT_TRUE(log().empty());
  EXPECT_FALSE(settings_saved());
}

TEST_F(Dispatch, RelayCountsAddUpPerChildAndForTheMonthSaturating) {
  state.settings["relayUsageMonthKey"] = month;
  // Setting the last save to the present keeps these lines inside the thirty seconds in which
  // nothing is written to the settings file.
  state.relay_usage_saved_at = now;
  line("send:1", "RELAY_USAGE_BYTES\t 100 ");
  line("recv:2", "RELAY_USAGE_BYTES\t+20");
  line("send:1", "RELAY_USAGE_BYTES\t3");
  // Counts are added and do not replace each other: 100 + 3 = 103 for "send:1" and 20 for
  // "recv:2". The month total covers both children, 103 + 20 = 123.
  EXPECT_EQ(state.relay_bytes_by_process["send:1"], 103u);
  EXPECT_EQ(state.relay_bytes_by_process["recv:2"], 20u);
  EXPECT_EQ(state.relay_usage_month_bytes, 123u);
  EXPECT_EQ(state.setting("relayUsageMonthBytes"), "123");

  // Adding 5 to UINT64_MAX - 1 would wrap round to 3, and adding it to the month's UINT64_MAX - 2
  // would give 2. Both totals must stop at UINT64_MAX instead, or heavy use would suddenly look
  // like almost none.
  state.relay_bytes_by_process["send:1"] = UINT64_MAX - 1;
  state.relay_usage_month_bytes = UINT64_MAX - 2;
  line("send:1", "RELAY_USAGE_BYTES\t5");
  EXPECT_EQ(state.relay_bytes_by_process["send:1"], UINT64_MAX);
  EXPECT_EQ(state.relay_usage_month_bytes, UINT64_MAX);
  EXPECT_EQ(state.setting("relayUsageMonthBytes"), "18446744073709551615");
  EXPECT_TRUE(log().empty());
}

TEST_F(Dispatch, FirstRelayCountOfANewMonthResetsTheMonthBeforeAdding) {
  state.settings["relayUsageMonthKey"] = "2026-11";
  state.relay_usage_month_bytes = 500;
  state.relay_usage_saved_at = now;
  line("send:1", "RELAY_USAGE_BYTES\t7");
  EXPECT_EQ(state.setting("relayUsageMonthKey"), "2026-12");
  // The 500 bytes belong to 2026-11 and are dropped before the count is added. Adding first would
  // give 507, or lose the 7 if the reset came afterwards.
  EXPECT_EQ(state.relay_usage_month_bytes, 7u);
  EXPECT_EQ(state.setting("relayUsageMonthBytes"), "7");
}

TEST_F(Dispatch, RelayCountsSaveTheSettingsAtMostEveryThirtySeconds) {
  state.settings["relayUsageMonthKey"] = month;
  // A copy of the starting time, since the loop moves the fixture's clock and each step is
  // measured from this point.
  ui::Instant start = now;
  state.relay_usage_saved_at = start;
  struct Step {
    std::chrono::milliseconds at;
    const char* saved_value;  // what the settings file holds afterwards; "" when never saved
  };
  // Each step sends one byte, so the saved value tells how many lines had arrived at the last
  // save. The fourth line comes at exactly 30s and saves "4". The one at 59999ms is 29999ms after
  // that save and writes nothing, and the seventh at 60s saves "7".
  const std::vector<Step> steps = {
      {0ms, ""}, {10s, ""}, {29999ms, ""}, {30s, "4"}, {40s, "4"}, {59999ms, "4"}, {60s, "7"},
  };
  for (const auto& step : steps) {
    now = start + step.at;
    line("send:1", "RELAY_USAGE_BYTES\t1");
    EXPECT_EQ(saved_settings()["relayUsageMonthBytes"], step.saved_value) << step.at.count();
  }
  // The next interval runs from the latest save and not from the first line.
  EXPECT_EQ(state.relay_usage_saved_at, start + 60s);
}

TEST_F(Dispatch, ServiceRouteEventsDriveTheSharedRouteWithoutALogEntry) {
  using To = ev::ServiceRouteChanged::To;
  line("send:1", ev::event_line(ev::ServiceRouteChanged{To::Backup}));
  EXPECT_TRUE(service::default_service_using_backup());
  line("send:1", ev::event_line(ev::ServiceRouteChanged{To::Primary}));
  // A Primary event does not end the use of the backup: once a child has reported Backup, the
  // shared route stays on it here.
  EXPECT_TRUE(service::default_service_using_backup());
  // These events come from a different child than the ones above but act on the same route, as it
  // is shared and not kept per child.
  line("recv:2", ev::event_line(ev::ServiceRouteChanged{To::Unavailable}));
  EXPECT_TRUE(service::default_service_is_unavailable());
  line("recv:2", ev::event_line(ev::ServiceRouteChanged{To::Recovered}));
  EXPECT_FALSE(service::default_service_is_unavailable());
  EXPECT_TRUE(log().empty());

  // The human line beside the event is only logged.
  line("recv:2", "service servers unavailable: no answer from either server");
  // The route was marked as recovered just before, so a human line wrongly taken for a status
  // would turn this true again.
  EXPECT_FALSE(service::default_service_is_unavailable());
  EXPECT_EQ(log(), std::vector<std::string>{
                       "[recv:2] service servers unavailable: no answer from either server"});
}

std::string announcement_text(const update::announcement::Announcement& record) {
  auto text = update::announcement::announcement_line(record);
  // The message is built only when the check fails, so error() is not asked of a result that holds
  // a line.
  EXPECT_TRUE(text) << text.error().report();
  return *text;
}

// A record that is accepted as it stands. The failure test below changes one field at a time, so
// each refusal can be put down to that field.
update::announcement::Announcement active_announcement() {
  update::announcement::Announcement record;
  record.id = "notice-1";
  record.title = "New relays";
  record.content = "More relays are online.";
  record.status = "active";
  return record;
}

TEST_F(Dispatch, ActiveAnnouncementOfAReceivingChildIsQueued) {
  line("recv:3", announcement_text(active_announcement()));
  line("lan-recv", announcement_text(active_announcement()));
  // Both kinds of receiving child are accepted, and the same id arriving twice gives two entries:
  // nothing is merged on the way into the queue.
  ASSERT_EQ(state.announcement_queue.size(), 2u);
  EXPECT_EQ(state.announcement_queue[0].id, "notice-1");
  EXPECT_EQ(state.announcement_queue[0].title, "New relays");
  EXPECT_TRUE(log().empty());
}

TEST_F(Dispatch, AnnouncementThatCannotBeQueuedLogsTheDecodeFailure) {
  auto expired = active_announcement();
  expired.status = "expired";
  auto blank_id = active_announcement();
  blank_id.id = "  ";
  auto blank_title = active_announcement();
  blank_title.title = " ";
  // The first three are well-formed lines whose record cannot be used: not active, or with an id
  // or title of nothing but spaces. The last two cannot be decoded at all. All five end in the
  // same log message.
  const std::vector<std::string> cases = {
      announcement_text(expired),
      announcement_text(blank_id),
      announcement_text(blank_title),
      "ANNOUNCEMENT_RECEIVED\t!!not base64!!",
      "ANNOUNCEMENT_RECEIVED\t" + util::base64url_encode(std::string_view("{not json")),
  };
  for (const auto& text : cases) {
    state.log_lines.clear();
    line("recv:3", text);
    EXPECT_TRUE(state.announcement_queue.empty()) << text;
    // The raw line is replaced by one fixed message, without the child's name in front.
    EXPECT_EQ(log(), std::vector<std::string>{"RarorUvud could not decode an announcement event"})
        << text;
  }
}

TEST_F(Dispatch, AnnouncementOfASendingChildIsAnOrdinaryLine) {
  std::string text = announcement_text(active_announcement());
  line("send:1", text);
  EXPECT_TRUE(state.announcement_queue.empty());
  EXPECT_EQ(log(), std::vector<std::string>{"[send:1] " + text});
}

TEST_F(Dispatch, StagingPendingShowsAToastOnlyForFilesWaiting) {
  struct Case {
    const char* count;
    const char* toast;
  };
  // The count is read as a number and printed afresh, so " +12 " shows as 12. Zero and text that
  // is no number give no toast.
  const std::vector<Case> cases = {
      {"3", "有 3 个暂存文件待取，正在自动接收。"},
      {" +12 ", "有 12 个暂存文件待取，正在自动接收。"},
      {"0", ""},
      {"many", ""},
  };
  for (const auto& c : cases) {
    // The toast stays in the state until something replaces it, so without this the "0" case would
    // still see the text of the case before it.
    state.toast.clear();
    state.log_lines.clear();
    std::string text = std::string("STAGING_PENDING\t") + c.count;
    line("lan-recv", text);
    EXPECT_EQ(state.toast, c.toast) << c.count;
    // Every one of these lines is logged just as received, with or without a toast, and the spaces
    // around the count are kept.
    EXPECT_EQ(log(), std::vector<std::string>{"[lan-recv] " + text}) << c.count;
  }
}

TEST_F(Dispatch, StagingErrorIsLoggedWithAToast) {
  line("lan-recv", "STAGING_ERROR\tservice busy");
  EXPECT_EQ(state.toast, "暂存文件暂时无法接收，请稍后重试。");
  // The toast's end is counted from the fixture's clock, which stands still during the test, so
  // the four seconds can be compared exactly.
  EXPECT_EQ(state.toast_until, now + 4s);
  EXPECT_EQ(log(), std::vector<std::string>{"[lan-recv] STAGING_ERROR\tservice busy"});
}

TEST_F(Dispatch, StagingLinesOfOtherChildrenAreOrdinaryLines) {
  line("recv:1", "STAGING_PENDING\t3");
  line("recv:1", "STAGING_ERROR\tx");
  EXPECT_TRUE(state.toast.empty());
  EXPECT_EQ(log().size(), 2u);
}

TEST_F(Dispatch, IdentityLinesOfTheReceiveService) {
  struct Case {
    const char* line;
    bool online_before;
    bool online_after;
    const char* status;            // status text afterwards
    std::vector<std::string> log;  // in-app log afterwards
  };
  // The online and offline lines must match exactly. One trailing space or an extra field makes
  // them ordinary lines that are logged and change nothing. The human REMOTE_IDENTITY_FAILED line
  // is ordinary too, since a failure is acted on through its event.
  const std::vector<Case> cases = {
      {"REMOTE_IDENTITY_ONLINE", false, true, "就绪", {}},
      {"REMOTE_IDENTITY_ONLINE ", false, false, "就绪", {"[lan-recv] REMOTE_IDENTITY_ONLINE "}},
      {"REMOTE_IDENTITY_ONLINE\tx", false, false, "就绪", {"[lan-recv] REMOTE_IDENTITY_ONLINE\tx"}},
      {"REMOTE_IDENTITY_OFFLINE", true, false, "身份码服务暂时未连接，正在重试。", {}},
      {"REMOTE_IDENTITY_OFFLINE again",
       true,
       true,
       "就绪",
       {"[lan-recv] REMOTE_IDENTITY_OFFLINE again"}},
      {"REMOTE_IDENTITY_FAILED\tconnection refused",
       true,
       true,
       "就绪",
       {"[lan-recv] REMOTE_IDENTITY_FAILED\tconnection refused"}},
  };
  for (const auto& c : cases) {
    state.remote_online = c.online_before;
    state.status_text = "就绪";
    state.log_lines.clear();
    line("lan-recv", c.line);
    EXPECT_EQ(state.remote_online, c.online_after) << c.line;
    EXPECT_EQ(state.status_text, c.status) << c.line;
    EXPECT_EQ(log(), c.log) << c.line;
  }
}

TEST_F(Dispatch, IdentityFailureOfTheReceiveService) {
  state.remote_online = true;
  state.status_text = "就绪";
  // Sent by another child first, the same event must leave the online flag alone. The single log
  // entry expected at the end also shows that this one was not logged.
  line("recv:1", ev::event_line(ev::IdentityFailed{false, "connection refused"}));
  EXPECT_TRUE(state.remote_online) << "another child's identity is not this device's";
  line("lan-recv", ev::event_line(ev::IdentityFailed{false, "connection refused"}));
  EXPECT_FALSE(state.remote_online);
  EXPECT_EQ(state.status_text, "身份码服务启动失败：connection refused");
  // The log receives the bare error without a child's name, while the status text puts its own
  // sentence in front.
  EXPECT_EQ(log(), std::vector<std::string>{"connection refused"});
}

TEST_F(Dispatch, IdentityLinesOfOtherChildrenAreOrdinaryLines) {
  line("recv:1", "REMOTE_IDENTITY_ONLINE");
  // A token from a child other than the receive service must not end up in this device's settings.
  line("recv:1", "REMOTE_IDENTITY_TOKEN\tsecret");
  EXPECT_FALSE(state.remote_online);
  EXPECT_EQ(state.setting("remoteReceiveToken"), "");
}

TEST_F(Dispatch, IdentityTokenIsStoredAndSavedButNotLogged) {
  line("lan-recv", "REMOTE_IDENTITY_TOKEN\ttoken-abc");
  EXPECT_EQ(state.setting("remoteReceiveToken"), "token-abc");
  // The token is read back from the settings file as well, so it has to be written at once and not
  // merely held in memory.
  EXPECT_EQ(saved_settings()["remoteReceiveToken"], "token-abc");
  // Receiving a token also counts as being online, with no REMOTE_IDENTITY_ONLINE line needed.
  EXPECT_TRUE(state.remote_online);
  EXPECT_TRUE(log().empty());
}

TEST_F(Dispatch, IdentityConflictGetsANewCode) {
  for (const char* error : {"create identity: 409 Conflict", "identity code already exists"}) {
    // Set again for each round, because the round before has replaced the code and emptied the
    // token.
    state.settings["remoteReceiveCode"] = "ABCDEFGH23";
    state.settings["remoteReceiveToken"] = "old-token";
    state.remote_online = true;
    state.log_lines.clear();
    // The true flag marks a conflict. With false, as in the plain failure test, the service is
    // only reported as failed.
    line("lan-recv", ev::event_line(ev::IdentityFailed{true, error}));
    EXPECT_EQ(log(), std::vector<std::string>{std::string("identity code conflict: ") + error});
    std::string code = state.setting("remoteReceiveCode");
    // The new code must differ from the refused one and still be valid, and the old token is
    // dropped along with the code it was stored with.
    EXPECT_NE(code, "ABCDEFGH23") << error;
    EXPECT_TRUE(ui::is_valid_identity_code(code)) << error;
    EXPECT_EQ(state.setting("remoteReceiveToken"), "") << error;
    EXPECT_EQ(state.status_text, "身份码无法继续使用，正在自动获取新码。") << error;
    EXPECT_FALSE(state.remote_online) << error;
  }
}

TEST_F(Dispatch, MachineMismatchClearsTheIdentityAndOpensTheDialog) {
  state.settings["remoteReceiveCode"] = "ABCDEFGH23";
  state.settings["remoteReceiveToken"] = "old-token";
  state.remote_online = true;
  // Set beforehand so that the test can show the mismatch cancels a restart that was waiting for
  // the service to stop.
  state.receive_restart_after_stop = true;
  line("lan-recv", "REMOTE_IDENTITY_MACHINE_MISMATCH");
  const std::string text = "远程接收身份码已绑定其他电脑，本机身份已清除。";
  EXPECT_EQ(state.setting("remoteReceiveCode"), "");
  EXPECT_EQ(state.setting("remoteReceiveToken"), "");
  // The secret is not left empty like the code and the token: 64 characters are expected, though
  // this test sets none itself.
  EXPECT_EQ(state.setting("remoteReceiveSecret").size(), 64u);
  EXPECT_FALSE(state.remote_online);
  EXPECT_FALSE(state.receive_restart_after_stop);
  EXPECT_EQ(state.status_text, text);
  // The user's sentence is logged in place of the raw line, with no child's name in front.
  EXPECT_EQ(log(), std::vector<std::string>{text});
  EXPECT_TRUE(window->get_show_mismatch_dialog());
}

TEST_F(Dispatch, PortFallbackShowsThePortOnTheChildsSession) {
  ui::TransferTask task;
  task.group = "send:1";
  task.status = ui::TaskStatus::Transferring;
  state.send_tasks.push_back(task);
  // Creates the session through the map's operator[] and gives it the task's group, which is what
  // links the two.
  state.sessions["send:1"].group = "send:1";
  line("send:1", "BIND_PORT_FALLBACK\t51234");
  const std::string text = "固定 UDP 端口 51234 已被占用，已改用自动端口。";
  EXPECT_EQ(state.status_text, text);
  // The status line becomes the activity text of the child's session; the task keeps its state.
  EXPECT_EQ(state.sessions["send:1"].activity_text, text);
  EXPECT_EQ(state.send_tasks[0].status, ui::TaskStatus::Transferring);
  EXPECT_EQ(log(), std::vector<std::string>{"[send:1] BIND_PORT_FALLBACK\t51234"});
}

TEST_F(Dispatch, OtherLinesAreLoggedExceptTheRoomToken) {
  // The room token is the one line here that must leave no trace in the log. The other two pass
  // through unchanged, each with its child's name.
  line("host:1", "REMOTE_ROOM_TOKEN\tedit-secret");
  line("send:1", "PROGRESS\t1\t2");
  line("send:1", "读取输出失败：broken pipe");
  EXPECT_EQ(log(), (std::vector<std::string>{"[send:1] PROGRESS\t1\t2",
                                             "[send:1] 读取输出失败：broken pipe"}));
}

std::string staged_line(const std::string& label, const std::string& items_json) {
  // Builds the line by hand so that the item list can hold JSON that staging_received_line would
  // not produce. The fields are the transfer id, the label, a count fixed at 2 whatever the list
  // holds, and the list in padded standard base64.
  return "STAGING_RECEIVED\ttransfer-1\t" + label + "\t2\t" +
         util::base64_encode(
             std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(items_json.data()),
                                      items_json.size()),
             util::Base64Alphabet::Standard, true);
}

TEST_F(Dispatch, StagedItemsBecomeOneHistoryRecord) {
  fs::path folder = fs::path(dir.path()) / "received";
  // Makes the "received" folder and "photos" inside it in one call, so the files below have
  // somewhere to go.
  fs::create_directories(folder / "photos");
  test_support::write_file(folder / "note.txt", "hello 你好");
  test_support::write_file(folder / "photo.png", std::string(1000, 'p'));
  state.settings["recvOut"] = folder.string();
  // "gone.txt" is listed but never written. It must still appear among the items, with empty text,
  // and add nothing to the size.
  std::vector<staging::RestoredStagingItem> items = {
      {"note.txt", "text", (folder / "note.txt").string()},
      {"photo.png", "image", (folder / "photo.png").string()},
      {"photos", "folder", (folder / "photos").string()},
      {"gone.txt", "text", (folder / "gone.txt").string()},
  };
  std::string text = staging::staging_received_line("transfer-1", "ALICE23456", items);
  line("lan-recv", text);

  EXPECT_EQ(state.toast, "暂存文件已接收并保存。");
  EXPECT_EQ(log(), std::vector<std::string>{"[lan-recv] " + text});
  ASSERT_EQ(state.history.size(), 1u);
  const ui::TransferRecord& record = state.history[0];
  EXPECT_FALSE(record.id.empty());
  EXPECT_EQ(record.time_ms, wall_ms);
  EXPECT_EQ(record.direction, ui::TransferDirection::Received);
  EXPECT_EQ(record.kind, "staging-received");
  // Several items give the record a count as its title, while a single item gives its own name, as
  // in the next test.
  EXPECT_EQ(record.title, "4 个项目");
  EXPECT_EQ(record.status, "经暂存");
  EXPECT_EQ(record.location, folder.string());
  EXPECT_TRUE(record.success);
  EXPECT_EQ(record.target, "ALICE23456");
  // "hello 你好" takes 12 bytes in UTF-8, six for the ASCII part and three for each character, so
  // the total is 1012. The folder and the missing file add nothing.
  EXPECT_EQ(record.bytes, uint64_t(std::string("hello 你好").size() + 1000));
  EXPECT_EQ(record.peer, "staging");
  EXPECT_EQ(record.item_names,
            (std::vector<std::string>{"note.txt", "photo.png", "photos", "gone.txt"}));
  ASSERT_EQ(record.items.size(), 4u);
  // Only the text item carries its content in the record. The image next to it keeps its path and
  // an empty text.
  EXPECT_EQ(record.items[0], (ui::HistoryItemRecord{"note.txt", "note.txt", "text",
                                                    (folder / "note.txt").string(), "hello 你好"}));
  EXPECT_EQ(record.items[1], (ui::HistoryItemRecord{"photo.png", "photo.png", "image",
                                                    (folder / "photo.png").string(), ""}));
  EXPECT_EQ(record.items[2].kind, "folder");
  EXPECT_EQ(record.items[3].text, "");
  EXPECT_FALSE(record.cancelled);
  EXPECT_FALSE(record.declined);
  EXPECT_TRUE(record.peer_endpoint_id.empty());
  EXPECT_TRUE(record.cancelling_side.empty());
}

TEST_F(Dispatch, SingleStagedItemGivesTheRecordItsName) {
  fs::path file = fs::path(dir.path()) / "report.pdf";
  test_support::write_file(file, "pdf");
  line("lan-recv", staging::staging_received_line("t", "BOB", {{"report.pdf", "file", file}}));
  ASSERT_EQ(state.history.size(), 1u);
  EXPECT_EQ(state.history[0].title, "report.pdf");
  EXPECT_EQ(state.history[0].bytes, 3u);
}

TEST_F(Dispatch, StagedTextIsReadUpToOneMebibyte) {
  constexpr size_t kMiB = size_t(1) << 20;
  struct Case {
    const char* name;
    std::string content;
    std::string expected;
  };
  // A cut must not leave half a character. With kMiB - 1 letters in front, the limit falls after
  // the first of the three bytes of "你", so that byte is dropped too. With kMiB - 3 letters, "你"
  // ends exactly at the limit and stays. Content that is not UTF-8 gives no text at all.
  const std::vector<Case> cases = {
      {"exactly 1 MiB", std::string(kMiB, 'a'), std::string(kMiB, 'a')},
      {"longer", std::string(kMiB + 100, 'b'), std::string(kMiB, 'b')},
      {"cut inside a character", std::string(kMiB - 1, 'c') + "你好", std::string(kMiB - 1, 'c')},
      {"cut after a character", std::string(kMiB - 3, 'd') + "你好",
       std::string(kMiB - 3, 'd') + "你"},
      {"not UTF-8", std::string("ab\xff\xfe"), ""},
  };
  for (const auto& c : cases) {
    state.history.clear();
    fs::path file = fs::path(dir.path()) / "text.txt";
    test_support::write_file(file, c.content);
    line("lan-recv", staging::staging_received_line("t", "BOB", {{"文本", "text", file}}));
    ASSERT_EQ(state.history.size(), 1u) << c.name;
    EXPECT_EQ(state.history[0].items[0].text.size(), c.expected.size()) << c.name;
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of a mebibyte each.
    // The size check above already says how far apart they are.
    EXPECT_TRUE(state.history[0].items[0].text == c.expected) << c.name;
    // The record counts the whole file, not the part that was read: the "longer" case has 1048676
    // bytes but only 1048576 bytes of text.
    EXPECT_EQ(state.history[0].bytes, c.content.size()) << c.name;
  }
}

TEST_F(Dispatch, UnreadableStagedListGivesTheToastButNoRecord) {
  struct Case {
    const char* name;
    std::string line;
    bool toast;
  };
  // With too few fields the line is not treated as a staged delivery, so there is no toast either.
  // With all five, the toast appears even if the list cannot be used. One bad item, such as one
  // naming a key twice, costs the whole record.
  const std::vector<Case> cases = {
      {"four fields", "STAGING_RECEIVED\tt\tBOB\t1", false},
      {"not base64", "STAGING_RECEIVED\tt\tBOB\t1\t!!!", true},
      {"unpadded base64", "STAGING_RECEIVED\tt\tBOB\t1\tW10", true},
      {"empty list", staged_line("BOB", "[]"), true},
      {"not a list", staged_line("BOB", "{\"name\":\"a\"}"), true},
      {"item without path", staged_line("BOB", "[{\"name\":\"a\",\"kind\":\"file\"}]"), true},
      {"item with its name twice",
       staged_line("BOB", R"([{"name":"a","kind":"file","path":"/p","name":"b"}])"), true},
      {"item with its path twice",
       staged_line("BOB", R"([{"path":"/q","name":"a","kind":"file","path":"/p"}])"), true},
      {"not JSON", staged_line("BOB", "[{"), true},
  };
  for (const auto& c : cases) {
    state.toast.clear();
    state.log_lines.clear();
    line("lan-recv", c.line);
    EXPECT_TRUE(state.history.empty()) << c.name;
    // Only the presence of a toast is compared here; its wording is checked in
    // StagedItemsBecomeOneHistoryRecord.
    EXPECT_EQ(!state.toast.empty(), c.toast) << c.name;
    EXPECT_EQ(log(), std::vector<std::string>{"[lan-recv] " + c.line}) << c.name;
  }
}

}  // namespace
}  // namespace dispatch_test
