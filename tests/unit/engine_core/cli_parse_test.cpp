/*
 * Checks how command-line words become the options of the send, host and recv commands, and how
 * room codes and edit tokens are accepted. The relay words are tested first on their own, because
 * their parser also reports which words it used up; the command tests then look at the finished
 * options, where a used word must not turn up again as a source. Outcomes come in three forms:
 * options, a request to show usage, or an error.
 */
#include "engine/cli.h"

#include <gtest/gtest.h>

#include "service/room_code.h"

namespace {

using engine::RelayChoice;

TEST(ParseRelay, Table) {
  using K = RelayChoice::Kind;
  // `consumed` has one flag for each word, including the command word before the start index,
  // which stays false.
  struct Case {
    std::vector<std::string> args;
    K kind;
    std::vector<std::string> urls;
    std::vector<bool> consumed;
  };
  // The relay option given last decides, so `--no-relay` after a URL also drops the URL. Repeated
  // `--relay-url` words add up instead, in their order. In the last row the option has no value
  // after it: it is left unconsumed and the default stays.
  const std::vector<Case> cases = {
      {{"recv"}, K::Default, {}, {false}},
      {{"recv", "--no-relay", "--lan-only"}, K::LanOnly, {}, {false, true, true}},
      {{"recv", "--lan-only", "--no-relay"}, K::NoRelay, {}, {false, true, true}},
      {{"recv", "--relay-url", "https://r.example/", "--no-relay"},
       K::NoRelay,
       {},
       {false, true, true, true}},
      {{"recv", "--no-relay", "--relay-url", "https://r1.example"},
       K::Custom,
       {"https://r1.example/"},
       {false, true, true, true}},
      {{"recv", "--relay-url", "https://a.example", "--relay-url", "https://b.example"},
       K::Custom,
       {"https://a.example/", "https://b.example/"},
       {false, true, true, true, true}},
      {{"recv", "--out", "d", "--relay-url"}, K::Default, {}, {false, false, false, false}},
  };
  for (const auto& c : cases) {
    auto r = engine::parse_relay(c.args, 1);
    ASSERT_TRUE(r) << r.error().chain();
    EXPECT_EQ(r->choice.kind, c.kind);
    std::vector<std::string> urls;
    for (const auto& u : r->choice.urls) urls.push_back(u.str());
    // URLs are compared in their parsed form, which ends the bare host with a slash.
    EXPECT_EQ(urls, c.urls);
    EXPECT_EQ(r->consumed, c.consumed);
  }
  // Unlike a missing value, a value that is no URL is an error.
  auto bad = engine::parse_relay({"recv", "--relay-url", "::nope"}, 1);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "bad --relay-url");
}

TEST(ParseCommand, SendCollectsSourcesAndOptions) {
  // Sources of different kinds keep their command-line order, and an empty word still counts as a
  // source. The number with a plus sign reads as 7.
  auto r = engine::parse_command({"send", "kn1.TICKET", "a", "", "--text-file", "t.txt", "--image",
                                  "i.png", "--tries", "+7", "--probe-secs", "3", "--bind-port",
                                  "4000", "--no-relay", "--plan-stdin", "--cancel-stdin"});
  ASSERT_TRUE(r);
  auto& o = std::get<engine::SendCommandOptions>(*r);
  using S = engine::CliSource;
  std::vector<S> expected = {{S::Kind::FileOrFolder, "a"},
                             {S::Kind::FileOrFolder, ""},
                             {S::Kind::TextFile, "t.txt"},
                             {S::Kind::Image, "i.png"}};
  EXPECT_EQ(o.sources, expected);
  EXPECT_EQ(o.tries, 7u);
  EXPECT_EQ(o.probe_secs, 3u);
  EXPECT_EQ(o.bind_port, 4000);
  EXPECT_EQ(o.relay.kind, RelayChoice::Kind::NoRelay);
  EXPECT_TRUE(o.plan_stdin && o.cancel_stdin);
  // The full word list is kept, with the ticket right after the command.
  EXPECT_EQ(o.args[1], "kn1.TICKET");
}

TEST(ParseCommand, SendRoomWordsAreConsumed) {
  // The second `--room` replaces the first. Option names and their values must not be taken for
  // paths, which leaves `f` as the only source.
  auto r = engine::parse_command(
      {"send", "--room", "abc123", "f", "--expected-peer-id", "ID", "--room", "ZZZ999"});
  ASSERT_TRUE(r);
  auto& o = std::get<engine::SendCommandOptions>(*r);
  EXPECT_EQ(o.room_code, "ZZZ999");
  EXPECT_EQ(o.expected_peer_id, "ID");
  ASSERT_EQ(o.sources.size(), 1u);
  EXPECT_EQ(o.sources[0].path, "f");
  // A plan from standard input needs no path on the command line.
  EXPECT_TRUE(std::holds_alternative<engine::SendCommandOptions>(
      *engine::parse_command({"send", "--room", "X", "--plan-stdin"})));
  // With neither a path nor a plan there is nothing to send, and that leads to the usage text, not
  // to an error.
  EXPECT_TRUE(
      std::holds_alternative<engine::ShowUsage>(*engine::parse_command({"send", "--room", "X"})));
}

TEST(ParseCommand, ObserveLimitDiffersBetweenSendAndHost) {
  // For send the limit is inclusive: 540 passes and 541 is refused. Host takes 541, and its room
  // code is normalised on the way, from `ab c-123` to `ABC123`.
  EXPECT_TRUE(engine::parse_command({"send", "T", "f", "--observe-secs", "540"}));
  EXPECT_FALSE(engine::parse_command({"send", "T", "f", "--observe-secs", "541"}));
  auto host = engine::parse_command({"host", "--room-code", "ab c-123", "--observe-secs", "541"});
  ASSERT_TRUE(host);
  EXPECT_EQ(std::get<engine::HostOptions>(*host).room_code, "ABC123");
  EXPECT_EQ(std::get<engine::HostOptions>(*host).observe_secs, 541u);
}

TEST(ParseCommand, RecvOptions) {
  // A bind port of 0 is accepted here.
  auto r = engine::parse_command({"recv", "--out", "d", "--loop", "--manual-accept",
                                  "--identity-code", "ABCDE12345", "--identity-token", "tok",
                                  "--bind-port", "0", "--lan-only"});
  ASSERT_TRUE(r);
  auto& o = std::get<engine::RecvOptions>(*r);
  EXPECT_EQ(o.out_dir, "d");
  EXPECT_TRUE(o.loop && o.manual_accept);
  EXPECT_EQ(o.identity_code, "ABCDE12345");
  EXPECT_EQ(o.relay.kind, RelayChoice::Kind::LanOnly);
}

TEST(RoomCodes, NormaliseAndTokens) {
  // Blanks, hyphens and the non-ASCII letter are dropped, and the remaining letters are put in
  // capitals.
  EXPECT_EQ(room::normalize_code(" ab-c12 é9"), "ABC129");
  EXPECT_TRUE(room::valid_edit_token(std::string(48, 'a')));
  EXPECT_TRUE(room::valid_edit_token(std::string(24, 'F') + std::string(24, '0')));
  EXPECT_FALSE(room::valid_edit_token(std::string(47, 'a')));
  // This token has the full 48 characters, so it is refused for the `g` alone, which is no hex
  // digit; the one before it fails on length.
  EXPECT_FALSE(room::valid_edit_token(std::string(47, 'a') + "g"));
}

}  // namespace
