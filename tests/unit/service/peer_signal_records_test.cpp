// What the peer signal listeners keep per connection lasts only as long as the connection: a
// receive service that sees many failed or cancelled transfers keeps no entry of the ended ones.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "p2p/endpoint.h"
#include "service/peer_signal.h"
#include "unit/p2p/loopback.h"
#include "util/runtime.h"

namespace {

using namespace std::chrono_literals;
using service::PeerSignalKind;

constexpr const char* kTransferAlpn = "kavri-zori/0";

struct SignalPair {
  std::shared_ptr<p2p::Endpoint> a = p2p_test::loopback_endpoint({});
  std::shared_ptr<p2p::Endpoint> b = p2p_test::loopback_endpoint({kTransferAlpn});
  std::optional<p2p::Connection> dialer;
  std::optional<p2p::Connection> acceptor;
};

asio::awaitable<void> connect(SignalPair& p) {
  p2p::EndpointAddr addr{p.b->id(), {}};
  addr.add_ip(p.b->bound_sockets().front());
  using namespace asio::experimental::awaitable_operators;
  auto [dialled, accepted] = co_await (p.a->connect(addr, kTransferAlpn) && p.b->accept());
  EXPECT_TRUE(dialled) << dialled.error().chain();
  EXPECT_TRUE(accepted);
  if (dialled) p.dialer = std::move(*dialled);
  if (accepted) p.acceptor = std::move(*accepted);
}

size_t records_after_connections_end() {
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (service::peer_signal_record_count() > 0 && std::chrono::steady_clock::now() < deadline) {
    rt::block_on(rt::sleep_for(20ms));
  }
  return service::peer_signal_record_count();
}

TEST(PeerSignalRecords, EntriesGoWithTheirConnection) {
  struct Case {
    const char* name;
    bool failure_signal;  // the receiver tells the sender why it failed
    bool sender_cancel;   // the receiver prints the sender's cancel
  } cases[] = {
      {"failed transfer", true, false},
      {"cancelled transfer", false, true},
      {"both on one connection", true, true},
  };
  ASSERT_EQ(records_after_connections_end(), 0u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      SignalPair p;
      rt::block_on(connect(p));
      ASSERT_TRUE(p.dialer && p.acceptor);
      service::spawn_peer_signal_listener(*p.dialer).detach();
      if (c.failure_signal) {
        rt::block_on(
            service::send_peer_signal(*p.acceptor, PeerSignalKind::ReceiverFailed, "disk full"));
        EXPECT_EQ(service::received_failure_reason(*p.dialer), "disk full");
      }
      if (c.sender_cancel) service::log_sender_cancelled_once(*p.acceptor);
      EXPECT_GT(service::peer_signal_record_count(), 0u);
      p.dialer->close(0, "done");
      rt::block_on(p.a->close());
      rt::block_on(p.b->close());
    }
    EXPECT_EQ(records_after_connections_end(), 0u);
  }
}

}  // namespace
