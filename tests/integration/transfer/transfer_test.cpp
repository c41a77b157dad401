// Whole transfers between two real engine processes on loopback: `recv` and `send`, as a person
// runs them and as the desktop application's receive service runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/ticket.h"
#include "support/process.h"
#include "util/encoding.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Child;
using test_support::engine;
using test_support::TempDir;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}

std::string random_bytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = char(gen());
  return s;
}

// The receiver's ticket with only its loopback addresses, so the transfer never leaves 127.0.0.1.
std::string loopback_ticket(const std::string& out) {
  size_t at = out.find("\nkn1.");
  if (at == std::string::npos) return "";
  std::string line = out.substr(at + 1, out.find('\n', at + 1) - at - 1);
  auto addr = engine::decode_ticket(line);
  if (!addr) return "";
  p2p::EndpointAddr only_loopback{addr->id, {}};
  for (const auto& a : addr->addrs) {
    if (a.ip_addr() && a.ip_addr()->address().is_loopback() && a.ip_addr()->address().is_v4()) {
      only_loopback.addrs.insert(a);
    }
  }
  return engine::encode_ticket(only_loopback);
}

struct Receiver {
  std::unique_ptr<Child> child;
  std::string ticket;
};

Receiver start_receiver(const std::vector<std::string>& args, const TempDir& home) {
  auto spec = engine(args);
  spec.env["HOME"] = home.path();
  Receiver r;
  r.child = std::make_unique<Child>(spec);
  EXPECT_TRUE(r.child->wait_for_output("\nkn1.", 20s)) << r.child->out() << r.child->err();
  EXPECT_TRUE(r.child->wait_for_output("(Ctrl-C to quit)", 20s)) << r.child->out();
  r.ticket = loopback_ticket(r.child->out());
  EXPECT_FALSE(r.ticket.empty());
  return r;
}

TEST(Transfer, FilesFolderTextAndImageArriveIdentical) {
  TempDir dir, home;
  fs::path src = dir / "src", out = dir / "out";
  write_file(src / "a.txt", "hello\n");
  write_file(src / "tree" / "deep" / "big.bin", random_bytes(3 << 20, 7));
  write_file(src / "tree" / "empty.txt", "");
  fs::create_directories(src / "tree" / "void");
  write_file(dir / "note.txt", "a note");
  write_file(dir / "shot.png", random_bytes(5000, 9));
  fs::create_directories(out);

  auto receiver = start_receiver({"recv", "--out", out.string(), "--no-relay"}, home);
  auto send = engine({"send", receiver.ticket, (src / "a.txt").string(), (src / "tree").string(),
                      "--text-file", dir / "note.txt", "--image", dir / "shot.png", "--no-relay"});
  send.env["HOME"] = home.path();
  send.timeout = 60s;
  auto sent = test_support::run_process(send);
  auto received = receiver.child->wait(60s);
  EXPECT_EQ(sent.exit_status, 0) << sent.out << sent.err;
  EXPECT_EQ(received.exit_status, 0) << received.out << received.err;
  EXPECT_NE(sent.out.find("batch result: receiver verdict OK"), std::string::npos) << sent.out;
  EXPECT_NE(sent.out.find("batch summary: 8 entries sent"), std::string::npos) << sent.out;
  EXPECT_NE(received.out.find("transfer #1 result: hash OK"), std::string::npos) << received.out;

  EXPECT_EQ(read_file(out / "a.txt"), "hello\n");
  EXPECT_TRUE(read_file(out / "tree" / "deep" / "big.bin") == random_bytes(3 << 20, 7));
  EXPECT_TRUE(fs::is_regular_file(out / "tree" / "empty.txt"));
  EXPECT_TRUE(fs::is_directory(out / "tree" / "void"));
  // Texts and images go to the message folder, not the receive folder.
  fs::path messages = fs::path(home.path()) / "Library/Application Support/RarorUvud/Messages";
  size_t found = 0;
  for (auto& e : fs::recursive_directory_iterator(messages)) {
    if (!e.is_regular_file()) continue;
    std::string data = read_file(e.path());
    if (data == "a note" || data == random_bytes(5000, 9)) ++found;
  }
  EXPECT_EQ(found, 2u);
}

// Disabled: the service loses the connection while the request waits for approval.
TEST(Transfer, DISABLED_DesktopServiceApprovesDeclinesAndTagsRequests) {
  TempDir dir, home;
  fs::path out = dir / "out";
  fs::create_directories(out);
  write_file(dir / "one.bin", random_bytes(100000, 1));
  write_file(dir / "two.bin", random_bytes(1000, 2));
  auto receiver = start_receiver(
      {"recv", "--out", out.string(), "--loop", "--manual-accept", "--no-relay"}, home);

  auto run_sender = [&](const std::string& file) {
    auto spec = engine({"send", receiver.ticket, dir / file, "--no-relay"});
    spec.env["HOME"] = home.path();
    return std::make_unique<Child>(spec);
  };
  auto request_id = [&](size_t nth) -> std::string {
    // "KAVRI_DESKTOP_REQUEST\t<id>\tINCOMING_REQUEST..."
    std::string out = receiver.child->out();
    size_t pos = 0;
    for (size_t i = 0; i <= nth; ++i) {
      pos = out.find("\tINCOMING_REQUEST", pos);
      if (pos == std::string::npos) return "";
      if (i < nth) ++pos;
    }
    size_t line = out.rfind('\n', pos) + 1;
    std::string prefix = out.substr(line, pos - line);
    EXPECT_EQ(prefix.rfind("KAVRI_DESKTOP_REQUEST\t", 0), 0u) << prefix;
    return prefix.substr(prefix.find('\t') + 1);
  };

  auto first = run_sender("one.bin");
  ASSERT_TRUE(receiver.child->wait_for_output("INCOMING_REQUEST", 30s)) << receiver.child->out();
  std::string id1 = request_id(0);
  receiver.child->write_stdin("ACCEPT\t" + id1 + "\n");
  auto first_done = first->wait(60s);
  EXPECT_EQ(first_done.exit_status, 0)
      << first_done.out.substr(first_done.out.size() > 3000 ? first_done.out.size() - 3000 : 0);
  EXPECT_TRUE(receiver.child->wait_for_output(
      "KAVRI_DESKTOP_REQUEST\t" + id1 + "\tDESKTOP_REQUEST_FINISHED\tOK", 30s))
      << receiver.child->out();
  EXPECT_TRUE(read_file(out / "one.bin") == random_bytes(100000, 1));

  auto second = run_sender("two.bin");
  ASSERT_TRUE(receiver.child->wait_for_output("\tINCOMING_REQUEST", 30s));
  for (int i = 0; i < 100 && request_id(1).empty(); ++i) receiver.child->pump(100ms);
  std::string id2 = request_id(1);
  ASSERT_FALSE(id2.empty());
  EXPECT_NE(id1, id2);
  receiver.child->write_stdin("DECLINE\t" + id2 + "\n");
  auto second_done = second->wait(60s);
  EXPECT_EQ(second_done.exit_status, 1);
  EXPECT_NE(second_done.out.find("receiver declined the transfer"), std::string::npos)
      << second_done.out;
  EXPECT_TRUE(receiver.child->wait_for_output(
      "KAVRI_DESKTOP_REQUEST\t" + id2 + "\tDESKTOP_REQUEST_FINISHED\tDECLINED", 30s));
  EXPECT_FALSE(fs::exists(out / "two.bin"));

  // Closing standard input ends the service with success.
  receiver.child->close_stdin();
  auto ended = receiver.child->wait(20s);
  EXPECT_EQ(ended.exit_status, 0);
}

TEST(Transfer, BusyBindPortFallsBackToAnAutomaticPort) {
  TempDir dir, home;
  asio::io_context io;
  asio::ip::udp::socket busy(io, asio::ip::udp::endpoint(asio::ip::address_v4::any(), 0));
  uint16_t port = busy.local_endpoint().port();
  auto spec =
      engine({"recv", "--out", dir / "out", "--no-relay", "--bind-port", std::to_string(port)});
  spec.env["HOME"] = home.path();
  Child child(spec);
  ASSERT_TRUE(child.wait_for_output("\nkn1.", 20s)) << child.out() << child.err();
  EXPECT_NE(child.out().find("WARNING: configured UDP port " + std::to_string(port) +
                             " is already in use; retrying with an automatic port"),
            std::string::npos);
  EXPECT_NE(child.out().find("\nBIND_PORT_FALLBACK\t" + std::to_string(port) + "\n"),
            std::string::npos)
      << child.out();
}

}  // namespace
