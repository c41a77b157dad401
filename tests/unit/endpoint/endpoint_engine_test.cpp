// Endpoint set-up checks, path descriptions and watcher lines, dial records, address checks and
// close-reason predicates.
#include <gtest/gtest.h>

#include "core/path_watch.h"
#include "engine/close_reasons.h"
#include "engine/diagnostics.h"
#include "engine/endpoint_setup.h"

namespace {

using namespace std::chrono_literals;

// A busy port has to be recognised both by its error code and by its wording, since the third to
// fifth rows carry text alone and one of those is in capitals. Context added on top, such as the
// socket being bound, must not hide the cause. A permission error from the same bind is told
// apart.
TEST(AddressInUse, RecognisesTheWaysABusyPortIsReported) {
  struct Case {
    util::Error error;
    bool busy;
  };
  const Case cases[] = {
      {util::Error::from_errno(EADDRINUSE).context("bind UDP socket 0.0.0.0:5000"), true},
      {util::Error::from_os(std::error_code(10048, std::system_category())), true},
      {util::Error("os error 10048").context("bind"), true},
      {util::Error("Only one usage of each socket address is normally permitted"), true},
      {util::Error("ADDRESS ALREADY IN USE").context("bind"), true},
      {util::Error::from_errno(EACCES).context("bind"), false},
      {util::Error("permission denied"), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(engine::is_address_in_use(c.error), c.busy) << c.error.chain();
}

// Port 0 leaves the builder without a bind address of its own. Any other port adds exactly one
// IPv4 wildcard address, marked as required.
TEST(BindPort, FixesOnlyTheIpv4SocketAndOnlyForANonZeroPort) {
  auto zero = engine::apply_bind_port(p2p::Endpoint::builder(), 0);
  ASSERT_TRUE(zero);
  EXPECT_TRUE(zero->bind_addrs().empty());
  auto fixed = engine::apply_bind_port(p2p::Endpoint::builder(), 5000);
  ASSERT_TRUE(fixed);
  ASSERT_EQ(fixed->bind_addrs().size(), 1u);
  EXPECT_EQ(p2p::to_string(fixed->bind_addrs()[0].addr), "0.0.0.0:5000");
  EXPECT_EQ(fixed->bind_addrs()[0].prefix_len, 0);
  EXPECT_TRUE(fixed->bind_addrs()[0].required);
}

TEST(RelayChoice, AppliesToTheBuilder) {
  auto url = *p2p::RelayUrl::parse("https://relay.example/");
  using K = engine::RelayChoice::Kind;
  struct Case {
    engine::RelayChoice choice;
    p2p::RelayMode::Kind mode;
    bool transports, lookup;
    size_t relays;
  };
  // The last row gives the same relay twice and expects a single addition, so duplicates collapse.
  // LanOnly differs from NoRelay only in also dropping the relay transports and the address
  // lookup; the mode is Disabled for both.
  const Case cases[] = {
      {{K::Default, {}}, p2p::RelayMode::Kind::Default, true, true, 0},
      {{K::NoRelay, {}}, p2p::RelayMode::Kind::Disabled, true, true, 0},
      {{K::LanOnly, {}}, p2p::RelayMode::Kind::Disabled, false, false, 0},
      {{K::Custom, {url, url}}, p2p::RelayMode::Kind::Custom, true, true, 1},
  };
  for (const auto& c : cases) {
    auto b = engine::apply_relay_choice(c.choice, p2p::Endpoint::builder());
    EXPECT_EQ(b.relay_mode().kind, c.mode);
    EXPECT_EQ(b.has_relay_transports(), c.transports);
    EXPECT_EQ(b.has_address_lookup(), c.lookup);
    // `relays` counts what comes on top of the default list. The default relays are expected to
    // stay in the mode even when its kind is Disabled, and a custom relay joins them instead of
    // replacing them.
    EXPECT_EQ(b.relay_mode().relays.size(), p2p::default_relay_urls().size() + c.relays);
  }
}

// The remote text is read as a relay URL for a relay path and as a socket address for any other
// kind. Both parse results are dereferenced unchecked, so callers must pass valid text. Counters
// and waits keep their defaults until a test sets them.
p2p::PathInfo path(uint64_t id, p2p::PathKind kind, const char* remote, int rtt_ms, bool selected) {
  p2p::PathInfo p;
  p.id = id;
  p.kind = kind;
  p.remote = kind == p2p::PathKind::Relay ? p2p::TransportAddr::relay(*p2p::RelayUrl::parse(remote))
                                          : p2p::TransportAddr::ip(*p2p::parse_socket_addr(remote));
  p.local = *p2p::parse_socket_addr("0.0.0.0:7000");
  p.rtt = std::chrono::milliseconds(rtt_ms);
  p.selected = selected;
  return p;
}

TEST(DescribePaths, DescribesAndUpdatesTheObservation) {
  engine::PathObs obs;
  EXPECT_EQ(engine::describe_paths({}, obs), "no paths yet");
  p2p::PathList list{path(1, p2p::PathKind::Relay, "https://relay.example/", 45, false),
                     path(2, p2p::PathKind::Direct, "192.168.1.5:4000", 3, true)};
  // The star marks the selected path, and the local address is written once at the end for both
  // paths.
  EXPECT_EQ(engine::describe_paths(list, obs),
            "RELAY https://relay.example/ rtt 45ms | DIRECT 192.168.1.5:4000 rtt 3ms * | "
            "local=0.0.0.0:7000");
  // The relay's round trip is kept although the direct path is the selected one.
  EXPECT_EQ(obs.relay_rtt_ms, 45u);
  EXPECT_TRUE(obs.direct_seen);
  EXPECT_TRUE(obs.current_direct);
  EXPECT_TRUE(obs.ever_direct);
  // Only the selection moves to the relay here. The same observation is passed again, so
  // `current_direct` must follow the change while `ever_direct` stays set.
  list[1].selected = false;
  list[0].selected = true;
  engine::describe_paths(list, obs);
  EXPECT_FALSE(obs.current_direct);
  EXPECT_TRUE(obs.ever_direct);
}

// The calls build on one another: each one is compared with what the log remembers from those
// before, so their order matters. The flag tells a regular tick from a path change between ticks,
// and the last argument is the elapsed time printed in front of path lines.
TEST(PathWatchLog, LogsChangesHeartbeatsRelayBytesAndHealthSamples) {
  auto obs = std::make_shared<engine::PathObs>();
  engine::PathWatchLog log(9, obs);
  auto first = log.observe({}, true, 3250ms);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], "[   3.25s] path: no paths yet");

  auto relay = path(1, p2p::PathKind::Relay, "https://relay.example/", 40, true);
  relay.stats.udp_tx_bytes = 5000;
  relay.stats.udp_rx_bytes = 3000;
  // With no packet sent there is nothing to divide by, and the loss must still read 0.0%.
  relay.stats.sent_packets = 0;
  auto lines = log.observe({relay}, true, 10s);
  ASSERT_EQ(lines.size(), 3u);
  // The relay line adds both directions: 5000 sent and 3000 received give 8000.
  EXPECT_EQ(lines[1], "RELAY_USAGE_BYTES\t8000");
  EXPECT_NE(lines[2].find("sample=baseline"), std::string::npos);
  EXPECT_NE(lines[2].find("loss_pct=0.0%"), std::string::npos);
  EXPECT_NE(lines[2].find("direct=false"), std::string::npos);

  // The path is the same as before, so a heartbeat takes the place of the path line, and the
  // sample is now the difference from the previous tick, which is 0 bytes each way.
  lines = log.observe({relay}, true, 20s);
  ASSERT_EQ(lines.size(), 2u) << "unchanged counters add no relay line";
  EXPECT_NE(lines[0].find("path heartbeat: conn=9 current_direct=false ever_direct=false"),
            std::string::npos);
  EXPECT_NE(lines[1].find("sample=delta"), std::string::npos);
  EXPECT_NE(lines[1].find("tx_udp_bytes=0 rx_udp_bytes=0"), std::string::npos);

  relay.stats.udp_tx_bytes = 100;  // a new path under the same key: counters went down
  lines = log.observe({relay}, true, 30s);
  // The total fell from 8000 to 3100, and a falling total must not be reported as usage.
  for (const auto& l : lines) EXPECT_EQ(l.find("RELAY_USAGE_BYTES"), std::string::npos);

  auto direct = path(2, p2p::PathKind::Direct, "192.168.1.5:4000", 2, true);
  direct.stats.sent_packets = 200;
  direct.stats.lost_packets = 3;
  lines = log.observe({direct}, false, 31500ms);
  ASSERT_EQ(lines.size(), 1u) << "path changes between ticks log only the path";
  EXPECT_EQ(lines[0], "[  31.50s] path: DIRECT 192.168.1.5:4000 rtt 2ms * | local=0.0.0.0:7000");
  // The shared observation takes the elapsed time at which a direct path was first selected, here
  // 31.5 s.
  EXPECT_EQ(obs->direct_after_ms, 31500u);
  // The call between ticks took no health sample, so the first tick on this path still reports a
  // baseline. Its loss is 3 of 200 packets, or 1.5%.
  lines = log.observe({direct}, true, 40s);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("path_id=PathId(2) remote=192.168.1.5:4000 direct=true rtt_ms=2 "
                          "sample=baseline sent_packets=200 lost_packets=3 loss_pct=1.5%"),
            std::string::npos)
      << lines[1];
}

TEST(PathWatchLog, SaysOnceWhenDataStopsAndWhenItMovesAgain) {
  auto obs = std::make_shared<engine::PathObs>();
  engine::PathWatchLog log(4, obs);
  auto direct = path(1, p2p::PathKind::Direct, "192.168.1.5:4000", 2, true);
  log.observe({direct}, true, 1s);
  // A wait of 5200 ms is told in whole seconds, as 5 s, and also between ticks.
  direct.stats.waiting = 5200ms;
  auto lines = log.observe({direct}, false, 7s);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "no data acknowledged for 5 s; waiting for the path");
  direct.stats.waiting = 9s;
  // The wait has grown to 9 s but was already told, so not even a regular tick repeats it.
  lines = log.observe({direct}, true, 10s);
  for (const auto& l : lines) EXPECT_EQ(l.find("waiting for the path"), std::string::npos) << l;
  direct.stats.waiting = 0ms;
  // Once `waiting` is back to zero, the length of the finished wait comes from `last_wait`: 21300
  // ms is told as 21 s.
  direct.stats.last_wait = 21300ms;
  lines = log.observe({direct}, false, 23s);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "[  23.00s] the path is back: data acknowledged again after 21 s");
  lines = log.observe({direct}, false, 24s);
  EXPECT_EQ(lines.size(), 1u) << "told once";
  // A wait on a path that is not selected is not this connection's.
  auto other = path(2, p2p::PathKind::Relay, "https://relay.example/", 40, false);
  // Six seconds is longer than the wait that was told above, so only the missing selection can
  // keep this one quiet.
  other.stats.waiting = 6s;
  lines = log.observe({direct, other}, false, 25s);
  EXPECT_EQ(lines.size(), 1u);
}

TEST(DialRecord, Summaries) {
  struct Case {
    engine::DialRecord record;
    const char* text;
  };
  // The first two rows differ only in their fourth value and give the same text: it decides
  // between kept and closed for a dial that stayed on the relay, and a direct dial ignores it.
  const Case cases[] = {
      {{1234, 45, 1, false, true}, "#1:DIRECT@1234ms"},
      {{1234, 45, 1, true, true}, "#1:DIRECT@1234ms"},
      {{0, 45, 2, true, false}, "#2:relay-kept(rtt 45ms)"},
      {{0, 45, 1, false, false}, "#1:relay(rtt 45ms,closed)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.record.summary(), c.text);
  engine::PathObs obs;
  obs.direct_after_ms = 7;
  obs.relay_rtt_ms = 9;
  obs.ever_direct = true;
  // The observation supplies both times, and `ever_direct` makes this a direct dial. The relay
  // round trip is stored even though the direct summary leaves it out.
  auto r = engine::record_dial(3, true, obs);
  EXPECT_EQ(r.summary(), "#3:DIRECT@7ms");
  EXPECT_EQ(r.relay_rtt_ms, 9u);
}

// Each call generates a new key, so two results differ even with equal addresses; compare against
// a copy instead. The texts must parse, as the results are dereferenced unchecked.
p2p::EndpointAddr addr_of(std::vector<const char*> addrs) {
  p2p::EndpointAddr a{p2p::SecretKey::generate().public_key(), {}};
  for (auto* s : addrs) a.add_ip(*p2p::parse_socket_addr(s));
  return a;
}

// Only the second row pairs a private port, 4000, with a different public one, 61000. The third
// has no private address to compare with, and the last has loopback, link-local and private
// addresses but no public one.
TEST(MappedAddr, PrivatePortDiffersFromAPublicPort) {
  EXPECT_FALSE(engine::has_mapped_addr(addr_of({"192.168.1.5:4000", "203.0.113.7:4000"})));
  EXPECT_TRUE(engine::has_mapped_addr(addr_of({"192.168.1.5:4000", "203.0.113.7:61000"})));
  EXPECT_FALSE(engine::has_mapped_addr(addr_of({"203.0.113.7:61000", "198.51.100.2:4000"})));
  EXPECT_FALSE(engine::has_mapped_addr(addr_of({"127.0.0.1:1", "169.254.0.3:2", "10.0.0.1:3"})));
}

TEST(ManualForward, AddsEachPublicIpv4AddressOnceWithThePort) {
  auto a = addr_of({"203.0.113.7:61000", "203.0.113.7:62000", "10.0.0.2:4000", "100.64.0.1:5"});
  auto added = engine::add_manual_forward_candidates(a, 4000);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(p2p::to_string(added[0]), "203.0.113.7:4000");
  EXPECT_EQ(a.addrs.count(p2p::TransportAddr::ip(added[0])), 1u);
  auto before = a;
  // Port 0 means no forward: nothing is returned and the address stays as it was.
  EXPECT_TRUE(engine::add_manual_forward_candidates(a, 0).empty());
  EXPECT_EQ(a, before);
}

// A reason also matches inside a longer word, as in the second row, and a close text without any
// reason matches none.
TEST(CloseReasons, TextTestIsCaseInsensitiveSubstring) {
  struct Case {
    std::string text;
    std::string_view reason;
    bool hit;
  };
  const Case cases[] = {
      {"closed by peer: SENDER-CANCELLED (code 0)", engine::kCloseSenderCancelled, true},
      {"closed by peer: x-sender-cancelled-y (code 0)", engine::kCloseSenderCancelled, true},
      {"closed by peer: receiver-failed (code 0)", engine::kCloseReceiverFailed, true},
      {"closed by peer: done (code 0)", engine::kCloseSenderFailed, false},
      {"closed", engine::kCloseReceiverCancelled, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(engine::close_text_has_reason(c.text, c.reason), c.hit) << c.text;
}

TEST(NetReport, BlockHasItsSevenLinesInOrder) {
  // The mapping fields have three states: false reads as endpoint-independent, true as varying,
  // and one left unset, like IPv6 here, as unknown.
  p2p::NetReport r;
  r.udp_v4 = true;
  r.mapping_varies_v4 = false;
  auto lines = engine::net_report_lines(r);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "--- NAT report ---");
  EXPECT_EQ(lines[1], "  UDP: v4=true v6=false | global addr: v4=None v6=None");
  EXPECT_EQ(lines[2], "  preferred relay: None");
  EXPECT_EQ(lines[4],
            "  IPv4 observed mapping is endpoint-independent; inbound filtering untested");
  EXPECT_EQ(lines[5], "  IPv6 mapping behavior: unknown");
  EXPECT_EQ(lines[6], "------------------");
  r.mapping_varies_v6 = true;
  EXPECT_EQ(engine::net_report_lines(r)[5],
            "  IPv6 observed mapping VARIES across probed destinations; filtering untested");
}

}  // namespace
