/*
 * Feeds the line-based sender plan to its reader and checks the resulting sources, the payloads it
 * registers and its refusals. A line holds tab-separated fields: a keyword, then base64url values.
 * Lines are read in order until a lone "." or the end of input, and a FILTER line changes the
 * state applied to the lines after it.
 */
#include "engine/send/sender_plan.h"

#include <gtest/gtest.h>

#include "core/memory_payload.h"
#include "test_support.h"
#include "util/runtime.h"

namespace {

using engine::ItemKind;
using engine::SendSource;

std::string b64(std::string_view text) {
  return util::base64url_encode(text);
}

// The lines are moved into a source that outlives the read, since block_on returns only when the
// coroutine has finished.
util::Result<std::vector<SendSource>> read_plan(std::vector<std::string> lines) {
  send_test::VectorLines source(std::move(lines));
  return rt::block_on(engine::read_sender_plan_from_lines(source));
}

// A filter holds until the next FILTER line replaces it, so the text after "Project" still carries
// node_modules, and the second filter does not add to the first. The line after "." must not
// become a source.
TEST(SenderPlan, ItemsFiltersAndPayloads) {
  const std::string filter_json = R"({"folders":["node_modules"]})";
  const std::string other_json = R"({"extensions":["log"]})";
  auto plan = read_plan({
      "file\t" + b64("/home/u/a.txt"),
      "FILTER\t" + b64(filter_json),
      "file\t" + b64("/home/u/Project"),
      "text\t" + b64("/virtual/plan/note.txt") + "\t" + b64("hello\tworld"),
      "FILTER\t" + b64(other_json),
      "image\t" + b64("/virtual/plan/clip.png") + "\t" + b64(std::string("\x89PNG", 4)),
      "text\t" + b64("/home/u/typed.txt"),
      ".",
      "file\t" + b64("/never/read"),
  });
  ASSERT_TRUE(plan) << plan.error().chain();
  const engine::FolderFilter node{{"node_modules"}, {}, {}};
  const engine::FolderFilter logs{{}, {"log"}, {}};
  ASSERT_EQ(plan->size(), 5u);
  const std::tuple<std::string, ItemKind, engine::FolderFilter> expected[] = {
      {"/home/u/a.txt", ItemKind::File, {}},
      {"/home/u/Project", ItemKind::File, node},
      {"/virtual/plan/note.txt", ItemKind::Text, node},
      {"/virtual/plan/clip.png", ItemKind::Image, logs},
      {"/home/u/typed.txt", ItemKind::Text, logs},
  };
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ((*plan)[i].path, std::get<0>(expected[i])) << i;
    EXPECT_EQ((*plan)[i].kind, std::get<1>(expected[i])) << i;
    EXPECT_EQ((*plan)[i].filter, std::get<2>(expected[i])) << i;
  }
  // The tab inside the payload survives because the field is encoded before the line is split. A
  // text line without a third field names a file and registers no payload.
  auto note = memory_payload::get("/virtual/plan/note.txt");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(std::string(note->begin(), note->end()), "hello\tworld");
  EXPECT_EQ(memory_payload::get("/home/u/typed.txt"), nullptr);
}

TEST(SenderPlan, EndOfInputEndsThePlan) {
  auto plan = read_plan({"file\t" + b64("/a")});
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->size(), 1u);
}

TEST(SenderPlan, Refusals) {
  struct Case {
    std::vector<std::string> lines;
    std::string chain_prefix;
  };
  // Keywords are matched exactly: " ." does not end the plan, "File" is not "file", and "FILTER"
  // followed by a space is no filter line. Encoded fields must come without "=" padding, even
  // where padding would be correct, as in "aGk=" for "hi".
  const Case cases[] = {
      {{}, "sender did not select any files"},
      {{"."}, "sender did not select any files"},
      {{"QUIT"}, "sender closed the room"},
      {{""}, "sender plan path missing"},
      {{" ."}, "sender plan path missing"},
      {{"CANCEL"}, "sender plan path missing"},
      {{"file\t" + b64("/a") + "="}, "invalid encoded sender path"},
      {{"file\t" + util::base64_encode(util::Bytes{'/', 'a', 'b', 'c', 'd'},
                                       util::Base64Alphabet::UrlSafe, true)},
       "invalid encoded sender path"},
      {{"file\t" + b64("\xff")}, "sender path is not UTF-8"},
      {{"folder\t" + b64("/a")}, "unknown sender plan item kind \"folder\""},
      {{"File\t" + b64("/a")}, "unknown sender plan item kind \"File\""},
      {{"file\t" + b64("/a") + "\t" + b64("x")}, "invalid memory payload kind"},
      {{"text\t" + b64("/a") + "\t" + "aGk="}, "invalid memory payload"},
      {{"FILTER\t" + std::string("!!")}, "invalid encoded folder filter"},
      {{"FILTER\t" + b64("{\"folders\":\"x\"}")}, "invalid folder filter"},
      {{"FILTER " + b64("{}")}, "sender plan path missing"},
  };
  for (const auto& c : cases) {
    auto plan = read_plan(c.lines);
    ASSERT_FALSE(plan) << (c.lines.empty() ? "" : c.lines[0]);
    // Only the start is compared, because a refusal may carry further detail from the decoder or
    // the JSON parser.
    EXPECT_EQ(plan.error().chain().substr(0, c.chain_prefix.size()), c.chain_prefix)
        << plan.error().chain();
  }
}

TEST(SenderPlan, ReadErrorNamesThePlan) {
  // The reader accepts this unrelated local type, so a line source needs nothing beyond this one
  // method.
  struct Failing {
    asio::awaitable<util::Result<std::optional<std::string>>> zori_line() {
      co_return util::fail(util::Error::from_errno(EIO));
    }
  } failing;
  auto plan = rt::block_on(engine::read_sender_plan_from_lines(failing));
  ASSERT_FALSE(plan);
  // The outer message says what was being done, and the wrapped error must still give the original
  // errno.
  EXPECT_EQ(plan.error().message(), "read sender plan");
  EXPECT_EQ(plan.error().os_error()->value(), EIO);
}

}  // namespace
