// The engine children's command lines as the desktop builds them from its settings.
#include <gtest/gtest.h>

#include "ui/transfers/command_lines.h"

namespace {

using ui::Arguments;

// The running children are entries without a real process, which is enough because the port choice
// looks at the keys alone.
ui::AppState with_settings(ui::SettingsMap settings, std::vector<std::string> running = {}) {
  ui::AppState state;
  state.settings = std::move(settings);
  for (auto& key : running) state.processes[key] = ui::ManagedProcess{};
  return state;
}

// The send and receive values differ throughout, so a command line that took the other direction's
// setting would fail. The spaces around sendRendezvous must be trimmed, and the "0" of observeSecs
// must be passed on, not treated as missing.
const ui::SettingsMap kEngineSettings = {
    {"tries", "4"},
    {"probeSecs", "8"},
    {"observeSecs", "0"},
    {"sendBindPort", "41000"},
    {"recvBindPort", "42000"},
    {"connectionMode", "auto"},
    {"sendRelay", "https://relay.example/"},
    {"recvRelay", "https://relay-r.example/"},
    {"sendRendezvous", "  https://meet.example/  "},
    {"recvRendezvous", "https://meet-r.example/"},
    {"recvOut", "/home/u/Downloads/RarorUvud"},
    {"remoteReceiveCode", "ABCDE12345"},
};

TEST(CommandLines, EachKindOfChildInItsOrder) {
  auto state = with_settings(kEngineSettings);
  // Whole lists are compared, so the order counts too. The rendezvous address goes to the host and
  // to both receiving kinds but to neither send, and only the receive service carries the identity
  // code.
  const std::vector<std::pair<Arguments, Arguments>> cases = {
      {ui::send_to_ticket_args(state, "kn1.ticket"),
       {"send", "kn1.ticket", "--cancel-stdin", "--tries", "4", "--probe-secs", "8",
        "--observe-secs", "0", "--bind-port", "41000", "--relay-url", "https://relay.example/",
        "--plan-stdin"}},
      {ui::send_to_paired_args(state, "ZZZZZ99999", "peer-id"),
       {"send", "--room", "ZZZZZ99999", "--expected-peer-id", "peer-id", "--cancel-stdin",
        "--tries", "4", "--probe-secs", "8", "--observe-secs", "0", "--bind-port", "41000",
        "--relay-url", "https://relay.example/", "--plan-stdin"}},
      {ui::host_args(state, "K7Q2"),
       {"host", "--room-code", "K7Q2", "--tries", "4", "--probe-secs", "8", "--observe-secs", "0",
        "--bind-port", "41000", "--rendezvous-url", "https://meet.example/", "--relay-url",
        "https://relay.example/"}},
      {ui::claim_receive_args(state, "K7Q2"),
       {"recv", "--claim", "K7Q2", "--out", "/home/u/Downloads/RarorUvud", "--manual-accept",
        "--bind-port", "42000", "--rendezvous-url", "https://meet-r.example/", "--relay-url",
        "https://relay-r.example/"}},
      {ui::receive_service_args(state),
       {"recv", "--out", "/home/u/Downloads/RarorUvud", "--loop", "--manual-accept", "--bind-port",
        "42000", "--identity-code", "ABCDE12345", "--rendezvous-url", "https://meet-r.example/",
        "--relay-url", "https://relay-r.example/"}},
  };
  for (const auto& [built, expected] : cases) EXPECT_EQ(built, expected) << expected[0];
}

TEST(CommandLines, MissingSettingsAreEmptyArgumentsAndBlankOnesAreLeftOut) {
  auto state = with_settings({{"sendRendezvous", "   "}});
  // A missing value still fills its place as an empty argument, since without it the flag would
  // take the next flag as its value. The port falls back to 0, and the rendezvous flag goes
  // entirely because its setting is blank once trimmed.
  EXPECT_EQ(ui::host_args(state, "K7Q2"),
            (Arguments{"host", "--room-code", "K7Q2", "--tries", "", "--probe-secs", "",
                       "--observe-secs", "", "--bind-port", "0"}));
  EXPECT_EQ(ui::receive_service_args(state),
            (Arguments{"recv", "--out", "", "--loop", "--manual-accept", "--bind-port", "0"}))
      << "no identity code without a valid one";
}

// In LAN mode --lan-only replaces the identity code, the rendezvous address and the relays,
// although all of them are still set.
TEST(CommandLines, TheReceiveServiceOnTheLanOnly) {
  auto settings = kEngineSettings;
  settings["connectionMode"] = "lan";
  auto state = with_settings(settings);
  EXPECT_EQ(ui::receive_service_args(state),
            (Arguments{"recv", "--out", "/home/u/Downloads/RarorUvud", "--loop", "--manual-accept",
                       "--bind-port", "42000", "--lan-only"}));
}

TEST(CommandLines, ConnectionModeArguments) {
  // Relays are listed one per line. Spaces, tabs and carriage returns around each are trimmed and
  // blank lines skipped, so this text gives exactly two addresses, each with its own flag.
  const std::string relays = "  https://a.example/ \r\n\n\thttps://b.example/\r";
  // The mode must match exactly: "Auto" adds nothing, just like an empty mode.
  const std::vector<std::pair<std::string, Arguments>> cases = {
      {"auto", {"--relay-url", "https://a.example/", "--relay-url", "https://b.example/"}},
      {"direct", {"--no-relay"}},
      {"lan", {"--lan-only"}},
      {"", {}},
      {"Auto", {}},
  };
  for (const auto& [mode, expected] : cases) {
    Arguments args;
    ui::append_network_args(args, mode, relays);
    EXPECT_EQ(args, expected) << mode;
  }
  Arguments none;
  // Only blank lines remain here, so no relay flag may appear, not even one with an empty value.
  ui::append_network_args(none, "auto", "\n \r\n");
  EXPECT_TRUE(none.empty());
}

// Two children cannot share a fixed port, so a second one in the same direction gets 0, which lets
// the system choose. A send or a host takes the sending port; a recv or the receive service takes
// the receiving one.
TEST(CommandLines, BindPortsGiveWayToASecondChildOfTheSameDirection) {
  struct Case {
    std::string setting;
    std::vector<std::string> running;
    uint16_t send, receive;
  };
  // A leading plus sign is accepted, but a leading space, a minus sign or an empty text is not.
  // 70000 does not fit into 16 bits and must give 0 instead of wrapping around to 4464.
  const std::vector<Case> cases = {
      {"40000", {}, 40000, 40000},
      {"+40000", {}, 40000, 40000},
      {"40000", {"send:1"}, 0, 40000},
      {"40000", {"host:7"}, 0, 40000},
      {"40000", {"lan-recv"}, 40000, 0},
      {"40000", {"recv:3"}, 40000, 0},
      {" 40000", {}, 0, 0},
      {"70000", {}, 0, 0},
      {"", {}, 0, 0},
      {"-1", {}, 0, 0},
  };
  for (const auto& c : cases) {
    auto state =
        with_settings({{"sendBindPort", c.setting}, {"recvBindPort", c.setting}}, c.running);
    EXPECT_EQ(ui::outbound_port(state), c.send) << "'" << c.setting << "'";
    EXPECT_EQ(ui::receive_port(state), c.receive) << "'" << c.setting << "'";
  }
}

}  // namespace
