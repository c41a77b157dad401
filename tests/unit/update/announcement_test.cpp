// Feed records: reading, the keeping and normalising rules, the language code, links, and the
// status line between engine and desktop.
#include <gtest/gtest.h>

#include <set>

#include "update/announcement.h"
#include "util/encoding.h"

namespace {

using namespace update::announcement;
using nlohmann::json;

Announcement record(json fields) {
  json base = {{"id", "a1"}, {"title", "Hello"}, {"status", "active"}};
  if (fields.is_object()) base.update(fields);
  auto a = announcement_from_json(base);
  EXPECT_TRUE(a) << a.error().chain();
  return *a;
}

std::optional<Announcement> keep(const Announcement& a, std::set<std::string> seen = {}) {
  return keep_feed_record(a, [&](const std::string& id) { return seen.count(id) > 0; });
}

TEST(AnnouncementRecords, KeepingRules) {
  struct Case {
    const char* name;
    json fields;
    bool kept;
  };
  const std::string id128(128, 'i');
  const std::string title201(201, 't');
  std::string title_padded = std::string(199, 't') + "  ";  // 201 characters before trimming
  std::string content8000;
  for (int i = 0; i < 8000; ++i) content8000 += "\xC3\xA9";  // 8000 characters, 16000 bytes
  const Case cases[] = {
      {"plain", {}, true},
      {"id of 128 bytes", {{"id", id128}}, true},
      {"id of 129 bytes", {{"id", id128 + "x"}}, false},
      {"id only blanks", {{"id", "   "}}, false},
      {"status in other case", {{"status", "Active"}}, false},
      {"status with blanks", {{"status", " active"}}, false},
      {"status missing", {{"status", nullptr}}, false},
      {"title only blanks", {{"title", " \t "}}, false},
      {"title of 201 characters", {{"title", title201}}, false},
      {"title of 201 characters before trimming", {{"title", title_padded}}, false},
      {"content of 8000 characters", {{"content", content8000}}, true},
      {"content of 8001 characters", {{"content", content8000 + "x"}}, false},
      {"empty content", {{"content", ""}}, true},
  };
  for (const auto& c : cases) {
    json fields = c.fields;
    if (fields.contains("status") && fields["status"].is_null()) {
      json base = {{"id", "a1"}, {"title", "Hello"}};
      auto a = announcement_from_json(base);
      ASSERT_TRUE(a);
      EXPECT_EQ(keep(*a).has_value(), c.kept) << c.name;
      continue;
    }
    EXPECT_EQ(keep(record(fields)).has_value(), c.kept) << c.name;
  }
}

TEST(AnnouncementRecords, NormalisesKeptRecords) {
  struct Case {
    const char* name;
    json fields;
    std::function<void(const Announcement&)> check;
  };
  const Case cases[] = {
      {"id and title trimmed, content not",
       {{"id", "  a1 "}, {"title", " Hi "}, {"content", "  body  "}},
       [](const Announcement& a) {
         EXPECT_EQ(a.id, "a1");
         EXPECT_EQ(a.title, "Hi");
         EXPECT_EQ(a.content, "  body  ");
       }},
      {"priority in other case becomes info",
       {{"priority", "Warning"}},
       [](const Announcement& a) { EXPECT_EQ(a.priority, "info"); }},
      {"critical stays",
       {{"priority", "critical"}},
       [](const Announcement& a) { EXPECT_EQ(a.priority, "critical"); }},
      {"promo stays",
       {{"category", "promo"}},
       [](const Announcement& a) { EXPECT_EQ(a.category, "promo"); }},
      {"missing category becomes notice",
       {},
       [](const Announcement& a) { EXPECT_EQ(a.category, "notice"); }},
      {"unknown category becomes notice",
       {{"category", "news"}},
       [](const Announcement& a) { EXPECT_EQ(a.category, "notice"); }},
      {"http link dropped",
       {{"link", "http://example.com/x"}},
       [](const Announcement& a) { EXPECT_FALSE(a.link); }},
      {"link with user name dropped",
       {{"link", "https://user@example.com/"}},
       [](const Announcement& a) { EXPECT_FALSE(a.link); }},
      {"link with password dropped",
       {{"link", "https://:pw@example.com/"}},
       [](const Announcement& a) { EXPECT_FALSE(a.link); }},
      {"unparsable link dropped",
       {{"link", "not a url"}},
       [](const Announcement& a) { EXPECT_FALSE(a.link); }},
      {"upper-case link lower-cased with a path",
       {{"link", "  HTTPS://EXAMPLE.COM  "}},
       [](const Announcement& a) { EXPECT_EQ(a.link, "https://example.com/"); }},
      {"link keeps path and query",
       {{"link", "https://example.com/a/b?c=d#e"}},
       [](const Announcement& a) { EXPECT_EQ(a.link, "https://example.com/a/b?c=d#e"); }},
      {"blank action text dropped",
       {{"actionText", "    "}},
       [](const Announcement& a) { EXPECT_FALSE(a.action_text); }},
      {"action text cut to 80 characters",
       {{"actionText", " " + std::string(100, 'x')}},
       [](const Announcement& a) { EXPECT_EQ(a.action_text, std::string(80, 'x')); }},
      {"action text cut by characters, not bytes",
       {{"actionText",
         [] {
           std::string s;
           for (int i = 0; i < 90; ++i) s += "\xE4\xB8\xAD";
           return s;
         }()}},
       [](const Announcement& a) { EXPECT_EQ(a.action_text->size(), 240u); }},
      {"dismissible defaults to true",
       {},
       [](const Announcement& a) { EXPECT_TRUE(a.dismissible); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto kept = keep(record(c.fields));
    ASSERT_TRUE(kept);
    c.check(*kept);
  }
}

TEST(AnnouncementRecords, SeenIdsAreLookedUpTrimmed) {
  EXPECT_FALSE(keep(record({{"id", " a1 "}}), {"a1"}));
  EXPECT_TRUE(keep(record({{"id", " a2 "}}), {"a1"}));
}

TEST(AnnouncementRecords, ReadingRefusals) {
  struct Case {
    const char* name;
    std::string body;
    bool readable;
    size_t count = 0;
  };
  const Case cases[] = {
      {"no announcements key", R"({"server_time":"2026-01-01T00:00:00Z"})", true, 0},
      {"unknown keys skipped", R"({"x":1,"announcements":[{"id":"a","title":"t","y":[1]}]})", true,
       1},
      {"record without title", R"({"announcements":[{"id":"a"},{"id":"b","title":"t"}]})", false},
      {"record without id", R"({"announcements":[{"title":"t"}]})", false},
      {"key given twice in a record", R"({"announcements":[{"id":"a","title":"t","title":"u"}]})",
       false},
      {"key given twice at the top", R"({"announcements":[],"announcements":[]})", false},
      {"null for an optional text", R"({"announcements":[{"id":"a","title":"t","link":null}]})",
       true, 1},
      {"null for a required text", R"({"announcements":[{"id":"a","title":null}]})", false},
      {"null for a list", R"({"announcements":[{"id":"a","title":"t","languages":null}]})", false},
      {"number in a list", R"({"announcements":[{"id":"a","title":"t","platforms":[1]}]})", false},
      {"text for the flag", R"({"announcements":[{"id":"a","title":"t","dismissible":"no"}]})",
       false},
      {"number for a text", R"({"announcements":[{"id":1,"title":"t"}]})", false},
      {"case-sensitive keys", R"({"announcements":[{"ID":"a","title":"t"}]})", false},
      {"two JSON values", R"({"announcements":[]} {})", false},
      {"white space around", " \n{\"announcements\":[]}\n ", true, 0},
  };
  for (const auto& c : cases) {
    auto response = read_announcement_response(c.body);
    EXPECT_EQ(response.has_value(), c.readable) << c.name;
    if (response) {
      EXPECT_EQ(response->announcements.size(), c.count) << c.name;
    }
  }
}

TEST(AnnouncementRecords, WriterWritesAllKeysInOrder) {
  Announcement a;
  a.id = "a";
  a.title = "t\xE4\xB8\xAD";
  auto text = write_announcement(a);
  ASSERT_TRUE(text);
  EXPECT_EQ(
      *text,
      "{\"id\":\"a\",\"time\":\"\",\"title\":\"t\xE4\xB8\xAD\",\"content\":\"\",\"link\":null,"
      "\"languages\":[],\"status\":\"\",\"priority\":\"\",\"category\":\"\",\"platforms\":[],"
      "\"maxVersion\":null,\"startsAt\":null,\"expiresAt\":null,\"actionText\":null,"
      "\"dismissible\":true,\"createdAt\":null,\"updatedAt\":null}");
}

TEST(AnnouncementRecords, LanguageForApi) {
  const std::pair<const char*, const char*> cases[] = {
      {"zh_CN", "zh-Hans"}, {"zh-Hant-TW", "zh-Hant"},
      {"zh-SG", "zh"},      {"pt_BR", "pt"},
      {"EN", "en"},         {"", "en"},
      {"   ", "en"},        {"zh", "zh-Hans"},
      {"ZH-hk", "zh-Hant"}, {"zh-Hans", "zh-Hans"},
      {"zh-han", "zh"},     {" fr-CA ", "fr"},
      {"-x", "en"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(language_for_api(in), out) << in;
}

TEST(AnnouncementRecords, LinkErrors) {
  auto bad = validate_announcement_link("http://example.com/");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().chain(),
            "announcement links must be HTTPS URLs without embedded credentials");
  auto unparsable = validate_announcement_link("::");
  ASSERT_FALSE(unparsable);
  EXPECT_EQ(unparsable.error().message(), "invalid announcement link");
  EXPECT_FALSE(validate_announcement_link("https://example.com/" + std::string(2030, 'a')));
  EXPECT_TRUE(validate_announcement_link("https://example.com/" + std::string(2028, 'a')));
}

TEST(AnnouncementLine, RoundTripsThroughTheDesktopReader) {
  auto kept =
      keep(record({{"id", " x "}, {"link", "https://EXAMPLE.com"}, {"priority", "warning"}}));
  ASSERT_TRUE(kept);
  auto line = announcement_line(*kept);
  ASSERT_TRUE(line);
  ASSERT_EQ(line->rfind("ANNOUNCEMENT_RECEIVED\t", 0), 0u);
  EXPECT_EQ(line->find('='), std::string::npos);
  auto back = read_announcement_line("lan-recv", *line);
  ASSERT_TRUE(back && *back);
  EXPECT_EQ(**back, *kept);
  auto from_recv = read_announcement_line("recv:18c-2a-1", *line);
  ASSERT_TRUE(from_recv && *from_recv);
}

TEST(AnnouncementLine, DesktopReaderRefusals) {
  auto encoded = [](const std::string& json_text) {
    return "ANNOUNCEMENT_RECEIVED\t" + util::base64url_encode(json_text);
  };
  std::string good = encoded(R"({"id":"a","title":"t","status":"active"})");
  // Lines that are not announcements of a receiving child are not looked at.
  EXPECT_FALSE(read_announcement_line("send:1-2-3", good));
  EXPECT_FALSE(read_announcement_line("host:1", good));
  EXPECT_FALSE(read_announcement_line("lan-recv", "ANNOUNCEMENT_RECEIVED " + good.substr(22)));
  EXPECT_FALSE(read_announcement_line("lan-recv", "saved item: x"));
  struct Case {
    const char* name;
    std::string line;
  };
  std::string padded =
      util::base64_encode(util::Bytes{'{', '"', 'i', 'd', '"', ':', '"', 'a', '"', '}'},
                          util::Base64Alphabet::UrlSafe, true);
  const Case refused[] = {
      {"padding", "ANNOUNCEMENT_RECEIVED\t" + padded},
      {"standard alphabet", "ANNOUNCEMENT_RECEIVED\t+/+/"},
      {"not JSON", encoded("nope")},
      {"inactive", encoded(R"({"id":"a","title":"t","status":"paused"})")},
      {"blank title", encoded(R"({"id":"a","title":" ","status":"active"})")},
      {"blank id", encoded(R"({"id":"","title":"t","status":"active"})")},
  };
  for (const auto& c : refused) {
    auto r = read_announcement_line("lan-recv", c.line);
    ASSERT_TRUE(r) << c.name;
    EXPECT_FALSE(*r) << c.name;
  }
}

}  // namespace
