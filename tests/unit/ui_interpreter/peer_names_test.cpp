// A peer chooses its own name: what the request, the session and the status line show of it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "interpreter_fixture.h"

namespace interpreter_test {
namespace {

class PeerNames : public Interpreter {};

TEST_F(PeerNames, DirectionControlsInAPeersNameAreShownAsEscapes) {
  struct Case {
    std::string name, shown;
  } cases[] = {
      {"Bob\u202Egpj.exe", "Bob\\u{202E}gpj.exe"},
      {"\u2067Anna\u2069", "\\u{2067}Anna\\u{2069}"},
      {"Tab\there", "Tab\\u{0009}here"},
      {"Zero\u200Bwidth", "Zero\u200Bwidth"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    state.pending_requests.clear();
    state.sessions.clear();
    service_session();
    nlohmann::json description = {{"peer", c.name}, {"items", {{{"name", "a.txt"}, {"size", 1}}}}};
    service_lines({request_event("5", ev::request_incoming_of(description.dump()))});
    ASSERT_EQ(state.pending_requests.size(), 1u);
    EXPECT_EQ(state.pending_requests[0].peer, c.shown);
    ASSERT_TRUE(session("lan-recv:5"));
    EXPECT_EQ(session("lan-recv:5")->partner, c.shown);
  }

  // A pairing-code receive learns its peer's name from the connection.
  claim_session("recv:1", "482915");
  event("recv:1", ev::PeerConnected{"Eve\u202Edcba"});
  EXPECT_EQ(session("recv:1")->partner, "Eve\\u{202E}dcba");
  EXPECT_EQ(state.status_text, "接收端已连接：Eve\\u{202E}dcba");
}

}  // namespace
}  // namespace interpreter_test
