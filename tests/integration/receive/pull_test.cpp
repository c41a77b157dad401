// A real `pull` against senders written on the endpoint layer that take the puller's connection
// and open the transfer stream on it, found through the fake rendezvous service on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "core/ticket.h"
#include "fakes/fake_rendezvous.h"
#include "scripted_sender.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "unit/p2p/loopback.h"
#include "util/runtime.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct PullCase {
  std::string name;
  // The sender opens the transfer stream this long after it has taken the connection.
  std::chrono::milliseconds opens_after;
  // A strict sender closes the connection at any stream the puller opens.
  bool strict;
  // Whether the puller, having seen no stream for a while, asks with one of its own.
  bool asked;
};

// Neither a sender that opens its stream at once nor a strict one ever gets a stream from the
// puller; a sender still silent after a while is asked whether it sends, ignores the question as
// an unknown control stream, and sends all the same.
TEST(Pull, ReceivesFromASenderThatOpensTheTransferStream) {
  const PullCase cases[] = {
      {"a sender that opens its stream at once", 0ms, false, false},
      {"a strict sender that closes on a stream it did not open", 0ms, true, false},
      {"a sender that opens its stream at the end of a short wait", 300ms, true, false},
      {"a sender silent for longer, which ignores the question", 3500ms, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::FakeRendezvous fake;
    test_support::TempDir home, out;
    auto sender = p2p_test::loopback_endpoint({"kavri-zori/0"});
    fakes::FakeRoom room;
    room.ticket = engine::encode_ticket(p2p_test::loopback_addr(*sender));
    room.expires = std::chrono::steady_clock::now() + 10min;
    fake.put_room("PULL42", room);

    receive_test::Script script;
    script.items.push_back({engine::ItemKind::File, "pulled.txt", "sent to a puller\n"});
    script.items.push_back({engine::ItemKind::File, "second.bin",
                            test_support::random_bytes(300000, unsigned(&c - cases))});
    script.pause_before_stream = c.opens_after;
    script.peer_streams = std::make_shared<std::atomic<size_t>>(0);
    script.closes_on_peer_stream = c.strict;
    // The sender takes the puller's connection and sends on it, on the test's runtime.
    auto sent = std::async(std::launch::async, [&] {
      return rt::block_on(
          [](std::shared_ptr<p2p::Endpoint> ep,
             receive_test::Script s) -> asio::awaitable<receive_test::SenderRecord> {
            auto connection = co_await ep->accept();
            if (!connection) {
              receive_test::SenderRecord none;
              none.error = "no connection came";
              co_return none;
            }
            co_return co_await receive_test::run_scripted_sender_on(*connection, std::move(s));
          }(sender, script));
    });

    auto spec =
        test_support::engine({"pull", "--room", "pull42", "--out", out.path(), "--no-relay"});
    spec.env["HOME"] = home.path();
    test_support::use_rendezvous_only(spec, fake.url());
    spec.timeout = 60s;
    auto pulled = test_support::run_process(spec);
    ASSERT_EQ(sent.wait_for(30s), std::future_status::ready);
    auto record = sent.get();

    EXPECT_EQ(pulled.exit_status, 0) << pulled.out;
    EXPECT_EQ(record.verdict, "OKAY") << record.error.value_or("");
    EXPECT_EQ(test_support::read_file(fs::path(out.path()) / "pulled.txt"), "sent to a puller\n");
    EXPECT_EQ(test_support::read_file(fs::path(out.path()) / "second.bin"), script.items[1].data);
    EXPECT_EQ(script.peer_streams->load(), c.asked ? 1u : 0u);
    EXPECT_EQ(pulled.out.find("could not tell the peer that this side pulls"), std::string::npos)
        << pulled.out;
    rt::block_on(sender->close());
  }
}

}  // namespace
