/*
 * Checks the summary line a sender writes about its items: a fixed word, a tab and a JSON object
 * with totals by kind and one entry per top folder. The expected JSON is compared as exact text,
 * so key order and spacing count too. A second test passes the line through engine::safe_log_line
 * and parses it again.
 */
#include "engine/send/manifest_summary.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/output.h"

namespace {

using engine::ItemKind;
using engine::PreparedItem;

// A folder gets no source. The source is built before path is moved into the result, which leaves
// path unspecified.
PreparedItem item(std::string path, ItemKind kind, uint64_t size) {
  std::optional<std::string> source;
  if (kind != ItemKind::Directory) source = "/src/" + path;
  return {std::move(path), source, kind, size, {}};
}

TEST(ManifestSummary, Totals) {
  struct Case {
    const char* what;
    std::vector<PreparedItem> items;
    std::string json;
  };
  // In the second case Docs counts a.txt, sub and b.txt, so item_count is 3: subfolders count, the
  // folder itself does not. The loose image brings total_projects to 4, and the bytes are 4 + 6 +
  // 9 = 19.
  const Case cases[] = {
      {"loose files and a text",
       {item("a", ItemKind::File, 3), item("b", ItemKind::File, 5), item("t", ItemKind::Text, 7)},
       R"({"folders":[],"total_bytes":15,"total_files":2,"total_images":0,"total_projects":3,"total_text_bytes":7})"},
      {"a folder and a loose image",
       {item("Docs", ItemKind::Directory, 0), item("Docs/a.txt", ItemKind::File, 4),
        item("Docs/sub", ItemKind::Directory, 0), item("Docs/sub/b.txt", ItemKind::File, 6),
        item("img.png", ItemKind::Image, 9)},
       R"({"folders":[{"item_count":3,"name":"Docs","total_bytes":10}],"total_bytes":19,"total_files":2,"total_images":1,"total_projects":4,"total_text_bytes":0})"},
      {"an empty folder",
       {item("E", ItemKind::Directory, 0)},
       R"({"folders":[{"item_count":0,"name":"E","total_bytes":0}],"total_bytes":0,"total_files":0,"total_images":0,"total_projects":0,"total_text_bytes":0})"},
      {"folders a and a b stay apart",
       {item("a", ItemKind::Directory, 0), item("a/x", ItemKind::File, 1),
        item("a b", ItemKind::Directory, 0), item("a b/y", ItemKind::File, 2)},
       R"({"folders":[{"item_count":1,"name":"a","total_bytes":1},{"item_count":1,"name":"a b","total_bytes":2}],"total_bytes":3,"total_files":2,"total_images":0,"total_projects":2,"total_text_bytes":0})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::sender_manifest_summary_line(c.items), "sender-manifest-summary\t" + c.json)
        << c.what;
  }
}

TEST(ManifestSummary, StaysValidJsonAfterSanitising) {
  // A folder name with a C1 control, a bidirectional override, DEL and a plain non-ASCII letter.
  const std::string name =
      "x\xc2\x85y\xe2\x80\xae"
      "z\x7f\xc3\xa9";
  const std::vector<PreparedItem> items = {item(name, ItemKind::Directory, 0)};
  const std::string line = engine::sender_manifest_summary_line(items);
  EXPECT_NE(line.find(R"("name":"x\u0085y\u202ez\u007f)"
                      "\xc3\xa9\""),
            std::string::npos)
      << line;
  const std::string safe = engine::safe_log_line(line);
  // The control characters are already written as JSON escapes, so there is nothing left to
  // replace. A replacement here would alter the name or break the JSON.
  EXPECT_EQ(safe, line);
  const auto json = nlohmann::json::parse(safe.substr(safe.find('\t') + 1));
  // Parsing turns the escapes back into the original bytes of the name.
  EXPECT_EQ(json["folders"][0]["name"], name);
}

}  // namespace
