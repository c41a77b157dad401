// What LAN discovery puts on the wire and what it accepts from it: announcements, goodbyes and
// probes byte for byte, and the rules that turn announced names, types and models into cards.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/discovery/discovery_datagrams.h"
#include "util/encoding.h"

namespace {

// The encoding carries no padding: "Desk" becomes RGVzaw, and the same name written RGVzaw== is
// refused below.
std::string b64(std::string_view text) {
  return util::base64url_encode(text);
}

// Builds the six tab-separated fields of an announcement. The id and the type go in raw, which
// lets a case put a tab or a broken byte straight on the wire. Name, ticket and model are encoded
// first.
std::string announcement(std::string_view id, std::string_view name, std::string_view ticket,
                         std::string_view type, std::string_view model) {
  return "RARORUVUD2\t" + std::string(id) + "\t" + b64(name) + "\t" + b64(ticket) + "\t" +
         std::string(type) + "\t" + b64(model);
}

// The packet function takes name, ticket and model already encoded and copies them in unchanged.
// The two packets differ in the type word alone.
TEST(DiscoveryDatagrams, AnnouncementsGoOutAsMacThenMacos) {
  auto packets = ui::discovery_announcement_packets("id-1", "TmFtZQ", "a24xLng", "TQ");
  EXPECT_EQ(packets[0], "RARORUVUD2\tid-1\tTmFtZQ\ta24xLng\tmac\tTQ");
  EXPECT_EQ(packets[1], "RARORUVUD2\tid-1\tTmFtZQ\ta24xLng\tmacos\tTQ");
  EXPECT_EQ(ui::discovery_goodbye("id-1"), "RARORUVUD_BYE2\tid-1");

  // Both words of one cycle arrive as the same card.
  for (const auto& packet : ui::discovery_announcements("id-1", "Büro", "kn1.xyz")) {
    // These announcements start from plain text, so this is a round trip through encoding and
    // decoding. The datagram carries no address, which is why the decoded one is empty.
    auto peer = ui::decode_discovery_peer(packet, "other");
    ASSERT_TRUE(peer) << packet;
    EXPECT_EQ(peer->device_id, "id-1");
    EXPECT_EQ(peer->name, "Büro");
    EXPECT_EQ(peer->ticket, "kn1.xyz");
    EXPECT_EQ(peer->device_type, "macos");
    EXPECT_EQ(peer->model, ui::local_device_model());
    EXPECT_EQ(peer->address, "");
  }
}

// Each refused case breaks one rule of an otherwise acceptable datagram. The own-id filter is a
// plain comparison, so an empty id is refused only when the own id is empty too.
TEST(DiscoveryDatagrams, AnnouncementAcceptance) {
  const std::string good = announcement("peer", "Desk", "kn1.abc", "linux", "Board 3");
  struct Case {
    std::string what;
    std::string datagram;
    std::string own_id;
    bool accepted;
  };
  // A trailing tab adds an empty seventh field, and cutting at the last tab leaves five.
  // substr(10) drops the ten characters of the tag, so only its digit differs. A tab inside the
  // type word also makes seven fields. "kn1." passes with nothing after it, while "kn1" is too
  // short.
  const std::vector<Case> cases = {
      {"valid", good, "me", true},
      {"own announcement", good, "peer", false},
      {"empty id while the own id is set", announcement("", "D", "kn1.a", "mac", ""), "me", true},
      {"empty id while the own id is empty", announcement("", "D", "kn1.a", "mac", ""), "", false},
      {"seventh field", good + "\t", "me", false},
      {"five fields", good.substr(0, good.rfind('\t')), "me", false},
      {"other tag", "RARORUVUD3" + good.substr(10), "me", false},
      {"padded name", "RARORUVUD2\tpeer\tRGVzaw==\t" + b64("kn1.abc") + "\tlinux\t", "me", false},
      {"non-alphabet name", "RARORUVUD2\tpeer\tRGV+aw\t" + b64("kn1.abc") + "\tlinux\t", "me",
       false},
      {"name not UTF-8", announcement("peer", "\xff\xfe", "kn1.a", "mac", ""), "me", false},
      {"model not UTF-8", announcement("peer", "D", "kn1.a", "mac", "\xc3"), "me", false},
      {"ticket without prefix", announcement("peer", "D", "kn2.abc", "mac", ""), "me", false},
      {"ticket shorter than prefix", announcement("peer", "D", "kn1", "mac", ""), "me", false},
      {"ticket of only the prefix", announcement("peer", "D", "kn1.", "mac", ""), "me", true},
      {"datagram not UTF-8", announcement("pe\xff", "D", "kn1.a", "mac", ""), "me", false},
      {"tab in the type word", announcement("peer", "D", "kn1.a", "\tx", ""), "me", false},
      {"unknown type word", announcement("peer", "D", "kn1.a", "toaster", ""), "me", true},
      {"probe", "RARORUVUD_DISCOVER2", "me", false},
      {"goodbye", "RARORUVUD_BYE2\tpeer", "me", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui::decode_discovery_peer(c.datagram, c.own_id).has_value(), c.accepted) << c.what;
}

// A goodbye is exactly a tag and a non-empty id: a trailing tab, another tag number or a byte that
// is not UTF-8 makes it void. The device's own goodbye gives nothing either.
TEST(DiscoveryDatagrams, GoodbyesAndProbes) {
  struct Case {
    std::string datagram;
    std::string own_id;
    std::optional<std::string> gone;
  };
  const std::vector<Case> cases = {
      {"RARORUVUD_BYE2\tpeer", "me", "peer"},        {"RARORUVUD_BYE2\tpeer", "peer", std::nullopt},
      {"RARORUVUD_BYE2\t", "me", std::nullopt},      {"RARORUVUD_BYE2\tpeer\t", "me", std::nullopt},
      {"RARORUVUD_BYE2", "me", std::nullopt},        {"RARORUVUD_BYE1\tpeer", "me", std::nullopt},
      {"RARORUVUD_BYE2\tp\xff", "me", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui::decode_discovery_bye(c.datagram, c.own_id), c.gone) << c.datagram;

  // A probe is compared as a whole, so a line end, a leading space, a missing digit or a change of
  // case rules it out.
  EXPECT_TRUE(ui::is_discovery_probe("RARORUVUD_DISCOVER2"));
  for (std::string other : {"RARORUVUD_DISCOVER2\n", "RARORUVUD_DISCOVER", " RARORUVUD_DISCOVER2",
                            "rarORUVUD_DISCOVER2", ""})
    EXPECT_FALSE(ui::is_discovery_probe(other)) << other;
}

// The words match exactly, with case and spaces counting, and whatever is not in the table becomes
// "other" instead of being refused. That is why an announcement with an unknown type is still
// accepted.
TEST(DiscoveryDatagrams, TypeWords) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"mac", "macos"},          {"macos", "macos"},
      {"windows", "windows_pc"}, {"windows_pc", "windows_pc"},
      {"android", "android"},    {"phone", "android"},
      {"iphone", "iphone"},      {"ipad", "ipad"},
      {"linux", "linux"},        {"Linux", "other"},
      {"MAC", "other"},          {"", "other"},
      {"macos ", "other"},
  };
  for (const auto& [word, normalised] : cases)
    EXPECT_EQ(ui::normalize_discovery_device_type(word), normalised) << word;
}

TEST(DiscoveryDatagrams, Models) {
  // Control characters are dropped, not replaced, so the tab leaves ThinkPadX1. They go before the
  // cut: two of them and 80 y still give 80 y. The spaces at the ends go after it too: 79 m and
  // two spaces are cut to 80 characters, and the last one, a space, is trimmed to leave 79.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Raspberry Pi 4 Model B Rev 1.4", "Raspberry Pi 4 Model B Rev 1.4"},
      {"  ThinkPad\tX1\n ", "ThinkPadX1"},
      {" \u00a0 ", ""},
      {std::string(79, 'm') + "  tail", std::string(79, 'm')},
      {std::string(85, 'x'), std::string(80, 'x')},
      {"\x01\x02" + std::string(80, 'y') + "z", std::string(80, 'y')},
      {"型号\u0085一", "型号一"},
  };
  for (const auto& [raw, model] : cases) EXPECT_EQ(ui::sanitize_device_model(raw), model) << raw;
}

TEST(DiscoveryDatagrams, DisplayNames) {
  struct Case {
    std::string announced;
    std::string id;
    std::string shown;
  };
  // A blank name or a default one in any case is replaced by 设备 and the first six characters of
  // the id, characters and not bytes, or the whole id if shorter. Other names are cut at 64 after
  // the control characters are gone. The literals are split because a hex escape would swallow
  // following letters such as f or c.
  const std::vector<Case> cases = {
      {"  Anna's Mac ", "abcdef123", "Anna's Mac"},
      {"", "abcdef123", "设备 abcdef"},
      {" \t ", "abcdef123", "设备 abcdef"},
      {"KAVRI device", "abcdef123", "设备 abcdef"},
      {"kavri 设备", "xyz", "设备 xyz"},
      {"Kavri Devices", "abcdef123", "Kavri Devices"},
      {"   ", "设备编号一二三四", "设备 设备编号一二"},
      {std::string(100, 'n'), "id", std::string(64, 'n')},
      {"Of\x01"
       "fi\x7f"
       "ce",
       "id", "Office"},
      {"\x01" + std::string(64, 'k') +
           "\x02"
           "tail",
       "id", std::string(64, 'k')},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui::display_peer_name(c.announced, c.id), c.shown) << c.announced;

  // A name that comes in as the default shows in the UI language; any other stays as it is.
  EXPECT_EQ(ui::localized_peer_name("zh-CN", "abcdef123", "设备 abcdef"), "设备 abcdef");
  // abcdeX is not the start of this id, which is abcdef, so the text counts as a name somebody
  // chose.
  EXPECT_EQ(ui::localized_peer_name("zh-CN", "abcdef123", "设备 abcdeX"), "设备 abcdeX");
  EXPECT_EQ(ui::localized_peer_name("en", "abcdef123", "Office"), "Office");
}

}  // namespace
