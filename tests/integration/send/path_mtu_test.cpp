// Transfers across a link whose MTU is small, in network namespaces this test creates:
//
//   sender 10.51.0.1/24, fd51::1/64 --veth (MTU 1280 or 576)-- receiver 10.51.0.2/24, fd51::2/64
//
// Segmented sends larger than the route carries fail with EMSGSIZE, and a path MTU probe that the
// kernel fragments would pass for a path that carries the size; every transfer here must still
// move its bytes, and one below QUIC's 1,200-byte datagrams says so, naming the MTU.
#include <gtest/gtest.h>

#include <regex>

#include "core/ticket.h"
#include "support/engine_hosts.h"

namespace {

using namespace std::chrono_literals;
using test_support::Child;
using test_support::TempDir;

// The hosts joined by a link of the given MTU; IPv6 needs links of 1,280 bytes at least.
bool make_small_link(test_support::EngineHosts& hosts, int mtu) {
  const std::string set_mtu = "ip link set {if} mtu " + std::to_string(mtu);
  if (!hosts.configure_sender(set_mtu) || !hosts.configure_receiver(set_mtu)) return false;
  if (mtu < 1280) return true;
  return hosts.configure_sender("ip addr add fd51::1/64 dev {if} nodad") &&
         hosts.configure_receiver("ip addr add fd51::2/64 dev {if} nodad");
}

// The receiver's ticket with only its address on the small link of the given family.
std::string ticket_on_link(const std::string& out, bool v6) {
  size_t at = out.find("\nkn1.");
  if (at == std::string::npos) return "";
  auto addr = engine::decode_ticket(out.substr(at + 1, out.find('\n', at + 1) - at - 1));
  if (!addr) return "";
  p2p::EndpointAddr kept{addr->id, {}};
  const std::string wanted = v6 ? "fd51::2" : "10.51.0.2";
  for (const auto& a : addr->addrs) {
    if (a.ip_addr() && a.ip_addr()->address().to_string() == wanted) kept.addrs.insert(a);
  }
  return kept.addrs.empty() ? "" : engine::encode_ticket(kept);
}

std::string pattern(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 2463534242u;
  for (auto& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = char(x);
  }
  return bytes;
}

// The datagram payload the sender's connection ended with, or -1 when its last line lacks it.
long final_payload(const std::string& out) {
  std::smatch m;
  static const std::regex field(R"(connection final: .*max_udp_payload: ([0-9]+))");
  return std::regex_search(out, m, field) ? std::stol(m[1]) : -1;
}

struct Link {
  const char* name;
  int mtu;
  bool v6;
  // Whether the sender must tell that QUIC's datagrams travel in fragments.
  bool told;
};

TEST(PathMtu, TransfersCompleteOverSmallLinks) {
  if (auto why = netns::impossible({}); !why.empty()) GTEST_SKIP() << why;
  const Link links[] = {
      {"IPv4 at 1280", 1280, false, false},
      {"IPv6 at 1280", 1280, true, false},
      {"IPv4 at 576", 576, false, true},
  };
  // Large enough for trains of segmented datagrams once the window has grown.
  const std::string content = pattern(6 << 20);
  for (const auto& link : links) {
    SCOPED_TRACE(link.name);
    test_support::EngineHosts lab("u", "10.51.0.1/24", "10.51.0.2/24");
    ASSERT_TRUE(lab.ready() && make_small_link(lab, link.mtu)) << lab.failure();
    TempDir out;
    Child receiver(lab.on_receiver({"recv", "--out", out.path(), "--no-relay"}));
    ASSERT_TRUE(receiver.wait_for_output("(Ctrl-C to quit)", 60s)) << receiver.out();
    std::string ticket = ticket_on_link(receiver.out(), link.v6);
    ASSERT_FALSE(ticket.empty()) << receiver.out();

    TempDir from;
    test_support::write_file(from / "data.bin", content);
    auto sent =
        test_support::run_process(lab.on_sender({"send", ticket, from / "data.bin", "--no-relay"}));

    EXPECT_EQ(sent.exit_status, 0) << sent.out << sent.err;
    const std::string told = "path MTU " + std::to_string(link.mtu) + " towards " +
                             (link.v6 ? "[fd51::2]" : "10.51.0.2") + ":";
    EXPECT_EQ(sent.out.find(told) != std::string::npos, link.told) << sent.out;
    // Path MTU discovery found no more than the link carries whole (QUIC's 1,200 bytes at
    // least): a probe the kernel had split into fragments would have passed for a larger path.
    const long headers = link.v6 ? 48 : 28;
    EXPECT_GT(final_payload(sent.out), 0) << sent.out;
    EXPECT_LE(final_payload(sent.out), std::max(1200L, link.mtu - headers)) << sent.out;
    receiver.wait(30s);
    EXPECT_TRUE(test_support::read_file(out / "data.bin") == content) << receiver.out();
  }
}

}  // namespace
