// A receiver whose ticket lists many addresses the sender cannot reach (as container bridges, VPN
// and virtual machine adapters do) and one that works, in network namespaces this test creates:
//
//   sender 10.48.0.1/24 --veth-- receiver 10.48.0.200/24; 10.48.0.10 ... 10.48.0.21 answer nobody
//
// The dead addresses lie on the shared network, so no mode drops them from the ticket, and they
// come first in it.
#include <gtest/gtest.h>

#include <regex>

#include "core/ticket.h"
#include "support/engine_hosts.h"

namespace {

using namespace std::chrono_literals;
using test_support::Child;
using test_support::TempDir;

constexpr int kDeadAddresses = 12;

// The receiver's ticket with its address on the shared network last, after `dead` addresses on
// the same network that nothing answers.
std::string ticket_with_dead_addresses(const std::string& out, int dead) {
  size_t at = out.find("\nkn1.");
  if (at == std::string::npos) return "";
  auto addr = engine::decode_ticket(out.substr(at + 1, out.find('\n', at + 1) - at - 1));
  if (!addr) return "";
  p2p::EndpointAddr kept{addr->id, {}};
  for (const auto& a : addr->addrs) {
    if (a.ip_addr() && a.ip_addr()->address().to_string() == "10.48.0.200") {
      kept.addrs.insert(a);
      for (int i = 0; i < dead; ++i) {
        kept.add_ip(*p2p::parse_socket_addr("10.48.0." + std::to_string(10 + i) + ":" +
                                            std::to_string(a.ip_addr()->port())));
      }
    }
  }
  return kept.addrs.empty() ? "" : engine::encode_ticket(kept);
}

// The seconds of the sender's "[    s] connected" line, or a negative number without one.
double connected_after(const std::string& out) {
  std::smatch m;
  static const std::regex line(R"(\[ *([0-9.]+)s\] connected\n)");
  return std::regex_search(out, m, line) ? std::stod(m[1]) : -1;
}

struct Mode {
  const char* name;
  std::vector<std::string> options;
};

TEST(ManyAddresses, ReachableAddressConnectsAtOnceBehindTwelveDeadOnesInEveryMode) {
  if (auto why = netns::impossible({}); !why.empty()) GTEST_SKIP() << why;
  const Mode modes[] = {
      {"default", {}},
      {"--no-relay", {"--no-relay"}},
      {"--lan-only", {"--lan-only"}},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.name);
    test_support::EngineHosts lab("m", "10.48.0.1/24", "10.48.0.200/24");
    ASSERT_TRUE(lab.ready()) << lab.failure();
    TempDir out;
    std::vector<std::string> recv_args = {"recv", "--out", out.path()};
    recv_args.insert(recv_args.end(), mode.options.begin(), mode.options.end());
    Child receiver(lab.on_receiver(recv_args));
    ASSERT_TRUE(receiver.wait_for_output("(Ctrl-C to quit)", 60s)) << receiver.out();
    std::string ticket = ticket_with_dead_addresses(receiver.out(), kDeadAddresses);
    ASSERT_FALSE(ticket.empty()) << receiver.out();

    TempDir from;
    test_support::write_file(from / "note.txt", "hello over the one good address");
    std::vector<std::string> send_args = {"send", ticket, from / "note.txt"};
    send_args.insert(send_args.end(), mode.options.begin(), mode.options.end());
    auto sent = test_support::run_process(lab.on_sender(send_args));

    EXPECT_EQ(sent.exit_status, 0) << sent.out << sent.err;
    const double seconds = connected_after(sent.out);
    EXPECT_GE(seconds, 0) << sent.out;
    // The good address is the last of thirteen; tried one after the other it came after 18 s.
    EXPECT_LT(seconds, 3.0) << sent.out;
    receiver.wait(30s);
    EXPECT_EQ(test_support::read_file(out / "note.txt"), "hello over the one good address");
  }
}

}  // namespace
