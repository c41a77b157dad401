// The event lines between an engine child and its desktop: every fact reads back as written,
// whatever its texts hold, and a line that is not one the engine writes is told apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "core/engine_events.h"
#include "util/encoding.h"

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
      events::request_incoming_of(R"({"peer":"书房电脑","total_bytes":5})"),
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
      events::FilesStarted{"相册 %|", true, {{3, "a b/1.txt"}, {0, "\t"}}},
      events::FilesSaved{"photos", "/home/u/photos (1)", {{5, "x|y"}}},
      events::ItemsDone{{{4096, 8192}, {0, 8192}}},
      events::PathWaiting{false, 21},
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
  // A stored name other than the item's own adds why; a line without it reads as its own name.
  EXPECT_EQ(events::event_line(events::ItemSaved{
                "file", "a.part", "/d/a(1).part", 3, {events::ItemSaved::Numbered}}),
            "EVENT_ITEM_SAVED\tfile|3|a.part|/d/a(1).part|1");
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
      events::ItemSaved{"file",
                        "a/b:c.txt",
                        "/d/a/b_c(1).txt",
                        1,
                        {events::ItemSaved::Mapped | events::ItemSaved::Numbered}},
      events::BatchProgress{8192},
      events::ItemStarted{"folder", "a"},
  }};
  const std::string line = events::event_line(group);
  EXPECT_TRUE(line.starts_with(events::kItemFactsTag));
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6);
  auto read = events::read_event_line(line);
  ASSERT_TRUE(read && *read) << (read ? read->error().chain() : "not an event line");
  EXPECT_EQ(**read, events::Event(group));
  EXPECT_EQ(events::item_fact_text(events::Event(events::ItemSaved{"file", "a b", "/d/a b", 3})),
            "ITEM_SAVED|file|3|a%20b|/d/a%20b");
  EXPECT_EQ(events::item_fact_text(events::RoomCode{"AB12CD"}), std::nullopt);
  EXPECT_EQ(events::item_fact_text(group), std::nullopt);
}

// Read into the room of the lines read before (their facts handed back each time), a run of
// item-facts lines of other lengths and other kinds at each place reads as each line reads on
// its own: no field of an earlier fact stays behind, a longer line gets places, a shorter one
// keeps none of its predecessor's, and a line that cannot be read is an error as on its own.
TEST(EngineEvents, ItemFactsReadIntoEarlierRoomReadAsOnTheirOwn) {
  const std::vector<std::string> lines = {
      events::event_line(events::ItemFacts{{
          events::ItemSaved{"file", "long/path/of/some/length.bin", "/d/long/path.bin", 4096},
          events::ItemProgress{1, 2, 3},
          events::ItemStarted{"file", "x %|.txt", 7},
      }}),
      // The same kinds a place further on: each is taken from where it was.
      events::event_line(events::ItemFacts{{
          events::ItemProgress{4, 5},
          events::ItemStarted{"file", "y", 8},
          events::ItemSaved{"file", "y", "/d/y", 8},
          events::ItemStarted{"file", "z", 9},
      }}),
      events::event_line(events::ItemFacts{{
          events::ItemSaved{"image", "b", "/d/b", 0},
          events::ItemProgress{5, 6},
          events::ItemStarted{"folder", "f"},
          events::BatchProgress{9},
          events::ItemStarted{"file", "g", 1},
      }}),
      events::event_line(events::ItemFacts{{events::ItemProgress{0, 0}}}),
      // Runs of fewer files than the runs before: none of those files stays behind.
      events::event_line(events::ItemFacts{{
          events::FilesStarted{"p", true, {{1, "a"}, {2, "long/name/of/a/file.txt"}, {3, "c"}}},
          events::FilesSaved{"p", "/d/p", {{1, "a"}, {2, "b"}}},
      }}),
      events::event_line(events::ItemFacts{{
          events::FilesSaved{"q", "/d/q", {{4, "z"}}},
          events::FilesStarted{"q", false, {{5, "y"}}},
          events::ItemsDone{{{1, 2}, {3, 4}}},
      }}),
      events::event_line(events::ItemFacts{{events::ItemsDone{{{5, 6}}}}}),
      std::string(events::kItemFactsTag) + "FILES_STARTED|p|2|1|1|a",
      std::string(events::kItemFactsTag) + "FILES_SAVED|p|/d|2|1|a",
      std::string(events::kItemFactsTag) + "ITEM_STARTED|file|1|a\tITEM_SAVED|broken",
      events::event_line(events::ItemFacts{{
          events::ItemStarted{"file", "after", 2},
          events::ItemSaved{"file", "after", "/d/after", 2},
      }}),
      events::event_line(events::RoomCode{"AB12CD"}),
  };
  events::ItemFacts spare;
  for (const auto& line : lines) {
    SCOPED_TRACE(line);
    auto alone = events::read_event_line(line);
    auto reused = events::read_event_line(line, spare);
    ASSERT_TRUE(alone && reused);
    ASSERT_EQ(bool(*alone), bool(*reused));
    if (!*alone) continue;
    EXPECT_EQ(**reused, **alone);
    auto* facts = std::get_if<events::ItemFacts>(&**reused);
    // Another event leaves the room where it was.
    EXPECT_EQ(spare.facts.empty(), facts != nullptr);
    if (facts) spare = std::move(*facts);
  }
}

// A line's facts fold the files of a folder into runs and give back, unfolded, exactly the facts
// that were appended: a receiver's start with its whole progress, a sender's start followed by
// another, saved files below their folder's destination, a sender's items wholly done. What is no
// such file, a progress that is not the whole of the start before it, a file saved elsewhere, a
// folder that changes and a start left last stay facts of their own.
TEST(EngineEvents, TheFilesOfAFolderFoldIntoRunsThatUnfoldAsAppended) {
  using Facts = std::vector<events::ItemFacts::Fact>;
  struct Case {
    const char* what;
    Facts appended;
    Facts folded;
  };
  const events::ItemStarted a{"file", "p/a", 1}, b{"file", "p/sub/b", 2}, c{"file", "q/c", 3};
  const std::vector<Case> cases = {
      {"a receiver's starts with their progress",
       {a, events::ItemProgress{1, 1}, b, events::ItemProgress{2, 2}},
       {events::FilesStarted{"p", true, {{1, "a"}, {2, "sub/b"}}}}},
      {"a sender's starts, the last one waiting",
       {a, b, c},
       {events::FilesStarted{"p", false, {{1, "a"}, {2, "sub/b"}}}, c}},
      {"a folder that changes starts a run of its own",
       {a, events::ItemProgress{1, 1}, c, events::ItemProgress{3, 3}},
       {events::FilesStarted{"p", true, {{1, "a"}}}, events::FilesStarted{"q", true, {{3, "c"}}}}},
      {"progress that is not the whole start, or carries the batch",
       {a, events::ItemProgress{0, 1}, b, events::ItemProgress{2, 2, 9}, c,
        events::ItemProgress{2, 2}},
       {events::FilesStarted{"p", false, {{1, "a"}}}, events::ItemProgress{0, 1},
        events::FilesStarted{"p", false, {{2, "sub/b"}}}, events::ItemsDone{{{2, 9}}},
        events::FilesStarted{"q", false, {{3, "c"}}}, events::ItemProgress{2, 2}}},
      {"a sender's whole progress with the batch's bytes, of any items",
       {events::ItemProgress{1, 1, 1}, events::ItemProgress{5, 5, 6}, events::ItemProgress{2, 3, 8},
        events::ItemProgress{3, 3, 9}, events::ItemStarted{"file", "top", 4},
        events::ItemProgress{4, 4, 13}},
       {events::ItemsDone{{{1, 1}, {5, 6}}}, events::ItemProgress{2, 3, 8},
        events::ItemsDone{{{3, 9}}}, events::ItemStarted{"file", "top", 4},
        events::ItemsDone{{{4, 13}}}}},
      {"what is no file below a folder",
       {events::ItemStarted{"folder", "p/sub"}, events::ItemStarted{"file", "top", 1},
        events::ItemProgress{1, 1}, events::ItemStarted{"file", "p/x"},
        events::ItemStarted{"text", "p/t", 1}, events::ItemStarted{"file", "/x", 1},
        events::ItemStarted{"file", "p/", 1}},
       {events::ItemStarted{"folder", "p/sub"}, events::ItemStarted{"file", "top", 1},
        events::ItemProgress{1, 1}, events::ItemStarted{"file", "p/x"},
        events::ItemStarted{"text", "p/t", 1}, events::ItemStarted{"file", "/x", 1},
        events::ItemStarted{"file", "p/", 1}}},
      {"files saved below their folder's destination",
       {events::ItemSaved{"file", "p/a", "/d/p (1)/a", 1},
        events::ItemSaved{"file", "p/sub/b", "/d/p (1)/sub/b", 2},
        events::ItemSaved{"file", "p/c", "/elsewhere/c (2)", 3},
        events::ItemSaved{"file", "p/d", "/d/p (1)/d", 4},
        events::ItemSaved{"folder", "p/sub", "/d/p (1)/sub", 0},
        events::ItemSaved{"file", "p/e", "e", 5}},
       {events::FilesSaved{"p", "/d/p (1)", {{1, "a"}, {2, "sub/b"}}},
        events::ItemSaved{"file", "p/c", "/elsewhere/c (2)", 3},
        events::FilesSaved{"p", "/d/p (1)", {{4, "d"}}},
        events::ItemSaved{"folder", "p/sub", "/d/p (1)/sub", 0},
        events::ItemSaved{"file", "p/e", "e", 5}}},
      {"a run ends at any other fact",
       {a, events::ItemProgress{1, 1}, events::BatchProgress{7}, b, events::ItemProgress{2, 2},
        events::ItemSaved{"file", "p/a", "/d/p/a", 1}, events::BatchProgress{8},
        events::ItemSaved{"file", "p/b", "/d/p/b", 1}},
       {events::FilesStarted{"p", true, {{1, "a"}}}, events::BatchProgress{7},
        events::FilesStarted{"p", true, {{2, "sub/b"}}},
        events::FilesSaved{"p", "/d/p", {{1, "a"}}}, events::BatchProgress{8},
        events::FilesSaved{"p", "/d/p", {{1, "b"}}}}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    Facts folded;
    for (const auto& fact : each.appended) events::append_folded(folded, fact);
    EXPECT_EQ(folded, each.folded);
    EXPECT_EQ(events::unfolded(folded), each.appended);
    // And so on the desktop's line.
    auto read = events::read_event_line(events::event_line(events::ItemFacts{folded}));
    ASSERT_TRUE(read && *read);
    EXPECT_EQ(events::unfolded(std::get<events::ItemFacts>(**read).facts), each.appended);
  }
}

// The engine's description of a request is read field by field, without a document of its items:
// what it holds of the wrong type is left out as a document's reader would find it missing, a
// later value of a name replaces an earlier one, and everything else is passed over. The event's
// line reads back to the same request.
TEST(EngineEvents, RequestDescriptionsReadTheFieldsTheDesktopShows) {
  using Request = events::RequestIncoming;
  using Item = Request::Item;
  struct Case {
    std::string json;
    Request read;
  };
  const std::vector<Case> cases = {
      {R"({"peer":"书房电脑","total_files":2,"total_bytes":9,"request_id":7,
           "items":[{"kind":"file","name":"a/1.txt","size":4},{"name":"b.png","kind":"image","size":5}],
           "folders":[{"item_count":1,"name":"a","total_bytes":4}]})",
       {true, "书房电脑", {{"b.png", "image", 5}}, 2, 9, {{"a", 1, 4, 1}}, 2, 0, 1, 0}},
      {R"({"peer":5,"items":[7,{"name":["x"],"kind":null,"size":-3},[1],{"size":2.5}]})",
       {true, std::nullopt, {{}, {}, {}, {}}, 0, 0, {}, 4}},
      {R"({"folders":[{"item_count":3},{"name":"x","item_count":1.5,"total_bytes":{"a":1}},"y"]})",
       {true, std::nullopt, {}, 0, 0, {{"x", 0, 0, 0}}}},
      {R"({"peer":"a","peer":"b","items":[{"name":"x"}],"items":[],"total_bytes":1,"total_bytes":-1})",
       {true, "b", {}, 0, 0, {}}},
      {R"({"extra":{"items":[{"name":"deep"}],"peer":"deep"},"list":[[{"peer":"deep"}]]})",
       {true, std::nullopt, {}, 0, 0, {}}},
      {R"({"total_files":18446744073709551615})", {true, std::nullopt, {}, UINT64_MAX, 0, {}}},
      {"[]", {false}},
      {R"("text")", {false}},
      {R"({"peer":"cut)", {false}},
      {R"({"peer":"a"} trailing)", {false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Request read = events::request_incoming_of(c.json);
    EXPECT_EQ(read, c.read);
    auto again = events::read_event_line(events::event_line(read));
    ASSERT_TRUE(again && *again) << "the event line of any request reads back";
    EXPECT_EQ(**again, events::Event(read));
  }
  // 50,000 items read in order; inside a folder they are its count.
  for (const bool in_folder : {false, true}) {
    std::string many = R"({"peer":"p","items":[)";
    for (int i = 0; i < 50000; ++i)
      many += (i ? "," : "") + std::string(R"({"kind":"file","name":"d/)") + std::to_string(i) +
              R"(","size":4096})";
    many += in_folder ? R"(],"folders":[{"name":"d"}]})" : "]}";
    const Request read = events::request_incoming_of(many);
    EXPECT_EQ(read.listed_items, 50000u);
    if (in_folder) {
      EXPECT_TRUE(read.items.empty());
      EXPECT_EQ(read.folders, (std::vector<Request::Folder>{{"d", 0, 0, 50000}}));
    } else {
      ASSERT_EQ(read.items.size(), 50000u);
      EXPECT_EQ(read.items.back(), (Item{"d/49999", "file", 4096}));
    }
  }
}

// Only the items outside the named folders stay in the request; those inside count for the
// folder of their first name, and every item's kind counts.
TEST(EngineEvents, RequestItemsInsideFoldersBecomeTheirCounts) {
  using Request = events::RequestIncoming;
  const uint64_t half = UINT64_MAX / 2 + 1;
  const Request read = events::request_incoming_of(R"({"items":[
      {"name":"a/x.txt","kind":"file","size":1},
      {"name":"a/b/y.txt","size":2},
      {"name":"a","kind":"file","size":3},
      {"name":"ab.txt","kind":"text","size":5},
      {"name":"c/d/z","kind":"clipboard-image","size":4},
      {"name":"e/f","kind":"image","size":6},
      {"kind":"text","size":7},
      {"name":"g","kind":"Text","size":9},
      {"name":"t1","kind":"text","size":)" + std::to_string(half) +
                                                   R"(},
      {"name":"t2","kind":"text","size":)" + std::to_string(half) +
                                                   R"(}],
    "folders":[{"name":"a","item_count":9},{"name":"c/d"},{"name":"a/b"},{"name":"a","total_bytes":1}]})");
  // "a/b/y.txt" counts for "a" only; "c/d/z" lies inside "c/d" but counts for no folder of its
  // first name; "a" itself is the folder's own name.
  EXPECT_EQ(read.folders, (std::vector<Request::Folder>{
                              {"a", 9, 0, 2}, {"c/d", 0, 0, 0}, {"a/b", 0, 0, 0}, {"a", 0, 1, 2}}));
  EXPECT_EQ(read.items, (std::vector<Request::Item>{{"ab.txt", "text", 5},
                                                    {"e/f", "image", 6},
                                                    {std::nullopt, "text", 7},
                                                    {"g", "Text", 9},
                                                    {"t1", "text", half},
                                                    {"t2", "text", half}}));
  EXPECT_EQ(read.listed_items, 10u);
  EXPECT_EQ(read.text_bytes, UINT64_MAX) << "a sum that wrapped would show a tiny text";
  EXPECT_EQ(read.images, 2u);
  EXPECT_EQ(read.pasted_images, 1u);
  auto again = events::read_event_line(events::event_line(read));
  ASSERT_TRUE(again && *again);
  EXPECT_EQ(**again, events::Event(read));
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
      {"EVENT_ITEM_FACTS\tROOM_CODE|e30", true},                   // an event that is no item fact
      {"EVENT_ITEM_FACTS\tITEM_FACTS|BATCH_PROGRESS|1", true},     // no line inside another
      {"EVENT_REQUEST_INCOMING\teyJkZXNjcmlwdGlvbiI6e319", true},  // JSON where words belong
      {"EVENT_REQUEST_INCOMING\t2|-|0|0|0|0", true},               // described neither 0 nor 1
      {"EVENT_REQUEST_INCOMING\t1|vm|0|0|0|0", true},              // a peer without its mark
      {"EVENT_REQUEST_INCOMING\t1|-|0|0|0|1|+file|1", true},       // an item short
      {"EVENT_REQUEST_INCOMING\t1|-|0|0|0|99999999999|-|1|-", true},  // more items than fields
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

// A fact of a newer engine with a field this reader does not know reads from the fields it knows;
// the others are passed over and noted with the fact's tag, in words and in JSON, alone and
// among the facts of many items.
TEST(EngineEvents, FieldsOfANewerEngineArePassedOverAndNoted) {
  struct Case {
    std::string line;
    events::Event fact;
    std::vector<std::string> unknown;
  };
  const std::string room_code = util::base64url_encode(R"({"code":"KZ7Q2M","hue":"teal"})");
  const std::vector<Case> cases = {
      {"EVENT_ITEM_PROGRESS\t1|2|-|4",
       events::ItemProgress{1, 2},
       {"ITEM_PROGRESS: 1 field after the known ones"}},
      {"EVENT_ITEM_SAVED\tfile|3|a|/d/a|1|x|y",
       events::ItemSaved{"file", "a", "/d/a", 3, {events::ItemSaved::Numbered}},
       {"ITEM_SAVED: 2 fields after the known ones"}},
      {"EVENT_ROOM_CODE\t" + room_code, events::RoomCode{"KZ7Q2M"}, {"ROOM_CODE: hue"}},
      {"EVENT_ITEM_FACTS\tBATCH_PROGRESS|5|new\tBATCH_PROGRESS|6",
       events::ItemFacts{{events::BatchProgress{5}, events::BatchProgress{6}}},
       {"BATCH_PROGRESS: 1 field after the known ones"}},
      {"EVENT_REQUEST_INCOMING\t1|+vm|0|0|0|0|0|0|0|0|later",
       [] {
         events::RequestIncoming request;
         request.described = true;
         request.peer = "vm";
         return events::Event(request);
       }(),
       {"REQUEST_INCOMING: 1 field after the known ones"}},
      {"EVENT_BATCH_PROGRESS\t7", events::BatchProgress{7}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> unknown;
    auto read = events::read_event_line(c.line, unknown);
    ASSERT_TRUE(read && *read) << (read ? read->error().chain() : "not an event line");
    EXPECT_EQ(**read, c.fact);
    EXPECT_EQ(unknown, c.unknown);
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
