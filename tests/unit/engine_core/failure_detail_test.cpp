// A failure's detail as parts: the engine's known phrases become codes with their values, the
// system's own error text and words the engine does not know stay as written, and the parts
// read back from the event line as they were written.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "core/engine_events.h"
#include "core/failure_detail.h"

namespace {

namespace events = engine::events;
using Parts = std::vector<events::DetailPart>;

TEST(FailureDetail, ChainsBecomeCodesWithTheirValues) {
  struct Case {
    util::Error error;
    Parts parts;
  };
  const std::vector<Case> cases = {
      {util::Error("connection lost: timed out").context("read item body"),
       {{"read_item_body"}, {"connection_lost"}, {"timed_out"}}},
      {util::Error::from_errno(ENOENT).context("input file unavailable: /home/a: b/c.txt"),
       {{"input_file_unavailable", {"/home/a: b/c.txt"}},
        {.text = std::error_code(ENOENT, std::generic_category()).message()}}},
      {util::Error("connection lost: closed by peer: disk full (code 7)"),
       {{"connection_lost"}, {"closed_by_peer", {"disk full", "7"}}}},
      {util::Error("no answer within 5s").context("dial 10.0.0.2:4000"),
       {{"dial", {"10.0.0.2:4000"}}, {"no_answer_within", {"5"}}}},
      // A phrase of a newer engine, or a peer's own words: kept whole.
      {util::Error("connection lost: something new: 3").context("write item body"),
       {{"write_item_body"}, {"connection_lost"}, {.text = "something new: 3"}}},
      {util::Error("no answer within s"), {{.text = "no answer within s"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error.chain());
    EXPECT_EQ(events::detail_parts(c.error), c.parts);
    auto failed = events::failure_of(c.error);
    EXPECT_EQ(failed.detail, c.error.chain());
    auto read = events::read_event_line(events::event_line(failed));
    ASSERT_TRUE(read && *read);
    EXPECT_EQ(std::get<events::TransferFailed>(**read).parts, c.parts);
  }
}

TEST(FailureDetail, AnOlderEngineLineWithoutPartsReadsAsNoParts) {
  // The fields of an engine that wrote only the English chain.
  auto read = events::read_event_line(
      "EVENT_TRANSFER_FAILED\t" +
      std::string("eyJkZXRhaWwiOiJyZWFkIGl0ZW0gYm9keSIsImtpbmQiOiJjb25uZWN0aW9uIn0"));
  ASSERT_TRUE(read && *read);
  const auto& failed = std::get<events::TransferFailed>(**read);
  EXPECT_EQ(failed.detail, "read item body");
  EXPECT_TRUE(failed.parts.empty());
}

// Whatever a line holds reads back the same once written again, a part with both a code and a
// text, or values without a code, too.
TEST(FailureDetail, EveryPartReadsBackAsWritten) {
  for (const auto& parts : std::vector<Parts>{{{"x", {"1"}, "y"}},
                                              {{"", {"1", "2"}, ""}},
                                              {{}},
                                              {{.text = "only words"}, {"closed"}}}) {
    events::TransferFailed failed;
    failed.parts = parts;
    auto read = events::read_event_line(events::event_line(failed));
    ASSERT_TRUE(read && *read);
    EXPECT_EQ(std::get<events::TransferFailed>(**read).parts, parts);
  }
}

TEST(FailureDetail, CodesAreUniqueAndValuesAreHoles) {
  std::set<std::string_view> codes;
  for (const auto& phrase : events::detail_phrases()) {
    EXPECT_TRUE(codes.insert(phrase.code).second) << phrase.code;
    EXPECT_EQ(phrase.english.find("{}{}"), std::string_view::npos) << phrase.code;
  }
}

}  // namespace
