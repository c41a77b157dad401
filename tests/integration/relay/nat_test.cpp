// Transfers between two private networks, each behind its own NAT router, with kavri-relay on the
// public network between them; all in network namespaces this test creates:
//
//   host A 10.1.0.2 - router A (NAT, WAN 198.51.100.2) - public (relay 198.51.100.1, 203.0.113.1)
//   host B 10.2.0.2 - router B (NAT, WAN 203.0.113.2) -'
//
// The routers masquerade like home routers, and either drop unsolicited packets arriving on their
// WAN or, like a stock Linux router, take them for themselves; so the hosts first meet through
// the relay and only reach each other directly once both punched. Optionally the relay sits in a
// namespace of its own some milliseconds behind the public network (a user-space delay line), so
// that the receiver hears of the sender's punching that much later than the sender began:
//
//   public 192.0.2.254 =N ms= relay 192.0.2.1
#include <gtest/gtest.h>

#include <functional>

#include "relay_lab.h"
#include "support/files_and_tickets.h"
#include "support/netns.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Child;
using test_support::ProcessSpec;
using test_support::random_bytes;
using test_support::read_file;
using test_support::TempDir;

enum class Nat {
  Cone,       // one public port per private socket, whoever the destination
  Symmetric,  // a fresh random public port for every destination
};

enum class Unsolicited {
  Dropped,   // a firewall drops what arrives on the WAN unasked
  Accepted,  // masquerading only: the router takes such a packet for itself, and its conntrack
             // entry then stands in the way of its host's own mapping to that peer
};

// How far the relay is behind the public network, one way: 0 puts it on the public network.
struct RelayAt {
  int one_way_ms = 0;
};

constexpr const char* kRouterAWan = "198.51.100.2";
constexpr const char* kRouterBWan = "203.0.113.2";

class NatLab {
 public:
  explicit NatLab(Nat nat, Unsolicited unsolicited = Unsolicited::Dropped, RelayAt relay_at = {}) {
    std::string id = netns::unique_tag();
    pub_ = "kzrp" + id;
    ra_ = "kzra" + id;
    rb_ = "kzrb" + id;
    ha_ = "kzha" + id;
    hb_ = "kzhb" + id;
    wan_a_ = "wa" + id;
    wan_b_ = "wb" + id;
    ready_ = ns_.link(pub_, "pa" + id, "198.51.100.1/24", ra_, wan_a_, "198.51.100.2/24") &&
             ns_.link(pub_, "pb" + id, "203.0.113.1/24", rb_, wan_b_, "203.0.113.2/24") &&
             ns_.link(ra_, "la" + id, "10.1.0.1/24", ha_, "ha" + id, "10.1.0.2/24") &&
             ns_.link(rb_, "lb" + id, "10.2.0.1/24", hb_, "hb" + id, "10.2.0.2/24") &&
             ns_.default_route(ra_, "198.51.100.1") && ns_.default_route(rb_, "203.0.113.1") &&
             ns_.default_route(ha_, "10.1.0.1") && ns_.default_route(hb_, "10.2.0.1") &&
             ns_.forwarding(pub_) && ns_.forwarding(ra_) && ns_.forwarding(rb_) &&
             router(ra_, wan_a_, nat, unsolicited) && router(rb_, wan_b_, nat, unsolicited);
    if (!ready_) return;
    std::string relay_ns = pub_, relay_ip = "198.51.100.1";
    if (relay_at.one_way_ms > 0) {
      relay_ns = "kzrr" + id;
      relay_ip = "192.0.2.1";
      ready_ = far_relay_network(relay_ns, relay_at.one_way_ms);
      if (!ready_) return;
    }
    ready_ = relay_test::make_certificate(dir_, {relay_ip});
    if (!ready_) return;
    relay_ = std::make_unique<relay_test::Relay>(dir_, relay_ip + ":0", relay_ns);
    ready_ = !relay_->url.empty();
    if (!ready_) failure_ = "the relay did not start: " + relay_->child->err();
  }
  ~NatLab() {
    relay_.reset();
    delay_line_.reset();
  }

  bool ready() const { return ready_; }
  std::string failure() const { return failure_.empty() ? ns_.failure() : failure_; }
  const std::string& relay_url() const { return relay_->url; }
  const TempDir& dir() const { return dir_; }

  // The engine on host "A" or "B", trusting the test relay's certificate.
  ProcessSpec engine_on(const std::string& host, std::vector<std::string> args) const {
    ProcessSpec spec;
    spec.program = KAVRI_BINARY;
    spec.args = std::move(args);
    spec.env["HOME"] = dir_ / ("home" + host);
    spec.env["KAVRI_RELAY_CA_FILE"] = dir_ / "cert.pem";
    spec.timeout = 120s;
    return netns::inside(host == "A" ? ha_ : hb_, std::move(spec));
  }

  // Router A lets the direct path between the routers carry only about 2 MB/s; relay traffic is
  // untouched.
  bool throttle_direct() {
    return direct_rule("-A",
                       "-m hashlimit --hashlimit-name kzdirect --hashlimit-above 2mb/s "
                       "--hashlimit-burst 3mb -j DROP");
  }
  // Router A drops every packet of the direct path between the routers.
  bool cut_direct() { return direct_rule("-I", "-j DROP"); }

 private:
  bool router(const std::string& ns, const std::string& wan, Nat nat, Unsolicited unsolicited) {
    std::string ipt = "iptables -w ";
    bool masquerading = ns_.run_in(ns, ipt + "-t nat -A POSTROUTING -o " + wan + " -j MASQUERADE" +
                                           (nat == Nat::Symmetric ? " --random-fully" : ""));
    if (!masquerading || unsolicited == Unsolicited::Accepted) return masquerading;
    return ns_.run_in(
               ns, ipt + "-A FORWARD -i " + wan + " -m conntrack --ctstate NEW,INVALID -j DROP") &&
           ns_.run_in(ns,
                      ipt + "-A INPUT -i " + wan + " -m conntrack --ctstate NEW,INVALID -j DROP");
  }
  // Namespace `ns` for the relay, joined to the public one by the delay line (its TUN devices
  // are "dla" on the public side and "dlb" in `ns`).
  bool far_relay_network(const std::string& ns, int one_way_ms) {
    if (!ns_.add(ns)) return false;
    test_support::ProcessSpec spec;
    spec.program = std::string(KAVRI_TEST_BINARY_DIR) + "/kavri-delayline";
    spec.args = {pub_, ns, std::to_string(one_way_ms) + ",0,0,0"};
    spec.timeout = 300s;
    delay_line_ = std::make_unique<Child>(spec);
    if (!delay_line_->wait_for_output("ready", 20s)) {
      failure_ = "the delay line did not start: " + delay_line_->err();
      return false;
    }
    return ns_.run("ip -n " + pub_ + " addr add 192.0.2.254 peer 192.0.2.1 dev dla") &&
           ns_.run("ip -n " + ns + " addr add 192.0.2.1 peer 192.0.2.254 dev dlb") &&
           ns_.default_route(ns, "192.0.2.254");
  }
  bool direct_rule(const std::string& where, const std::string& action) {
    std::string ipt = "iptables -w " + where + " FORWARD ";
    return ns_.run_in(ra_, ipt + "-d " + kRouterBWan + " " + action) &&
           ns_.run_in(ra_, ipt + "-s " + kRouterBWan + " " + action);
  }

  std::string pub_, ra_, rb_, ha_, hb_, wan_a_, wan_b_;
  netns::Namespaces ns_;
  TempDir dir_;
  bool ready_ = false;
  std::string failure_;
  std::unique_ptr<Child> delay_line_;
  std::unique_ptr<relay_test::Relay> relay_;
};

std::string lab_impossible() {
  return netns::impossible({"iptables", "openssl"});
}

std::string ticket_of(const std::string& out) {
  size_t at = out.find("\nkn1.");
  if (at == std::string::npos) return "";
  return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

// The ticket with only the addresses `keep` accepts, plus `extra`.
std::string reduce_ticket(const std::string& ticket,
                          const std::function<bool(const p2p::TransportAddr&)>& keep,
                          std::optional<std::string> extra = std::nullopt) {
  auto addr = engine::decode_ticket(ticket);
  if (!addr) return "";
  p2p::EndpointAddr out{addr->id, {}};
  for (const auto& a : addr->addrs) {
    if (keep(a)) out.addrs.insert(a);
  }
  if (extra) out.add_ip(*p2p::parse_socket_addr(*extra));
  return engine::encode_ticket(out);
}

// Where a "path:" line first shows the relay path as the selected one (npos when never).
size_t selected_relay_line(const std::string& out, const std::string& url, size_t from = 0) {
  for (size_t at = out.find("path: ", from); at != std::string::npos;
       at = out.find("path: ", at + 1)) {
    std::string line = out.substr(at, out.find('\n', at) - at);
    size_t relay = line.find("RELAY " + url);
    if (relay == std::string::npos) continue;
    size_t end = line.find(" | ", relay);
    std::string element = line.substr(relay, end == std::string::npos ? end : end - relay);
    if (element.size() >= 2 && element.compare(element.size() - 2, 2, " *") == 0) return at;
  }
  return std::string::npos;
}

struct Receiver {
  std::unique_ptr<Child> child;
  std::string ticket;
};

Receiver start_receiver(const NatLab& lab, const fs::path& out) {
  fs::create_directories(out);
  Receiver r;
  r.child = std::make_unique<Child>(
      lab.engine_on("B", {"recv", "--out", out, "--relay-url", lab.relay_url()}));
  EXPECT_TRUE(r.child->wait_for_output("(Ctrl-C to quit)", 60s))
      << r.child->out() << r.child->err();
  r.ticket = ticket_of(r.child->out());
  return r;
}

TEST(RelayNat, TransfersStartOnTheRelayAndMoveToAPunchedDirectPathUnlessTheNatIsSymmetric) {
  if (auto why = lab_impossible(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* name;
    Nat nat;
    bool only_relay_in_ticket;  // the sender finds the receiver's addresses through the relay
    bool direct;
    const char* probe_secs;  // how long the sender waits for a direct path before it sends
    const char* mapping_line;
  } cases[] = {
      {"cone NAT, full ticket", Nat::Cone, false, true, "8",
       "IPv4 observed mapping is endpoint-independent"},
      {"symmetric NAT, relay-only ticket", Nat::Symmetric, true, false, "3",
       "IPv4 observed mapping VARIES"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NatLab lab(c.nat);
    ASSERT_TRUE(lab.ready()) << lab.failure();
    fs::path out = lab.dir() / "out", file = lab.dir() / "payload.bin";
    test_support::write_file(file, random_bytes(4 << 20, 11));
    auto recv = start_receiver(lab, out);
    ASSERT_FALSE(recv.ticket.empty()) << recv.child->out();
    // The ticket names the receiver's relay and the public address the relay saw.
    EXPECT_NE(recv.child->out().find("Relay(" + lab.relay_url() + ")"), std::string::npos)
        << recv.child->out();
    if (c.nat == Nat::Cone) {
      EXPECT_NE(recv.child->out().find(std::string(kRouterBWan) + ":"), std::string::npos)
          << recv.child->out();
    }
    std::string ticket = recv.ticket;
    if (c.only_relay_in_ticket) {
      ticket = reduce_ticket(ticket, [](const p2p::TransportAddr& a) { return a.is_relay(); });
    }
    auto sent = test_support::run_process(lab.engine_on(
        "A", {"send", ticket, file, "--relay-url", lab.relay_url(), "--probe-secs", c.probe_secs}));
    auto received = recv.child->wait(60s);
    EXPECT_EQ(sent.exit_status, 0) << sent.out << sent.err;
    EXPECT_EQ(received.exit_status, 0) << received.out << received.err;
    size_t relay_at = selected_relay_line(sent.out, lab.relay_url());
    EXPECT_NE(relay_at, std::string::npos) << sent.out;
    if (c.direct) {
      size_t direct_at = sent.out.find("DIRECT path selected");
      EXPECT_NE(direct_at, std::string::npos) << sent.out;
      EXPECT_LT(relay_at, direct_at) << sent.out;
      EXPECT_NE(sent.out.find("current_path=DIRECT"), std::string::npos) << sent.out;
    } else {
      EXPECT_EQ(sent.out.find("DIRECT path selected"), std::string::npos) << sent.out;
      EXPECT_NE(sent.out.find("current_path=RELAY"), std::string::npos) << sent.out;
      EXPECT_NE(received.out.find("current_path=RELAY"), std::string::npos) << received.out;
      EXPECT_NE(sent.out.find("RELAY_USAGE_BYTES\t"), std::string::npos) << sent.out;
    }
    EXPECT_NE(sent.out.find(c.mapping_line), std::string::npos) << sent.out;
    EXPECT_NE(received.out.find("transfer #1 result: hash OK"), std::string::npos) << received.out;
    // The sender's close reaches the receiver on whichever path is current, even though the
    // sender's endpoint goes right after it.
    EXPECT_NE(received.out.find("sender closed: conn=1 reason=closed by peer: done"),
              std::string::npos)
        << received.out;
    EXPECT_TRUE(read_file(out / "payload.bin") == read_file(file));
  }
}

// Stock Linux routers (masquerading, no firewall) take a peer's packet that arrives before their
// host has sent to that peer for themselves, and then give the host's own packets to the peer
// another public port. The punching has to open both mappings before either side's pings arrive,
// however late the receiver hears of the sender through the relay, and the sender's dial must
// not reach the receiver's router before the receiver has punched; where the mappings are random
// there is no direct path and the relay carries the whole transfer.
TEST(RelayNat, PlainLinuxRoutersLetThePunchedPathThroughWhicheverSideHearsFirst) {
  if (auto why = lab_impossible(); !why.empty()) GTEST_SKIP() << why;
  // The delay line in front of the distant relay moves packets between two TUN devices.
  if (std::string why; !netns::ok("test -c /dev/net/tun", why))
    GTEST_SKIP() << "no TUN device for the delay line";
  struct Case {
    const char* name;
    Nat nat;
    RelayAt relay_at;
    bool direct;
    const char* probe_secs;
  } cases[] = {
      {"relay next to both routers", Nat::Cone, {}, true, "8"},
      {"relay 50 ms away: the receiver starts punching 100 ms after the sender",
       Nat::Cone,
       {50},
       true,
       "8"},
      {"relay 150 ms away: the relay route answers after the first direct dials would",
       Nat::Cone,
       {150},
       true,
       "8"},
      {"random ports on both routers: the relay only", Nat::Symmetric, {}, false, "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NatLab lab(c.nat, Unsolicited::Accepted, c.relay_at);
    ASSERT_TRUE(lab.ready()) << lab.failure();
    fs::path out = lab.dir() / "out", file = lab.dir() / "payload.bin";
    test_support::write_file(file, random_bytes(4 << 20, 17));
    auto recv = start_receiver(lab, out);
    ASSERT_FALSE(recv.ticket.empty()) << recv.child->out();
    auto sent = test_support::run_process(lab.engine_on(
        "A",
        {"send", recv.ticket, file, "--relay-url", lab.relay_url(), "--probe-secs", c.probe_secs}));
    auto received = recv.child->wait(60s);
    EXPECT_EQ(sent.exit_status, 0) << sent.out << sent.err;
    EXPECT_EQ(received.exit_status, 0) << received.out << received.err;
    if (c.direct) {
      EXPECT_NE(sent.out.find("DIRECT path selected"), std::string::npos) << sent.out;
      EXPECT_NE(sent.out.find("current_path=DIRECT"), std::string::npos) << sent.out;
      EXPECT_NE(received.out.find("ever_direct=true"), std::string::npos) << received.out;
    } else {
      EXPECT_EQ(sent.out.find("DIRECT path selected"), std::string::npos) << sent.out;
      EXPECT_NE(sent.out.find("current_path=RELAY"), std::string::npos) << sent.out;
    }
    EXPECT_NE(received.out.find("transfer #1 result: hash OK"), std::string::npos) << received.out;
    EXPECT_TRUE(read_file(out / "payload.bin") == read_file(file));
  }
}

TEST(RelayNat, CutDirectPathFallsBackToTheRelayWithoutLosingData) {
  if (auto why = lab_impossible(); !why.empty()) GTEST_SKIP() << why;
  NatLab lab(Nat::Cone);
  ASSERT_TRUE(lab.ready()) << lab.failure();
  // Slow enough that the transfer is still running when its direct path is cut.
  ASSERT_TRUE(lab.throttle_direct()) << lab.failure();
  fs::path out = lab.dir() / "out", file = lab.dir() / "payload.bin";
  test_support::write_file(file, random_bytes(24 << 20, 13));
  auto recv = start_receiver(lab, out);
  // A stale address only: the sender finds the receiver by its endpoint id through the relay.
  std::string ticket = reduce_ticket(
      recv.ticket, [](const p2p::TransportAddr&) { return false; },
      std::string(kRouterBWan) + ":4000");
  ASSERT_FALSE(ticket.empty()) << recv.child->out();

  Child send(lab.engine_on("A", {"send", ticket, file, "--relay-url", lab.relay_url()}));
  ASSERT_TRUE(send.wait_for_output("DIRECT path selected", 60s)) << send.out() << send.err();
  ASSERT_TRUE(recv.child->wait_for_output("item-progress-bytes: ", 60s)) << recv.child->out();
  ASSERT_TRUE(lab.cut_direct()) << lab.failure();
  size_t cut_at = send.out().size();
  auto sent = send.wait(120s);
  auto received = recv.child->wait(60s);
  EXPECT_EQ(sent.exit_status, 0) << sent.out << sent.err;
  EXPECT_EQ(received.exit_status, 0) << received.out << received.err;
  EXPECT_NE(selected_relay_line(sent.out, lab.relay_url(), cut_at), std::string::npos)
      << sent.out.substr(cut_at);
  EXPECT_NE(received.out.find("transfer #1 result: hash OK"), std::string::npos) << received.out;
  EXPECT_TRUE(read_file(out / "payload.bin") == read_file(file));
}

}  // namespace
