// The setting "favoriteDevices": what loads, what is written, and the file it is saved into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files_and_tickets.h"
#include "support/process.h"
#include "ui/devices/favorites.h"
#include "ui/settings/settings_file.h"
#include "ui/state/app_state.h"
#include "ui/transfers/rooms.h"

namespace {

// The values of a favourite that come from the text. The defaulted comparison lets one EXPECT_EQ
// check a whole vector, order included.
struct Loaded {
  std::string endpoint, code, alias;
  bool operator==(const Loaded&) const = default;
};

// Parses the text and flattens the map for comparison. The checks inside the loop hold for each
// loaded entry, so the case table need not repeat them: the map key is the endpoint id, and ticket
// and repair flag start unset because they are not part of the stored text.
std::vector<Loaded> loaded(const std::string& text) {
  std::vector<Loaded> out;
  for (const auto& [key, favorite] : ui::parse_favorite_devices(text)) {
    EXPECT_EQ(key, favorite.endpoint_id);
    EXPECT_FALSE(favorite.ticket);
    EXPECT_FALSE(favorite.needs_repair);
    out.push_back({key, favorite.code, favorite.alias});
  }
  return out;
}

TEST(FavoriteDevices, LoadsOnlyTheValidElements) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Loaded> favorites;
  };
  // Expected favourites stand in map order, not text order: the two endpoints sharing a code are
  // written e2, e1 and expected as e1, e2. Codes are normalised before their length counts, so
  // "abcde-23456" has eleven characters typed but loads as the ten of "ABCDE23456", while nine or
  // eleven characters without a dash drop the element.
  const std::vector<Case> cases = {
      {"absent", "", {}},
      {"empty array", "[]", {}},
      {"not JSON", "[{\"code\":", {}},
      {"an object", R"({"code":"ABCDE23456","alias":"a","endpoint_id":"e"})", {}},
      {"numbers", "[1,2,3]", {}},
      {"members in any order",
       R"([{"endpoint_id":"e1","alias":"客厅","code":"ABCDE23456"}])",
       {{"e1", "ABCDE23456", "客厅"}}},
      {"code in lower case with dashes",
       R"([{"code":"abcde-23456","alias":"a","endpoint_id":"e1"}])",
       {{"e1", "ABCDE23456", "a"}}},
      {"alias trimmed",
       R"([{"code":"ABCDE23456","alias":"  Office Mac \t","endpoint_id":"e1"}])",
       {{"e1", "ABCDE23456", "Office Mac"}}},
      {"alias of blanks", R"([{"code":"ABCDE23456","alias":"   ","endpoint_id":"e1"}])", {}},
      {"nine characters", R"([{"code":"ABCDE2345","alias":"a","endpoint_id":"e1"}])", {}},
      {"eleven characters", R"([{"code":"ABCDE234567","alias":"a","endpoint_id":"e1"}])", {}},
      {"no endpoint id", R"([{"code":"ABCDE23456","alias":"a"}])", {}},
      {"endpoint id not a string", R"([{"code":"ABCDE23456","alias":"a","endpoint_id":7}])", {}},
      {"an alias longer than the dialog allows",
       R"([{"code":"ABCDE23456","alias":"abcdefghijklmnopqrstuvwxyz","endpoint_id":"e1"}])",
       {{"e1", "ABCDE23456", "abcdefghijklmnopqrstuvwxyz"}}},
      {"same endpoint id: the later wins",
       R"([{"code":"ABCDE23456","alias":"old","endpoint_id":"e1"},)"
       R"({"code":"FGHJK23456","alias":"new","endpoint_id":"e1"}])",
       {{"e1", "FGHJK23456", "new"}}},
      {"same code, two endpoints: both kept",
       R"([{"code":"ABCDE23456","alias":"b","endpoint_id":"e2"},)"
       R"({"code":"ABCDE23456","alias":"a","endpoint_id":"e1"}])",
       {{"e1", "ABCDE23456", "a"}, {"e2", "ABCDE23456", "b"}}},
      {"empty endpoint id kept",
       R"([{"code":"ABCDE23456","alias":"a","endpoint_id":""}])",
       {{"", "ABCDE23456", "a"}}},
      {"other elements skipped, valid ones kept",
       R"([null,"x",{"code":"ABCDE23456","alias":"a","endpoint_id":"e1"}])",
       {{"e1", "ABCDE23456", "a"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(loaded(c.text), c.favorites) << c.name;
}

// "zz" goes in first but is written second, since the order comes from the map key. Its ticket and
// repair flag are set on purpose: neither may show up in the text, and the read-back below finds
// them unset.
TEST(FavoriteDevices, WritesThreeMembersInFixedOrderByEndpoint) {
  ui::FavoriteMap favorites;
  favorites["zz"] = {"ABCDE23456", "书房", "zz", "kn1.ticket", true};
  favorites["aa"] = {"FGHJK23456", "Office \"Mac\"", "aa", std::nullopt, false};
  const std::string json = R"([{"alias":"Office \"Mac\"","code":"FGHJK23456","endpoint_id":"aa"},)"
                           R"({"alias":"书房","code":"ABCDE23456","endpoint_id":"zz"}])";
  EXPECT_EQ(ui::favorite_devices_json(favorites), json);
  // No favourites give an empty array, not an empty text; the loader reads both as no favourites.
  EXPECT_EQ(ui::favorite_devices_json({}), "[]");
  // Read back, the statuses are gone and everything else is the same.
  auto again = ui::parse_favorite_devices(json);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again["zz"], (ui::FavoriteDevice{"ABCDE23456", "书房", "zz", std::nullopt, false}));
}

// JSON text must be UTF-8, and the byte 0xff never occurs in UTF-8, so this alias cannot be
// serialised. The writer must then return "[]" instead of letting an error escape to its caller.
TEST(FavoriteDevices, TextsThatAreNoJsonAreWrittenAsTheEmptyList) {
  ui::FavoriteMap favorites;
  // The space after \xff matters: a hex escape takes as many hex digits as follow, so a "b"
  // directly behind it would become part of the number.
  favorites["e1"] = {"ABCDE23456", "bad \xff byte", "e1", std::nullopt, false};
  EXPECT_EQ(ui::favorite_devices_json(favorites), "[]");
}

// Goes through the disk: persist_favorites writes below data_dir, which therefore has to be set
// first, and load_settings reads the same folder again. Comparing the file instead of the state
// shows that the list really was saved.
TEST(FavoriteDevices, SavedIntoTheSettingsFile) {
  test_support::TempDir dir;
  ui::AppState state;
  state.data_dir = dir.path();
  state.favorites["e2"] = {"ABCDE23456", "客厅", "e2", "kn1.t", false};
  state.favorites["e1"] = {"FGHJK23456", "书房", "e1", std::nullopt, true};
  state.persist_favorites();
  const std::string json = R"([{"alias":"书房","code":"FGHJK23456","endpoint_id":"e1"},)"
                           R"({"alias":"客厅","code":"ABCDE23456","endpoint_id":"e2"}])";
  // The list is stored as one string value, so the settings hold JSON text inside a setting rather
  // than a nested array.
  EXPECT_EQ(ui::load_settings(ui::settings_file_path(dir.path())).settings["favoriteDevices"],
            json);
}

}  // namespace

namespace {

// A card is removed when its peer carries the given key as room_process_key, not merely because
// the map key matches. Of the three peers only "host:1" does, so that case leaves two and clears
// the selection, while "host:lan" matches by map key alone and stays.
TEST(PairingCards, OnlyTheHostChildsOwnCardLeaves) {
  struct Case {
    const char* name;
    std::string key;
    size_t left;
    std::string selected;
  };
  const std::vector<Case> cases = {
      {"the child's card", "host:1", 2, ""},
      {"a child without a card", "host:9", 3, "host:1"},
      {"a key that names a LAN device", "host:lan", 3, "host:1"},
  };
  for (const auto& c : cases) {
    // A new state for each case, so the counts start from three peers every time.
    ui::AppState state;
    state.lan_peers["host:1"].room_process_key = "host:1";
    state.lan_peers["host:lan"].name = "a LAN device whose id looks like a key";
    state.lan_peers["dev-1"].name = "LAN";
    state.selected_device = "host:1";
    ui::remove_host_pairing_card(state, c.key);
    EXPECT_EQ(state.lan_peers.size(), c.left) << c.name;
    EXPECT_EQ(state.selected_device, c.selected) << c.name;
  }
}

}  // namespace
