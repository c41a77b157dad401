// The receive command as a host that embeds the engine runs it: with its own approval-command feed
// and, for the LAN loop, a receiver identity whose secret becomes the endpoint's key. A real `send`
// process sends to it over loopback; the host answers each request through the feed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/output.h"
#include "core/ticket.h"
#include "engine/commands.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "util/encoding.h"
#include "util/runtime.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using engine::AndroidTransferCommand;
using test_support::TempDir;

constexpr std::array<uint8_t, 32> kSeed = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
                                           7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};

// The lines the embedded receive prints, as the host's log subscription sees them.
class HostLog {
 public:
  HostLog() : logs_(engine::log_event_sender().subscribe()) {}

  // The first line, from the start, that begins with `start`, once it has been printed.
  std::optional<engine::AndroidLogEvent> find(const std::string& start,
                                              std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      while (auto e = logs_.try_recv()) events_.push_back(std::move(*e));
      for (const auto& e : events_) {
        if (e.line.rfind(start, 0) == 0) return e;
      }
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(20ms);
    }
  }
  std::string all() const {
    std::string text;
    for (const auto& e : events_) text += e.line + "\n";
    return text;
  }

 private:
  engine::LogEventChannel::Subscription logs_;
  std::vector<engine::AndroidLogEvent> events_;
};

struct EmbeddingCase {
  std::string name;
  bool lan_identity;  // with it the LAN loop runs; without it the sequential loop
  bool accept;
  std::string receiver_line;  // the line that begins the receiver's account of the request
  std::string sender_error;   // empty: the send succeeds
  std::string run_error;      // the error the receive command ends with once the feed closes
};

TEST(RecvEmbedding, HostFeedAnswersRequestsOnTheLoopItsInputsChoose) {
  setenv("KAVRI_PORT_MAPPING", "off", 1);
  const std::vector<EmbeddingCase> cases = {
      {"LAN loop, accepted", true, true, "transfer #", "",
       "Android receive approval channel closed"},
      {"LAN loop, declined: no transfer, the loop goes on", true, false,
       "incoming connection ended without a completed transfer",
       "ERROR: receiver declined the transfer", "Android receive approval channel closed"},
      {"sequential loop, declined: the host hears its user's decline as a failure", false, false,
       "receiver declined incoming transfer", "ERROR: receiver declined the transfer",
       "Android user declined incoming transfer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir, home;
    const fs::path out = fs::path(dir.path()) / "out";
    fs::create_directories(out);
    test_support::write_file(fs::path(dir.path()) / "note.bin", "embedded");
    setenv("HOME", home.path().c_str(), 1);

    HostLog log;
    auto feed = std::make_shared<engine::AndroidCommandQueue>(rt::Runtime::get().executor());
    engine::RecvOptions options;
    options.out_dir = out.string();
    options.manual_accept = true;
    options.relay.kind = engine::RelayChoice::Kind::NoRelay;
    options.command_feed = feed;
    if (c.lan_identity) {
      engine::AndroidReceiverIdentity identity;
      identity.secret_key_hex = util::hex(kSeed);
      identity.device_name = "Embedded phone";
      options.lan_identity = identity;
    }
    // The host's own thread runs the receive command until the host closes its feed.
    struct HostThread {
      std::shared_ptr<engine::AndroidCommandQueue> feed;
      std::optional<util::Result<void>> ended;
      std::thread thread;
      util::Result<void> stop() {
        feed->close();
        if (thread.joinable()) thread.join();
        return ended ? *ended : util::Result<void>(util::fail("the receive command never ended"));
      }
      ~HostThread() { stop(); }
    } host{feed, std::nullopt, {}};
    host.thread =
        std::thread([&] { host.ended = rt::block_on(engine::run_recv(std::move(options))); });

    auto ticket_line = log.find("kn1.", 60s);
    ASSERT_TRUE(ticket_line) << log.all() << host.stop().error().chain();
    auto addr = engine::decode_ticket(ticket_line->line);
    ASSERT_TRUE(addr);
    if (c.lan_identity) {
      // The identity's secret is the endpoint's key.
      EXPECT_EQ(addr->id, p2p::SecretKey(kSeed).public_key());
      // The loop says so once it is listening, a moment after the ticket.
      EXPECT_TRUE(log.find("Android LAN receiver supports up to 4 simultaneous incoming", 20s));
    }
    auto spec = test_support::engine({"send", test_support::loopback_only(ticket_line->line),
                                      (fs::path(dir.path()) / "note.bin").string(), "--no-relay"});
    spec.env["HOME"] = home.path();
    test_support::Child sender(spec);

    auto request = log.find("INCOMING_REQUEST\t", 60s);
    ASSERT_TRUE(request) << log.all();
    feed->push(AndroidTransferCommand{request->request_id, c.accept, false});
    auto sent = sender.wait(60s);
    auto account = log.find(c.receiver_line, 60s);
    EXPECT_TRUE(account) << log.all();
    if (c.sender_error.empty()) {
      EXPECT_EQ(sent.exit_status, 0) << sent.out;
      EXPECT_EQ(test_support::read_file(out / "note.bin"), "embedded");
      EXPECT_NE(account->line.find(" result: hash OK"), std::string::npos) << account->line;
    } else {
      EXPECT_EQ(sent.exit_status, 1) << sent.out;
      EXPECT_NE(sent.out.find(c.sender_error), std::string::npos) << sent.out;
      EXPECT_FALSE(fs::exists(out / "note.bin"));
    }

    auto ended = host.stop();
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().chain(), c.run_error);
  }
}

}  // namespace
