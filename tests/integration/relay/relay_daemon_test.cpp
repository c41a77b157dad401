// kavri-relay as the service unit runs it: its version, its start line, the files its messages
// name when the key comes as a systemd credential, and address probes on a dual-stack listener.
#include <gtest/gtest.h>

#include <poll.h>

#include <filesystem>
#include <regex>

#include "p2p/relay_proto.h"
#include "relay_lab.h"
#include "support/files_and_tickets.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

test_support::ProcessResult run_relay(
    const std::vector<std::string>& args,
    const std::map<std::string, std::optional<std::string>>& env = {}) {
  test_support::ProcessSpec spec;
  spec.program = std::string(KAVRI_TEST_BINARY_DIR) + "/kavri-relay";
  spec.args = args;
  for (const auto& [key, value] : env) spec.env[key] = value;
  spec.timeout = 20s;
  return test_support::run_process(spec);
}

TEST(RelayDaemon, VersionIsPrintedWithStatusZero) {
  auto r = run_relay({"--version"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "kavri-relay " KAVRI_VERSION "\n");
  EXPECT_EQ(r.err, "");
  // The usage names it, and it is no value-taking option: with more arguments it is bad usage.
  auto usage = run_relay({});
  EXPECT_EQ(usage.exit_status, 2);
  EXPECT_NE(usage.err.find("kavri-relay --version"), std::string::npos) << usage.err;
  EXPECT_EQ(run_relay({"--version", "--listen", "127.0.0.1:0"}).exit_status, 2);
}

// A certificate or key the relay cannot load is named as the administrator knows it: the file in
// /etc/kavri-relay/ for a credential copy, the path given otherwise.
TEST(RelayDaemon, LoadFailuresNameTheFileTheAdministratorEdits) {
  test_support::TempDir dir;
  ASSERT_TRUE(relay_test::make_certificate(dir, {"127.0.0.1"}));
  const fs::path credentials = fs::path(dir.path()) / "credentials";
  fs::create_directories(credentials);
  fs::copy_file(dir / "cert.pem", credentials / "fullchain.pem");
  test_support::write_file(credentials / "privkey.pem", "not a key\n");
  const std::string cert = (credentials / "fullchain.pem").string();
  const std::string key = (credentials / "privkey.pem").string();
  struct Case {
    const char* what;
    std::optional<std::string> credentials_directory;
    std::string shown_cert, shown_key;
  };
  const Case cases[] = {
      {"as a credential", credentials.string(), "/etc/kavri-relay/fullchain.pem",
       "/etc/kavri-relay/privkey.pem"},
      {"as a credential, with a slash after the folder", credentials.string() + "/",
       "/etc/kavri-relay/fullchain.pem", "/etc/kavri-relay/privkey.pem"},
      {"outside a credential folder", std::nullopt, cert, key},
      {"with another credential folder", dir / "elsewhere", cert, key},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = run_relay({"--listen", "127.0.0.1:0", "--cert", cert, "--key", key},
                       {{"CREDENTIALS_DIRECTORY", c.credentials_directory}});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("ERROR: load certificate " + c.shown_cert + " and key " + c.shown_key),
              std::string::npos)
        << r.err;
    if (c.shown_key != key) {
      EXPECT_EQ(r.err.find(credentials.string()), std::string::npos) << r.err;
    }
  }
}

// "kavri-relay 1.0.7 listening on [::]:PORT (TLS), address probes on UDP ports A and B": an
// IPv4 client of a dual-stack relay is told its address as the IPv4 address it is.
TEST(RelayDaemon, DualStackListenerNamesItsVersionAndReportsIpv4Clients) {
  test_support::TempDir dir;
  ASSERT_TRUE(relay_test::make_certificate(dir, {"127.0.0.1", "::1"}));
  relay_test::Relay relay(dir, "[::]:0");
  ASSERT_FALSE(relay.url.empty()) << relay.child->out() << relay.child->err();
  std::smatch m;
  const std::string out = relay.child->out();
  ASSERT_TRUE(std::regex_search(
      out, m,
      std::regex("^kavri-relay " KAVRI_VERSION
                 " listening on \\[::\\]:[0-9]+ \\(TLS\\), address probes on UDP ports "
                 "([0-9]+) and ([0-9]+)\n")))
      << out;
  asio::io_context io;
  for (const char* client : {"127.0.0.1", "::1"}) {
    asio::ip::udp::socket udp(io, asio::ip::udp::endpoint(asio::ip::make_address(client), 0));
    for (int i = 1; i <= 2; ++i) {
      SCOPED_TRACE(std::string(client) + " to probe port " + m[i].str());
      auto req = p2p::relay::UdpMessage{p2p::relay::UdpKind::ProbeRequest, p2p::relay::new_txid(),
                                        std::nullopt, std::nullopt};
      auto bytes = p2p::relay::encode_udp(req);
      bytes.resize(48, 0);
      asio::ip::udp::endpoint to(asio::ip::make_address(client), uint16_t(std::stoi(m[i].str())));
      udp.send_to(asio::buffer(bytes), to);
      std::array<uint8_t, 256> buf;
      pollfd ready{udp.native_handle(), POLLIN, 0};
      ASSERT_EQ(poll(&ready, 1, 5000), 1) << "no probe reply within 5 s";
      size_t n = udp.receive(asio::buffer(buf));
      auto reply = p2p::relay::decode_udp(std::span(buf.data(), n));
      ASSERT_TRUE(reply && reply->observed);
      EXPECT_EQ(reply->txid, req.txid);
      EXPECT_EQ(*reply->observed,
                p2p::SocketAddr(asio::ip::make_address(client), udp.local_endpoint().port()));
    }
  }
}

}  // namespace
