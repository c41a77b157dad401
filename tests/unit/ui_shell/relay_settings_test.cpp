/*
 * Checks how relay addresses are cleaned, stored and edited. Text with one address per line is
 * merged into a list of distinct normalised URLs, and that list is stored as newline-joined text
 * under three settings keys. Adding and removing work from the "customRelays" text and hand back
 * an outcome together with the new list. Storing that list is a separate step.
 */
#include "ui/settings/relay_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Relays = std::vector<std::string>;

TEST(MergeRelaySettings, KeepsDistinctNormalisedParsableLinesInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    Relays expected;
  };
  const Case cases[] = {
      {"empty", {""}, {}},
      {"one", {"https://relay.example.org"}, {"https://relay.example.org/"}},
      {"blank, unparsable and repeated lines",
       {"\n  https://a.example/ \r\nnot a url\n\nhttps://a.example\nhttps://b.example/x"},
       {"https://a.example/", "https://b.example/x"}},
      {"default port and host case",
       {"HTTPS://Relay.Example.ORG:443/"},
       {"https://relay.example.org/"}},
      {"other port kept", {"https://relay.example.org:8443"}, {"https://relay.example.org:8443/"}},
      {"two texts, repeats across them",
       {"https://a.example\nhttps://b.example", "https://b.example/\nhttps://c.example"},
       {"https://a.example/", "https://b.example/", "https://c.example/"}},
      {"no scheme", {"relay.example.org"}, {}},
  };
  for (const auto& c : cases) {
    // An initialiser list has a length fixed in the source, so the one-text and two-text calls are
    // written out separately. Every row must hold one or two texts.
    Relays merged = c.texts.size() == 1 ? ui::merge_relay_settings({c.texts[0]})
                                        : ui::merge_relay_settings({c.texts[0], c.texts[1]});
    EXPECT_EQ(merged, c.expected) << c.name;
  }
}

TEST(RelayRows, OneRowPerNonBlankTrimmedLine) {
  // Four lines go in; the empty one and the one made of a space and a tab give no row.
  auto rows = ui::relay_rows("  https://a.example/ \n\n \t\nhttps://b.example/");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].url, QString("https://a.example/"));
  EXPECT_EQ(rows[1].url, QString("https://b.example/"));
  EXPECT_TRUE(ui::relay_rows("").empty());
}

TEST(RelayList, StoredTheSameUnderAllThreeKeys) {
  ui::SettingsMap settings;
  ui::store_relay_list(settings, {"https://a.example/", "https://b.example/"});
  for (const char* key : {"customRelays", "sendRelay", "recvRelay"}) {
    EXPECT_EQ(settings.at(key), "https://a.example/\nhttps://b.example/") << key;
  }
  // An empty list stores an empty text and does not remove the key, which at() would report by
  // throwing.
  ui::store_relay_list(settings, {});
  EXPECT_EQ(settings.at("customRelays"), "");
}

TEST(RelayList, RepairedAtStartUp) {
  struct Case {
    const char* name;
    ui::SettingsMap settings;
    std::string expected;
  };
  // An existing "customRelays" wins and "sendRelay" is then ignored. Without it the list is built
  // from "sendRelay" followed by "recvRelay", with repeats dropped. The key exists afterwards even
  // if nothing was stored.
  const Case cases[] = {
      {"stored list cleaned",
       {{"customRelays", "https://a.example\nbad url\n\nhttps://a.example/\n"},
        {"sendRelay", "https://ignored.example"}},
       "https://a.example/"},
      {"built from the older keys",
       {{"sendRelay", "https://s.example"}, {"recvRelay", "https://r.example\nhttps://s.example"}},
       "https://s.example/\nhttps://r.example/"},
      {"nothing stored", {}, ""},
  };
  // Each case is taken by value because the repair changes the settings and the table is const.
  for (auto c : cases) {
    ui::repair_custom_relays(c.settings);
    EXPECT_EQ(c.settings.at("customRelays"), c.expected) << c.name;
  }
}

TEST(AddRelay, Outcomes) {
  ui::SettingsMap settings{{"customRelays", "https://a.example/"}};
  struct Case {
    const char* typed;
    ui::RelayEditResult result;
    std::string trimmed;
    Relays relays;
  };
  const Case cases[] = {
      {"   ", ui::RelayEditResult::EmptyInput, "", {}},
      {"  not a url ", ui::RelayEditResult::InvalidUrl, "not a url", {}},
      {"https://a.example",
       ui::RelayEditResult::AlreadyListed,
       "https://a.example",
       {"https://a.example/"}},
      {" https://b.example:443/ ",
       ui::RelayEditResult::Added,
       "https://b.example:443/",
       {"https://a.example/", "https://b.example/"}},
  };
  for (const auto& c : cases) {
    auto edit = ui::add_relay(settings, c.typed);
    EXPECT_EQ(edit.result, c.result) << c.typed;
    EXPECT_EQ(edit.typed, c.trimmed) << c.typed;
    // The empty lists in the first two rows are fillers: for rejected input the test makes no
    // claim about the list returned.
    if (c.result != ui::RelayEditResult::EmptyInput &&
        c.result != ui::RelayEditResult::InvalidUrl) {
      EXPECT_EQ(edit.relays, c.relays) << c.typed;
    }
  }
  // With no "customRelays" key at all, adding starts from an empty list.
  EXPECT_EQ(ui::add_relay({}, "https://first.example").relays, Relays{"https://first.example/"});
}

TEST(RemoveRelay, OnlyIndexesInsideTheList) {
  ui::SettingsMap settings{{"customRelays", "https://a.example/\nhttps://b.example/"}};
  struct Case {
    int32_t index;
    ui::RelayEditResult result;
    Relays relays;
  };
  // For two relays the valid indexes are 0 and 1, so -1 and 2 test both edges.
  const Case cases[] = {
      {-1, ui::RelayEditResult::Unchanged, {}},
      {2, ui::RelayEditResult::Unchanged, {}},
      {0, ui::RelayEditResult::Removed, {"https://b.example/"}},
      {1, ui::RelayEditResult::Removed, {"https://a.example/"}},
  };
  // Every case starts from the same two relays, because removing returns a new list and leaves the
  // settings alone. That is why index 1 is still valid after index 0 was removed.
  for (const auto& c : cases) {
    auto edit = ui::remove_relay(settings, c.index);
    EXPECT_EQ(edit.result, c.result) << c.index;
    if (c.result == ui::RelayEditResult::Removed) {
      EXPECT_EQ(edit.relays, c.relays) << c.index;
    }
  }
}

}  // namespace
