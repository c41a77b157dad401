// Peers whose QUIC handshake fails, against a real `recv` on 127.0.0.1: dials from an endpoint in
// this process that offer another protocol or expect another key. The sequential loop counts them
// and gives up after eight in a row; the desktop receive service reports each as a failed request.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/ticket.h"
#include "p2p/endpoint.h"
#include "scripted_sender.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "unit/p2p/loopback.h"
#include "util/runtime.h"

namespace {

using namespace std::chrono_literals;

// Runs a real receiver, makes a set number of handshakes fail against it and checks what it prints
// and whether it goes on, for each receive mode in a table. Each case takes the ticket from the
// receiver's output, reduces it to loopback addresses and dials it from one endpoint in this
// process. The dials run one after another, so the receiver's failure counter advances in a known
// order. The case's `then` value selects how the run ends and which output is collected. That
// output must contain the expected lines in order and none of the excluded ones.
size_t count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// Whether `needles` appear in `text` one after another, in this order.
bool in_order(const std::string& text, const std::vector<std::string>& needles) {
  // Each search starts behind the previous match, so other text may lie between the needles, and a
  // needle listed twice must occur twice.
  size_t at = 0;
  for (const auto& n : needles) {
    at = text.find(n, at);
    if (at == std::string::npos) return false;
    at += n.size();
  }
  return true;
}

// Dials `receiver` so that the receiver's side of the handshake fails: the odd dials offer a
// protocol the receiver does not speak, the even ones expect another endpoint's key and abort.
void fail_handshake(p2p::Endpoint& dialler, p2p::EndpointAddr receiver, int n) {
  std::string alpn = "kavri-zori/0";
  // Only one thing is wrong per dial: an odd one keeps the right key, an even one keeps the right
  // protocol. `receiver` is a copy, so replacing its key does not affect the caller's ticket or
  // the next dial.
  if (n % 2 == 1) {
    alpn = "kavri-zori/other";
  } else {
    receiver.id = p2p::SecretKey::generate().public_key();
  }
  // Blocking until the dial has ended keeps the failures from overlapping.
  auto connected = rt::block_on(dialler.connect(receiver, alpn));
  EXPECT_FALSE(connected) << "dial " << n << " completed its handshake";
}

// What is expected of the receiver once the failing dials are done: it still takes a file, it
// exits with status 1, it keeps running, or it serves until its standard input is closed.
enum class Then { Transfer, ExitWithError, KeepListening, CloseInput };

struct FailureCase {
  std::string name;
  std::vector<std::string> args;
  int failures;
  Then then;
  std::vector<std::string> lines;  // expected on standard output, in this order
  std::vector<std::string> absent;
};

TEST(HandshakeFailures, ReceiveLoopsReportFailedHandshakesAndKeepListening) {
  const std::string failed = "incoming QUIC handshake failed (";
  const std::string retry = "); keeping listener open for retry: ";
  const std::string desktop_error =
      "\tDESKTOP_REQUEST_FINISHED\tERROR\tincoming connection handshake: ";
  // The counts sit around the limit of eight. Seven leave the receiver able to take a file, and
  // eight end a single receive. With --loop, nine show that the counter restarts: the eighth ends
  // the first pass, and the ninth is reported as 1/8 of a second pass that still waits for
  // transfer #1. With --manual-accept there is no shared counter, so nine failures give nine
  // separate errors. "handshake failed" belongs to the odd dials and "peer closed" to the even
  // ones.
  const FailureCase cases[] = {
      {"seven failures, then a transfer",
       {"recv"},
       7,
       Then::Transfer,
       {failed + "1/8" + retry + "handshake failed: ", failed + "2/8" + retry + "peer closed",
        failed + "7/8" + retry, "transfer #1 result: hash OK"},
       {failed + "8/8"}},
      {"eight failures end the single receive",
       {"recv"},
       8,
       Then::ExitWithError,
       {failed + "8/8" + retry, "ERROR: too many incoming connection handshake failures: "},
       {}},
      {"eight failures end only the pass in loop mode",
       {"recv", "--loop"},
       9,
       Then::KeepListening,
       {"=== waiting for transfer #1 ===", failed + "8/8" + retry,
        "connection failed: too many incoming connection handshake failures: ", "(still listening)",
        "=== waiting for transfer #1 ===", failed + "1/8" + retry},
       {failed + "9/8"}},
      {"the desktop service fails each request on its own",
       {"recv", "--loop", "--manual-accept"},
       9,
       Then::CloseInput,
       {desktop_error + "handshake failed: ", desktop_error + "peer closed"},
       {failed, "too many incoming connection handshake failures"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir home, out;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--out", out.path(), "--no-relay"});
    auto spec = test_support::engine(args);
    spec.env["HOME"] = home.path();
    test_support::Child recv(spec);
    ASSERT_TRUE(recv.wait_for_output("(Ctrl-C to quit)", 60s)) << recv.out() << recv.err();
    const std::string& text = recv.out();
    // The match begins at the newline before the ticket, so the ticket starts one further on. With
    // that newline at 20 and the next at 90, the ticket is the 69 characters from 21 to 89.
    const size_t at = text.find("\nkn1.");
    ASSERT_NE(at, std::string::npos) << text;
    auto ticket = engine::decode_ticket(
        test_support::loopback_only(text.substr(at + 1, text.find('\n', at + 1) - at - 1)));
    ASSERT_TRUE(ticket);

    // The same endpoint makes the failing dials and, in the first case, sends the file, so earlier
    // failures must not count against the peer.
    auto dialler = p2p_test::loopback_endpoint({});
    for (int n = 1; n <= c.failures; ++n) fail_handshake(*dialler, *ticket, n);

    std::string seen;
    switch (c.then) {
      case Then::Transfer: {
        receive_test::Script script;
        script.items.push_back({engine::ItemKind::File, "after.txt", "after the failures"});
        auto sender = rt::block_on(receive_test::run_scripted_sender(dialler, *ticket, script));
        EXPECT_EQ(sender.verdict, "OKAY");
        auto done = recv.wait(60s);
        EXPECT_EQ(done.exit_status, 0) << done.out;
        seen = done.out;
        break;
      }
      case Then::ExitWithError: {
        auto done = recv.wait(60s);
        EXPECT_EQ(done.exit_status, 1) << done.out;
        seen = done.out;
        break;
      }
      case Then::KeepListening: {
        auto deadline = std::chrono::steady_clock::now() + 30s;
        // The second "1/8" can appear only after the ninth dial has been counted in a new pass. If
        // it never comes, the loop ends at the deadline and the ordered check below fails.
        while (count(recv.out(), failed + "1/8") < 2 && std::chrono::steady_clock::now() < deadline)
          recv.pump(50ms);
        EXPECT_FALSE(recv.exited()) << recv.out();
        seen = recv.out();
        break;
      }
      case Then::CloseInput: {
        auto deadline = std::chrono::steady_clock::now() + 30s;
        // Waits for one error per dial before closing the input, as the output may lag behind the
        // dials. The exact comparison afterwards also catches a dial reported twice.
        while (count(recv.out(), desktop_error) < size_t(c.failures) &&
               std::chrono::steady_clock::now() < deadline)
          recv.pump(50ms);
        EXPECT_EQ(count(recv.out(), desktop_error), size_t(c.failures)) << recv.out();
        // The end of its input is what tells this mode to stop, and it must then exit with status
        // 0 despite the failed requests.
        recv.close_stdin();
        auto done = recv.wait(30s);
        EXPECT_EQ(done.exit_status, 0) << done.out;
        seen = done.out;
        break;
      }
    }
    EXPECT_TRUE(in_order(seen, c.lines)) << seen;
    for (const auto& a : c.absent) EXPECT_EQ(seen.find(a), std::string::npos) << a << "\n" << seen;
    rt::block_on(dialler->close());
  }
}

}  // namespace
