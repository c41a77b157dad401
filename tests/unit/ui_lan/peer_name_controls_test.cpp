// An announced name and model are the peer's own choice: direction controls in them show as
// escapes, as they do in file names, so a card's and a sentence's order stay as written.
#include <gtest/gtest.h>

#include <string>

#include "ui/discovery/discovery_datagrams.h"
#include "util/encoding.h"

namespace {

TEST(PeerNameControls, AnnouncedNamesAndModelsShowDirectionControlsAsEscapes) {
  struct Case {
    std::string name, model, shown_name, shown_model;
  } cases[] = {
      {"Bob\u202Egpj.exe", "Board", "Bob\\u{202E}gpj.exe", "Board"},
      {"\u2066Desk\u2069", "Pi\u200F 5", "\\u{2066}Desk\\u{2069}", "Pi\\u{200F} 5"},
      {"Plain", "\u061CModel", "Plain", "\\u{061C}Model"},
      {"Zero\u200Bwidth", "X", "Zero\u200Bwidth", "X"},
  };
  for (const auto& c : cases) {
    const std::string packet = "RARORUVUD2\tpeer\t" + util::base64url_encode(c.name) + "\t" +
                               util::base64url_encode("kn1.abc") + "\tlinux\t" +
                               util::base64url_encode(c.model);
    auto peer = ui::decode_discovery_peer(packet, "me");
    ASSERT_TRUE(peer) << c.shown_name;
    EXPECT_EQ(peer->name, c.shown_name);
    EXPECT_EQ(peer->model, c.shown_model);
  }
}

}  // namespace
