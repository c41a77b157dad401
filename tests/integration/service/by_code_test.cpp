// Real engine processes that find each other through the fake rendezvous service on loopback: rooms
// created by the receiver, a receiver's fixed room code, sender-created rooms, identity codes, and
// what `pull` makes of the codes it is given. The fake keeps only the loopback addresses of every
// ticket it stores, so that no transfer leaves 127.0.0.1.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "core/ticket.h"
#include "fakes/fake_rendezvous.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "util/encoding.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Child;
using test_support::loopback_only;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// The text after `prefix` up to the end of its line, from the first line that starts with it.
std::string line_value(const std::string& out, const std::string& prefix) {
  std::smatch m;
  // Group 1 is the line break and group 2 the value: from "a\nroom code: AB12CD\n" it takes
  // "AB12CD". The prefix goes into the pattern unescaped, so it must hold no regex metacharacters.
  // A missing line and an empty value both give an empty string.
  std::regex re("(^|\n)" + prefix + "([^\n]*)");
  if (!std::regex_search(out, m, re)) return "";
  return m[2].str();
}

// Compares whole lines, so "TRANSFER_CANCELLED_BY_SENDER" does not count as "TRANSFER_CANCELLED",
// which a plain find would take for a match.
size_t count_lines(const std::string& out, const std::string& line) {
  size_t n = 0;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) n += l == line;
  return n;
}

bool logged(const fakes::FakeRendezvous& fake, const std::string& method, const std::string& path) {
  for (const auto& r : fake.requests()) {
    if (r.method == method && r.path == path) return true;
  }
  return false;
}

// Gives each test a fake service, a source folder, an output folder and a home of its own. `start`
// leaves a process running beside the test, while `send` blocks until its process has ended, so
// the side that waits for a peer has to be started first.
class ByCode : public ::testing::Test {
 public:
  ByCode() {
    fake_.set_ticket_filter(loopback_only);
    fs::create_directories(out_);
    write_file(src_ / "one.bin", "first file\n");
    write_file(src_ / "two.bin", std::string(300000, 'z'));
  }

  // The qualified call is needed: inside the class the plain name means this method. Each process
  // built here talks to the fake service and gets 60 seconds, which bounds a test whose peer never
  // comes.
  test_support::ProcessSpec engine(std::vector<std::string> args) {
    auto spec = test_support::engine(std::move(args));
    spec.env["HOME"] = home_.path();
    test_support::use_rendezvous_only(spec, fake_.url());
    spec.timeout = 60s;
    return spec;
  }

  std::unique_ptr<Child> start(std::vector<std::string> args,
                               std::map<std::string, std::optional<std::string>> env = {}) {
    auto spec = engine(std::move(args));
    for (auto& [k, v] : env) spec.env[k] = v;
    return std::make_unique<Child>(spec);
  }

  test_support::ProcessResult send(std::vector<std::string> args) {
    args.insert(args.begin(), "send");
    args.push_back("--no-relay");
    return test_support::run_process(engine(std::move(args)));
  }

  fakes::FakeRendezvous fake_;
  TempDir dir_, home_;
  // Built from dir_, which must therefore be declared above it; the constructor body then fills
  // src_ and creates out_.
  fs::path src_ = fs::path(dir_.path()) / "src";
  fs::path out_ = fs::path(dir_.path()) / "out";
};

TEST_F(ByCode, ReceiverRoomThenSendByItsCode) {
  auto receiver = start({"recv", "--room", "--out", out_.string(), "--no-relay"});
  // This has to come before the code is read, because out() holds only what the receiver has
  // printed so far.
  ASSERT_TRUE(receiver->wait_for_output("(Ctrl-C to quit)", 30s)) << receiver->out();
  std::string code = line_value(receiver->out(), "room code: ");
  // regex_match must cover the whole string, so a code that was not found, and so is empty, stops
  // the test here instead of failing later as a puzzling send.
  ASSERT_TRUE(std::regex_match(code, std::regex("[A-Z0-9]{6,8}"))) << receiver->out();

  auto sent = send({"--room", code, (src_ / "one.bin").string()});
  auto received = receiver->wait(60s);
  EXPECT_EQ(sent.exit_status, 0) << sent.out << sent.err;
  EXPECT_EQ(received.exit_status, 0) << received.out << received.err;
  EXPECT_NE(sent.out.find("batch result: receiver verdict OK"), std::string::npos) << sent.out;
  EXPECT_EQ(read_file(out_ / "one.bin"), "first file\n");
  EXPECT_TRUE(logged(fake_, "POST", "/room"));
  EXPECT_TRUE(logged(fake_, "GET", "/room/" + code));
  // The single-transfer receiver removes its room when it is done.
  EXPECT_FALSE(fake_.room(code));
}

TEST_F(ByCode, FixedRoomCodeServesRepeatedSends) {
  // The code is given as "kav-ri7", shown and stored as KAVRI7 and dialled as "kavri7": hyphens
  // and case do not count.
  auto receiver =
      start({"recv", "--loop", "--room-code", "kav-ri7", "--out", out_.string(), "--no-relay"});
  ASSERT_TRUE(receiver->wait_for_output("persistent receive room KAVRI7 is online", 30s))
      << receiver->out();
  std::string token = line_value(receiver->out(), "REMOTE_ROOM_TOKEN\t");
  EXPECT_EQ(token.size(), 48u) << receiver->out();
  auto room = fake_.room("KAVRI7");
  ASSERT_TRUE(room);
  EXPECT_TRUE(room->tokens.count(token));
  EXPECT_TRUE(room->ticket);

  for (const std::string name : {"one.bin", "two.bin"}) {
    auto sent = send({"--room", "kavri7", (src_ / name).string()});
    EXPECT_EQ(sent.exit_status, 0) << name << "\n" << sent.out << sent.err;
    EXPECT_EQ(read_file(out_ / name), read_file(src_ / name)) << name;
  }
  // --loop keeps the receiver serving after both sends; a receiver for a single transfer would
  // have ended with the first.
  EXPECT_FALSE(receiver->exited()) << receiver->out();
}

TEST_F(ByCode, HostRoomClaimedByAReceiver) {
  auto host = start({"host", "--room-code", "HOST42", "--no-relay"});
  // The host takes its plan on standard input: one line with the path in base64url, then a lone
  // "." that ends it.
  host->write_stdin("file\t" + util::base64url_encode((src_ / "two.bin").string()) + "\n.\n");
  // The claim below needs an existing room, so the host must have reported it before the receiver
  // starts.
  ASSERT_TRUE(host->wait_for_output("empty room ready", 30s)) << host->out() << host->err();
  EXPECT_TRUE(fake_.room("HOST42"));

  // Runs to its end in the foreground while the host, a process of its own, notices the claim and
  // dials the receiver. "host-42" stands for HOST42.
  auto received = test_support::run_process(
      engine({"recv", "--claim", "host-42", "--out", out_.string(), "--no-relay"}));
  auto hosted = host->wait(60s);
  EXPECT_EQ(received.exit_status, 0) << received.out << received.err;
  EXPECT_EQ(hosted.exit_status, 0) << hosted.out << hosted.err;
  EXPECT_NE(hosted.out.find("receiver claimed room; connecting to receiver endpoint"),
            std::string::npos)
      << hosted.out;
  EXPECT_NE(hosted.out.find("room HOST42 closed"), std::string::npos) << hosted.out;
  EXPECT_EQ(read_file(out_ / "two.bin"), read_file(src_ / "two.bin"));
  EXPECT_TRUE(logged(fake_, "PUT", "/room/HOST42"));
  EXPECT_FALSE(fake_.room("HOST42"));
}

// A receiver that claimed the room of a host that died waits only while the room lives, then
// says why it gives up.
TEST_F(ByCode, ClaimOfARoomWhoseHostDiedEndsWithTheRoom) {
  // Set before the host starts, so that it holds for the room the host makes. Six seconds must be
  // enough for the host to come up, be killed and have its room claimed, yet few enough that the
  // end of the room, not the process timeout, stops the receiver.
  fake_.set_room_lifetime(std::chrono::seconds(6));
  auto host = start({"host", "--room-code", "HOST43", "--no-relay"});
  host->write_stdin("file\t" + util::base64url_encode((src_ / "one.bin").string()) + "\n.\n");
  ASSERT_TRUE(host->wait_for_output("empty room ready", 30s)) << host->out() << host->err();
  // SIGKILL cannot be caught, so the host has no chance to remove its room as it does on a normal
  // end; the room stays with nobody behind it.
  kill(host->pid(), SIGKILL);
  host->wait(10s);
  auto started = std::chrono::steady_clock::now();
  auto received = test_support::run_process(
      engine({"recv", "--claim", "HOST43", "--out", out_.string(), "--no-relay"}));
  EXPECT_FALSE(received.timed_out);
  EXPECT_EQ(received.exit_status, 1) << received.out << received.err;
  EXPECT_NE(received.out.find("room claimed"), std::string::npos) << received.out;
  EXPECT_NE(received.out.find("ERROR: no sender connected before room HOST43 ended: room HOST43 "
                              "not found or expired (rooms live 10 minutes)"),
            std::string::npos)
      << received.out;
  // The room's six seconds and one look at it, not the minute the process was given.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

TEST_F(ByCode, IdentityCodeWithTheExpectedPeer) {
  auto receiver = start(
      {"recv", "--loop", "--identity-code", "abcde-12345", "--out", out_.string(), "--no-relay"},
      {{"KAVRI_IDENTITY_TOKEN_IPC", "1"}});
  ASSERT_TRUE(receiver->wait_for_output("REMOTE_IDENTITY_ONLINE\n", 30s)) << receiver->out();
  const std::string& out = receiver->out();
  std::string token = line_value(out, "REMOTE_IDENTITY_TOKEN\t");
  ASSERT_TRUE(fake_.identity("ABCDE12345"));
  EXPECT_EQ(token, fake_.identity("ABCDE12345")->token);
  // Whoever waits for the online line can then rely on the token being out already. A missing
  // token line gives npos, the largest size_t, and fails the comparison as well.
  EXPECT_LT(out.find("REMOTE_IDENTITY_TOKEN\t"), out.find("REMOTE_IDENTITY_ONLINE\n"));
  std::string id = line_value(out, "endpoint id: ");
  ASSERT_EQ(id.size(), 64u) << out;
  EXPECT_EQ(fake_.identity("ABCDE12345")->endpoint_id, id);

  auto sent = send({"--room", "ABCDE12345", "--expected-peer-id", id, (src_ / "one.bin").string()});
  EXPECT_EQ(sent.exit_status, 0) << sent.out << sent.err;
  EXPECT_EQ(read_file(out_ / "one.bin"), "first file\n");

  // Differs from the real id in exactly one character and keeps its length: an id starting "0ab"
  // becomes "1ab", one starting "7ab" becomes "0ab".
  std::string other = id;
  other[0] = other[0] == '0' ? '1' : '0';
  auto refused =
      send({"--room", "ABCDE12345", "--expected-peer-id", other, (src_ / "two.bin").string()});
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_NE(
      refused.out.find("ERROR: paired device identity changed; verify the receive code again"),
      std::string::npos)
      << refused.out;
  // two.bin has not been sent before in this test, so its absence shows that the refused send
  // delivered nothing.
  EXPECT_FALSE(fs::exists(out_ / "two.bin"));
}

// A receiver by room code, a sender of a folder of large sparse files, and the moment the
// receiver reports the first progress of its data. A folder makes the hashes stream with the
// items: each file is hashed just before its data goes out, so the files are kept small enough to
// hash at once even on a slow machine, and many enough that the transfer is still running when
// the test interrupts it.
struct Running {
  std::unique_ptr<Child> receiver, sender;
};

Running transfer_in_progress(ByCode& t, const fs::path& src, const fs::path& out,
                             std::vector<std::string> receiver_options = {}) {
  fs::create_directories(src / "big");
  // 64 files of 64 MiB make 4 GiB, which take almost no room on a file system with sparse files.
  // resize_file extends an existing file without writing data, which is why each one is first
  // created empty by a stream that closes at once.
  for (int i = 0; i < 64; ++i) {
    fs::path file = src / "big" / ("part" + std::to_string(i) + ".bin");
    { std::ofstream(file, std::ios::binary); }
    fs::resize_file(file, uint64_t(64) << 20);
  }
  std::vector<std::string> args = {"recv", "--room", "--out", out.string(), "--no-relay"};
  args.insert(args.end(), receiver_options.begin(), receiver_options.end());
  Running r;
  r.receiver = t.start(args);
  // EXPECT and not ASSERT, since a fatal assertion needs a function returning void. A failure is
  // recorded and the function goes on.
  EXPECT_TRUE(r.receiver->wait_for_output("(Ctrl-C to quit)", 30s)) << r.receiver->out();
  std::string code = line_value(r.receiver->out(), "room code: ");
  r.sender =
      t.start({"send", "--room", code, "--cancel-stdin", (src / "big").string(), "--no-relay"});
  // Any option given here is taken to make the receiver ask first: the request line is awaited and
  // answered. An option without that effect would fail after waiting 30 seconds.
  if (!receiver_options.empty()) {
    EXPECT_TRUE(r.receiver->wait_for_output("INCOMING_REQUEST\t", 30s)) << r.receiver->out();
    r.receiver->write_stdin("ACCEPT\n");
  }
  // Progress at the receiver shows that items are under way, so a cancel after it hits the
  // transfer itself and not the approval.
  EXPECT_TRUE(r.receiver->wait_for_output("item-progress-bytes: ", 60s))
      << r.receiver->out() << r.sender->out();
  return r;
}

TEST_F(ByCode, SenderCancelReachesTheReceiverOnce) {
  auto r = transfer_in_progress(*this, src_, out_);
  r.sender->write_stdin("CANCEL\n");
  auto sent = r.sender->wait(30s);
  auto received = r.receiver->wait(30s);
  EXPECT_EQ(sent.exit_status, 1) << sent.out;
  EXPECT_NE(sent.out.find("peer signal acknowledged: SenderCancelled"), std::string::npos)
      << sent.out;
  EXPECT_NE(sent.out.find("ERROR: transfer cancelled by sender"), std::string::npos) << sent.out;
  // Exactly one: the sender announces its cancel by a peer signal and also by the reason it closes
  // the connection with, and the receiver must not report it twice.
  EXPECT_EQ(count_lines(received.out, "TRANSFER_CANCELLED_BY_SENDER"), 1u) << received.out;
  // In name order part63 is the 61st of the 64 files, with part7, part8 and part9 after it, so
  // 3.75 GiB would have to arrive first. Its absence shows that the cancel cut the transfer short.
  EXPECT_FALSE(fs::exists(out_ / "big" / "part63.bin"));
}

TEST_F(ByCode, ReceiverCancelReachesTheSender) {
  auto r = transfer_in_progress(*this, src_, out_, {"--manual-accept"});
  r.receiver->write_stdin("CANCEL\n");
  auto received = r.receiver->wait(30s);
  auto sent = r.sender->wait(30s);
  // The receiver's own cancel is a clean end for it.
  EXPECT_EQ(received.exit_status, 0) << received.out;
  EXPECT_EQ(count_lines(received.out, "TRANSFER_CANCELLED"), 1u) << received.out;
  EXPECT_NE(received.out.find("peer signal acknowledged: ReceiverCancelled"), std::string::npos)
      << received.out;
  EXPECT_EQ(sent.exit_status, 1) << sent.out;
  // Each side has its own marker: the receiver prints the plain one for its own cancel, the sender
  // names the receiver. The zero count below makes sure the sender does not take the cancel for
  // its own.
  EXPECT_EQ(count_lines(sent.out, "TRANSFER_CANCELLED_BY_RECEIVER"), 1u) << sent.out;
  EXPECT_EQ(count_lines(sent.out, "TRANSFER_CANCELLED_BY_SENDER"), 0u) << sent.out;
  EXPECT_FALSE(fs::exists(out_ / "big" / "part63.bin"));
}

TEST_F(ByCode, PullFailuresNameTheCode) {
  fakes::FakeRoom empty;
  // A room created empty and holding no ticket looks like that of a host still waiting, so no host
  // process is needed here.
  empty.empty_created = true;
  empty.expires = std::chrono::steady_clock::now() + 10min;
  fake_.put_room("EMPTY1", empty);
  // The copy is still marked as created empty, but it holds a ticket, so `pull` gets as far as
  // reading it; "!" is outside the base64url alphabet.
  fakes::FakeRoom garbled = empty;
  garbled.ticket = "kn1.!!";
  fake_.put_room("GARBL1", garbled);
  fakes::FakeIdentity away;
  away.name = "Desk";
  away.endpoint_id = std::string(64, 'a');
  away.ticket = "kn1.x";
  away.token = fakes::FakeRendezvous::new_token();
  away.last_seen_secs = 75;
  fake_.put_identity("AWAY000001", away);

  // Codes may be typed in lower case or with a hyphen, and the errors name them in their stored
  // form. GARBL1 goes without this prefix: its code is resolved, and only the ticket in the room
  // fails.
  const std::string kResolve = "ERROR: resolve sender room code or identity code: ";
  struct Case {
    std::string code;
    std::string error;
  } cases[] = {
      {"zzz999", kResolve + "room ZZZ999 not found or expired (rooms live 10 minutes)"},
      {"EMPTY1", kResolve +
                     "room EMPTY1 belongs to a sender waiting for its receiver (made by host): "
                     "receive from it with recv --claim EMPTY1"},
      {"away-000001", kResolve + "identity code AWAY000001 is offline (last seen 75 seconds ago)"},
      {"GARBL1", "ERROR: sender room contains an invalid ticket: ticket is not valid base64url"},
  };
  for (const auto& c : cases) {
    auto r = test_support::run_process(
        engine({"pull", "--room", c.code, "--out", out_.string(), "--no-relay"}));
    EXPECT_EQ(r.exit_status, 1) << c.code;
    EXPECT_NE(r.out.find(c.error), std::string::npos) << c.code << "\n" << r.out;
  }
}

// `pull` of a code that leads elsewhere says which command takes it, at once: a host's room
// holds no ticket yet, and a receiver's room or identity code leads to a receiver that waits to
// be sent to just as the puller does. The receivers stay available for a real send.
TEST_F(ByCode, PullOfAnotherKindOfCodeSaysWhichCommandItIsFor) {
  fakes::FakeRoom empty;
  empty.empty_created = true;
  empty.expires = std::chrono::steady_clock::now() + 10min;
  fake_.put_room("HOSTED", empty);
  // The receivers store into folders of their own below out_, while the pulls are given out_
  // itself; a file stored by a pull would show up beside "room" and "identity".
  auto room_receiver =
      start({"recv", "--room", "--loop", "--out", (out_ / "room").string(), "--no-relay"});
  auto identity_receiver = start({"recv", "--loop", "--identity-code", "abcde-12345", "--out",
                                  (out_ / "identity").string(), "--no-relay"},
                                 {{"KAVRI_IDENTITY_TOKEN_IPC", "1"}});
  ASSERT_TRUE(room_receiver->wait_for_output("(Ctrl-C to quit)", 30s)) << room_receiver->out();
  ASSERT_TRUE(identity_receiver->wait_for_output("REMOTE_IDENTITY_ONLINE\n", 30s))
      << identity_receiver->out();
  const std::string code = line_value(room_receiver->out(), "room code: ");
  ASSERT_FALSE(code.empty()) << room_receiver->out();

  struct Case {
    std::string code;
    std::string error;
    Child* receiver;
  } cases[] = {
      {"hosted",
       "ERROR: resolve sender room code or identity code: room HOSTED belongs to a "
       "sender waiting for its receiver (made by host): receive from it with recv "
       "--claim HOSTED",
       nullptr},
      {code,
       "ERROR: room " + code +
           " belongs to a receiver waiting for its sender (made by recv "
           "--room): send to it with send --room " +
           code,
       room_receiver.get()},
      {"abcde-12345",
       "ERROR: identity code ABCDE12345 belongs to a receiver waiting for its "
       "senders (made by recv --identity-code): send to it with send --room "
       "ABCDE12345",
       identity_receiver.get()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const auto started = std::chrono::steady_clock::now();
    auto r = test_support::run_process(
        engine({"pull", "--room", c.code, "--out", out_.string(), "--no-relay"}));
    EXPECT_EQ(r.exit_status, 1) << r.out;
    // The newline requires the message to end there, with nothing added after the command it
    // recommends.
    EXPECT_NE(r.out.find(c.error + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("sender closed before starting the transfer"), std::string::npos) << r.out;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    if (!c.receiver) continue;
    // The receiver has noted the pull, and the send that follows must still find it serving: a
    // pull must not use up a --loop receiver.
    EXPECT_TRUE(c.receiver->wait_for_output("dialled this receiver to be sent to (pull)", 10s))
        << c.receiver->out();
    auto sent = send({"--room", c.code, (src_ / "one.bin").string()});
    EXPECT_EQ(sent.exit_status, 0) << sent.out;
  }
  EXPECT_EQ(read_file(out_ / "room" / "one.bin"), "first file\n");
  EXPECT_EQ(read_file(out_ / "identity" / "one.bin"), "first file\n");
  // The pulls stored nothing.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(out_)) names.push_back(e.path().filename().string());
  // The order of a directory_iterator is unspecified, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"identity", "room"}));
}

// A service that misbehaves is told as it is: an answer that is not the service's (a proxy's or
// captive portal's page) is named as such, a "429 Too Many Requests" is waited out for the time
// it asks (when that is short) and said, and a code of the wrong kind says which command it is
// for.
TEST_F(ByCode, MisbehavingServiceIsToldAsItIs) {
  const std::string page = "<html><body>Please log in to the hotel network</body></html>";
  {
    SCOPED_TRACE("a page instead of the service's answer");
    fakes::Scripted portal;
    portal.method = "POST";
    portal.path_prefix = "/room";
    portal.headers = {{"Content-Type", "text/html"}};
    portal.body = page;
    // Meant for one request only: the `recv` started after this block creates its room through the
    // same POST and needs the normal answer.
    fake_.script(portal);
    auto r =
        test_support::run_process(engine({"recv", "--room", "--out", out_.string(), "--no-relay"}));
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_NE(r.out.find("create response is not JSON: the answer is not the rendezvous "
                         "service's (200 OK, text/html): \"" +
                         page + "\""),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("X-Edit-Token"), std::string::npos) << r.out;
  }
  auto receiver = start({"recv", "--room", "--loop", "--out", out_.string(), "--no-relay"});
  ASSERT_TRUE(receiver->wait_for_output("(Ctrl-C to quit)", 30s)) << receiver->out();
  const std::string code = line_value(receiver->out(), "room code: ");
  // The next look-up of a room is answered "429 Too Many Requests" with this Retry-After.
  auto rate_limit_next_lookup = [&](const std::string& retry_after) {
    fakes::Scripted busy;
    busy.method = "GET";
    busy.path_prefix = "/room/";
    busy.status = 429;
    busy.headers = {{"Retry-After", retry_after}};
    busy.body = R"({"error":"slow down"})";
    fake_.script(busy);
    return std::chrono::steady_clock::now();
  };
  {
    SCOPED_TRACE("a short rate limit");
    const auto started = rate_limit_next_lookup("1");
    auto sent = send({"--room", code, (src_ / "one.bin").string()});
    EXPECT_EQ(sent.exit_status, 0) << sent.out;
    // At least the second asked for must pass; the message alone would not show that the sender
    // really waited.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1s);
    EXPECT_NE(sent.out.find("rendezvous service is rate limiting GET /room (429 Too Many "
                            "Requests); waiting 1s as it asks (1/3)"),
              std::string::npos)
        << sent.out;
    EXPECT_EQ(read_file(out_ / "one.bin"), "first file\n");
  }
  {
    SCOPED_TRACE("a rate limit too long to wait for");
    // 900 seconds is more than the sender will sit out: it must give up within 10, and its error
    // carries the "slow down" text of the scripted body.
    const auto started = rate_limit_next_lookup("900");
    auto sent = send({"--room", code, (src_ / "two.bin").string()});
    EXPECT_EQ(sent.exit_status, 1) << sent.out;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_NE(sent.out.find("WARNING: rendezvous service is still rate limiting GET /room (429 "
                            "Too Many Requests, retry after 900s); giving up"),
              std::string::npos)
        << sent.out;
    EXPECT_NE(sent.out.find("fetch room failed: 429 Too Many Requests slow down"),
              std::string::npos)
        << sent.out;
  }
  {
    SCOPED_TRACE("a host's code given to send");
    fakes::FakeRoom empty;
    empty.empty_created = true;
    empty.expires = std::chrono::steady_clock::now() + 10min;
    // `send` must give the same advice as `pull` does for such a room: it needs the ticket of a
    // receiver, and a room just made by a host has none.
    fake_.put_room("HOSTED", empty);
    auto sent = send({"--room", "HOSTED", (src_ / "one.bin").string()});
    EXPECT_EQ(sent.exit_status, 1) << sent.out;
    EXPECT_NE(sent.out.find("room HOSTED belongs to a sender waiting for its receiver (made by "
                            "host): receive from it with recv --claim HOSTED"),
              std::string::npos)
        << sent.out;
  }
}

}  // namespace
