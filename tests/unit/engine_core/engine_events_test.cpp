// The event lines between an engine child and its desktop: every fact reads back as written,
// whatever its texts hold, and a line that is not one the engine writes is told apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "core/engine_events.h"

namespace {

namespace events = engine::events;

TEST(EngineEvents, EveryFactReadsBackAsWritten) {
  const std::vector<events::Event> facts = {
      events::ItemStarted{"folder", "相册/2024\tTAB \u202eRLO"},
      events::ItemProgress{1024, 4096, 18446744073709551615ull},
      events::ItemSaved{"file", "a/b.txt", "/home/u/Downloads/b (1).txt", 1},
      events::ItemMismatch{"b.txt"},
      events::BatchCounted{3, 3000},
      events::SendSummary{2, 1, 900, 12, {{"photos", 2, 800}}},
      events::BatchProgress{77},
      events::ReceiveFinished{true},
      events::SendFinished{},
      events::RouteChosen{events::Route::Relay},
      events::StageReached{events::SenderStage::AwaitingApproval},
      events::RoomClaimed{},
      events::RoomReady{600},
      events::RoomCode{"AB12CD"},
      events::PeerConnected{"e3b0c442"},
      events::RequestIncoming{nlohmann::json{{"peer", "书房电脑"}, {"total_bytes", 5}}},
      events::RequestWithdrawn{},
      events::RequestRefused{events::RequestRefused::Why::NoSpace, 10, 5},
      events::DecisionTaken{events::DecisionTaken::What::Started},
      events::LanTicket{"kn1.abc"},
      events::Cancelled{events::Cancelled::By::Receiver},
      events::PeerFailed{events::PeerFailed::Side::Sender, "disk: gone\nnext"},
      events::TransferFailed{events::FailureKind::FileUnavailable,
                             "input file unavailable: x: y",
                             "x",
                             false,
                             {{"input_file_unavailable", {"x"}}, {.text = "y"}}},
      events::RequestFinished{events::RequestFinished::Outcome::Error,
                              events::FailureKind::Handshake,
                              "incoming connection handshake",
                              {{"incoming_handshake"}}},
      events::ServiceRouteChanged{events::ServiceRouteChanged::To::Backup},
      events::IdentityFailed{true, "identity code X already exists"},
      events::ItemFacts{{events::ItemSaved{"file", "a\tb.txt", "/d/a\tb.txt", 2}}},
  };
  ASSERT_EQ(facts.size(), std::variant_size_v<events::Event>);
  for (const auto& fact : facts) {
    std::string line = events::event_line(fact);
    SCOPED_TRACE(line);
    EXPECT_TRUE(line.starts_with(events::kEventPrefix));
    // One line, split only at the TAB after the tag.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 1);
    auto read = events::read_event_line(line);
    ASSERT_TRUE(read && *read) << (read ? read->error().chain() : "not an event line");
    EXPECT_EQ(**read, fact);
  }
}

// The facts of every small item are words, not JSON: what their texts hold survives, and a text
// that ends in a blank does not lose it to a reader that trims the line.
TEST(EngineEvents, ItemFactsReadBackWhateverTheirTextsHold) {
  const std::vector<events::Event> facts = {
      events::ItemStarted{"file", "a b/50% | c.txt ", 18446744073709551615ull},
      events::ItemStarted{"", "", 0},
      events::ItemStarted{"file", "\r\n\x7f\x01 行"},
      events::ItemProgress{0, 0},
      events::ItemSaved{"file", "x|y", "", 4096},
      events::ItemSaved{"text", " ", "/d/ %41", 0},
      events::BatchProgress{18446744073709551615ull},
  };
  for (const auto& fact : facts) {
    std::string line = events::event_line(fact);
    SCOPED_TRACE(line);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 1);
    EXPECT_EQ(line.find(' '), std::string::npos);
    EXPECT_FALSE(line.ends_with(' '));
    auto read = events::read_event_line(line);
    ASSERT_TRUE(read && *read) << (read ? read->error().chain() : "not an event line");
    EXPECT_EQ(**read, fact);
  }
  EXPECT_EQ(events::event_line(events::ItemSaved{"file", "a b", "/d/a b", 3}),
            "EVENT_ITEM_SAVED\tfile|3|a%20b|/d/a%20b");
  // A text that is no UTF-8 is written the way the JSON facts write it.
  auto read = events::read_event_line(
      events::event_line(events::ItemStarted{"file", std::string("a\xff"), 1}));
  ASSERT_TRUE(read && *read);
  EXPECT_EQ(std::get<events::ItemStarted>(**read).path, "a\uFFFD");
}

// The facts of many small items in one line read back as the same facts in the same order; each
// is written inside it as its own line writes its fields.
TEST(EngineEvents, ItemFactsOfAGroupReadBackInTheirOrder) {
  const events::ItemFacts group{{
      events::ItemStarted{"file", "a/1 %|\t.txt", 4096},
      events::ItemProgress{4096, 4096, 8192},
      events::ItemSaved{"file", "a/1 %|\t.txt", "/d/a/1 %|\t.txt", 4096},
      events::BatchProgress{8192},
      events::ItemStarted{"folder", "a"},
  }};
  const std::string line = events::event_line(group);
  EXPECT_TRUE(line.starts_with(events::kItemFactsTag));
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 5);
  auto read = events::read_event_line(line);
  ASSERT_TRUE(read && *read) << (read ? read->error().chain() : "not an event line");
  EXPECT_EQ(**read, events::Event(group));
  EXPECT_EQ(events::item_fact_text(events::ItemSaved{"file", "a b", "/d/a b", 3}),
            "ITEM_SAVED|file|3|a%20b|/d/a%20b");
  EXPECT_EQ(events::item_fact_text(events::RoomCode{"AB12CD"}), std::nullopt);
  EXPECT_EQ(events::item_fact_text(group), std::nullopt);
}

TEST(EngineEvents, HumanLinesAreNoEventsAndBrokenEventsAreErrors) {
  struct Case {
    std::string line;
    bool event;
  };
  const std::vector<Case> cases = {
      {"saved item: file\ta\tb", false},
      {"ERROR: transfer cancelled by sender", false},
      {"EVENT_BATCH_COUNTED", true},
      {"EVENT_NO_SUCH_FACT\te30", true},
      {"EVENT_BATCH_COUNTED\t!!!", true},
      {"EVENT_BATCH_COUNTED\tW10", true},                               // "[]": not an object
      {"EVENT_BATCH_COUNTED\teyJieXRlcyI6InRlbiJ9", true},              // {"bytes":"ten"}
      {"EVENT_BATCH_COUNTED\teyJieXRlcyI6M0U1MiwiZmlsZXMiOjJ9", true},  // {"bytes":3E52,...}
      {"EVENT_BATCH_COUNTED\teyJieXRlcyI6MC41LCJmaWxlcyI6Mn0", true},   // {"bytes":0.5,...}
      {"EVENT_ROUTE_CHOSEN\teyJyb3V0ZSI6InNhdGVsbGl0ZSJ9", true},       // {"route":"satellite"}
      {"EVENT_ITEM_PROGRESS\t1|2", true},                               // a field short
      {"EVENT_ITEM_PROGRESS\t1|2|-|4", true},                           // a field over
      {"EVENT_ITEM_PROGRESS\t-1|2|-", true},
      {"EVENT_ITEM_PROGRESS\t1|2|18446744073709551616", true},  // above 64 bits
      {"EVENT_ITEM_PROGRESS\t|2|-", true},
      {"EVENT_ITEM_STARTED\tfile|-|a%2", true},  // a cut escape
      {"EVENT_ITEM_STARTED\tfile|-|a%zz", true},
      {"EVENT_ITEM_STARTED\tfile|-|%FF", true},         // no UTF-8
      {"EVENT_BATCH_PROGRESS\teyJieXRlcyI6MX0", true},  // JSON where words belong
      {"EVENT_ITEM_FACTS\t", true},                     // no fact
      {"EVENT_ITEM_FACTS\tBATCH_PROGRESS|1\t", true},   // an empty one after a TAB
      {"EVENT_ITEM_FACTS\tBATCH_PROGRESS", true},       // a fact without fields
      {"EVENT_ITEM_FACTS\tBATCH_PROGRESS|x", true},
      {"EVENT_ITEM_FACTS\tNO_SUCH_FACT|1", true},
      {"EVENT_ITEM_FACTS\tROOM_CODE|e30", true},                // an event that is no item fact
      {"EVENT_ITEM_FACTS\tITEM_FACTS|BATCH_PROGRESS|1", true},  // no line inside another
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto read = events::read_event_line(c.line);
    EXPECT_EQ(read.has_value(), c.event);
    if (read) {
      EXPECT_FALSE(*read);
    }
  }
}

TEST(EngineEvents, FailureKindIsTheOneThatExplainsMost) {
  util::Error lost =
      util::Error("connection lost: timed out").with_kind(util::ErrorKind::Connection);
  util::Error item = std::move(lost)
                         .context("input file unavailable: /src/a.txt")
                         .with_kind(util::ErrorKind::FileUnavailable, "/src/a.txt")
                         .context("send item");
  // A later, weaker kind does not hide the item.
  item = std::move(item).with_kind(util::ErrorKind::Connection);
  events::TransferFailed failed = events::failure_of(item);
  EXPECT_EQ(failed.kind, events::FailureKind::FileUnavailable);
  EXPECT_EQ(failed.item, "/src/a.txt");
  EXPECT_EQ(failed.detail,
            "send item: input file unavailable: /src/a.txt: connection lost: timed out");
  EXPECT_EQ(util::Error::from_errno(ENOSPC).kind(), util::ErrorKind::NoSpace);
  EXPECT_EQ(util::Error::from_errno(EDQUOT).kind(), util::ErrorKind::NoSpace);
  EXPECT_EQ(util::Error("plain").kind(), util::ErrorKind::Unspecified);
}

}  // namespace
