// What a receiver says about port mapping before its ticket: only what it waited for. With port
// mapping switched off there is nothing to wait for, and with --no-relay no wait takes place.
#include <gtest/gtest.h>

#include <filesystem>

#include "integration/relay/relay_lab.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Child;

TEST(RecvReadinessNote, NamesOnlyTheWaitThatTookPlace) {
  test_support::TempDir dir;
  if (!relay_test::make_certificate(dir, {"127.0.0.1"})) GTEST_SKIP() << "openssl is missing";
  relay_test::Relay relay(dir, "127.0.0.1:0");
  ASSERT_FALSE(relay.url.empty()) << relay.child->err();

  struct Case {
    const char* name;
    std::vector<std::string> relay_args;
    std::vector<std::string> expected;  // lines the output holds
  } cases[] = {
      {"custom relay, port mapping off",
       {"--relay-url", relay.url},
       {"discovered addresses:",
        "note: port mapping off; ticket carries QAD addresses only (direct may take longer)"}},
      {"--no-relay",
       {"--no-relay"},
       {"relay disabled (--no-relay): ticket will carry direct addresses only"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path out = fs::path(dir.path()) / "out";
    fs::create_directories(out);
    std::vector<std::string> args = {"recv", "--out", out.string()};
    args.insert(args.end(), c.relay_args.begin(), c.relay_args.end());
    auto spec = test_support::engine(args);
    spec.env["HOME"] = dir.path();
    spec.env["KAVRI_RELAY_CA_FILE"] = dir / "cert.pem";
    spec.env["KAVRI_PORT_MAPPING"] = "off";
    Child recv(spec);
    ASSERT_TRUE(recv.wait_for_output("(Ctrl-C to quit)", 60s)) << recv.out() << recv.err();
    const std::string& text = recv.out();
    for (const auto& line : c.expected) {
      EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line << "\n" << text;
    }
    EXPECT_EQ(text.find("after 5s"), std::string::npos) << text;
    EXPECT_EQ(text.find("port-mapped address"), std::string::npos) << text;
    EXPECT_NE(text.find("\nkn1."), std::string::npos) << text;
  }
}

}  // namespace
