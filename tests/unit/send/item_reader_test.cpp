/*
 * Checks where an item's bytes are read from: bytes registered in memory under its source path win
 * over the file there, and an item without a source, or with a missing file, gives an error.
 * open_and_read() turns each outcome into a string, so one loop can compare them.
 */
#include "engine/send/item_reader.h"

#include <gtest/gtest.h>

#include "test_support.h"
#include "util/runtime.h"

namespace {

using engine::ItemKind;
using engine::PreparedItem;

// What opening the item yields: the first bytes read, or the error chain.
asio::awaitable<std::string> open_and_read(PreparedItem item) {
  auto reader = co_await engine::open_prepared_item(item);
  if (!reader) co_return "error: " + reader.error().chain();
  // Larger than the contents used here, so a single read is enough to tell them apart.
  std::vector<uint8_t> buf(64);
  auto n = co_await reader->read(buf);
  if (!n) co_return "read error";
  co_return std::string(buf.begin(), buf.begin() + *n);
}

TEST(OpenPreparedItem, PayloadFirstThenFile) {
  send_test::TempDir dir;
  const std::string file = dir.write("f.txt", "on disk");
  const std::string both = dir.write("both.txt", "disk copy");
  // Registered under the path of a real file with other content, so the text read shows which
  // source was used.
  memory_payload::own(both, {'m', 'e', 'm'});
  const std::string missing = dir.str("missing");
  struct Case {
    PreparedItem item;
    std::string expected;
  };
  const Case cases[] = {
      {{"f.txt", file, ItemKind::File, 7, {}}, "on disk"},
      {{"both.txt", both, ItemKind::Text, 3, {}}, "mem"},
      {{"D", std::nullopt, ItemKind::Directory, 0, {}}, "error: transfer item has no file source"},
      {{"m", missing, ItemKind::File, 1, {}},
       "error: input file unavailable: " + missing + ": No such file or directory"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::block_on(open_and_read(c.item)), c.expected) << c.item.path;
  }
}

}  // namespace
