// Two real processes on 127.0.0.1 (the test driver built on the engine's endpoint set-up): ticket
// dial with pinned ids, two concurrent streams, the dialler's close reason seen by the acceptor;
// refused dials; the fixed-port fallback.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "p2p/keys.h"
#include "util/encoding.h"

namespace {

// Path of the helper program that each Child runs; the build passes its directory in as a macro.
const std::string kPeer = std::string(KAVRI_TEST_BINARY_DIR) + "/kavri-p2p-peer";

// A child process with its standard output (and error) read line by line.
class Child {
 public:
  // Forks and runs the helper with `args`, sending both its output streams into one pipe, so lines
  // from either come back through line(). If pipe() fails, pid_ and fd_ stay -1 and the destructor
  // does nothing.
  Child(std::vector<std::string> args, std::vector<std::string> env = {}) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      dup2(fds[1], 2);
      close(fds[0]);
      // putenv() keeps the pointer instead of copying the text. That works because `env` lives in
      // the forked copy until execv() replaces the image, and the test process's own environment
      // is untouched.
      for (auto& e : env) putenv(e.data());
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(kPeer.c_str()));
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(kPeer.c_str(), argv.data());
      // Reached when execv() fails. _exit() skips the exit handlers and stream buffers inherited
      // from the test process, and 127 then shows up as the result of wait().
      _exit(127);
    }
    // The parent has to drop its copy of the write end, or read() would never report end of file
    // after the child ends.
    close(fds[1]);
    fd_ = fds[0];
  }
  ~Child() {
    // After wait() the pid has been reaped and may belong to another process, so the kill is
    // skipped.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }

  // The next line, or none when the process ended or `timeout` passed.
  std::optional<std::string> line(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    // The deadline is fixed once, so output that trickles in without a newline can't extend the
    // wait.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      auto nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string out = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        // Lines enter the log as they are handed out; buffered text that nobody has read yet is
        // not part of seen().
        all_ += out + "\n";
        return out;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      // A timeout or an interrupted poll goes back to the top, where the remaining time decides
      // whether to give up.
      if (poll(&p, 1, int(left.count())) <= 0) continue;
      char buf[4096];
      ssize_t n = read(fd_, buf, sizeof(buf));
      // End of file or a read error. Text left without a newline stays in buffer_ and is not
      // returned.
      if (n <= 0) return std::nullopt;
      buffer_.append(buf, size_t(n));
    }
  }
  // Reads until a line starts with `prefix`; returns the rest of that line.
  std::optional<std::string> expect(const std::string& prefix) {
    // Lines that don't match are consumed, so expectations must follow the order in which the
    // child prints. Each line gets a fresh 20 s, which makes the total wait longer for a chatty
    // child.
    while (auto l = line()) {
      if (l->rfind(prefix, 0) == 0) return l->substr(prefix.size());
    }
    return std::nullopt;
  }
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    // A child ended by a signal gives -1, which no normal exit code can equal. The wait has no
    // time limit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& seen() const { return all_; }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  bool exited_ = false;
  std::string buffer_, all_;
};

// Builds a seed of 32 equal bytes, stores the matching public id in `id_hex` and returns the
// environment entry that hands the seed to a child. The id is therefore known before the process
// prints anything.
std::string secret_env(uint8_t fill, std::string* id_hex) {
  std::array<uint8_t, 32> seed;
  seed.fill(fill);
  *id_hex = p2p::SecretKey(seed).public_key().to_hex();
  return "KAVRI_ENDPOINT_SECRET=" + util::hex(seed);
}

TEST(PeerProcesses, DialByTicketVerifiesIdsAndCarriesTheCloseReason) {
  std::string listener_id, dialler_id;
  Child listener({"listen", "--no-relay"}, {secret_env(0x11, &listener_id)});
  auto ticket = listener.expect("TICKET ");
  ASSERT_TRUE(ticket) << listener.seen();
  Child dialler({"dial", *ticket, "--no-relay", "--bytes", "3000000"},
                {secret_env(0x22, &dialler_id)});
  // expect() returns an optional, and an empty one never equals a string, so a timeout fails here
  // as well as a wrong id.
  EXPECT_EQ(dialler.expect("CONNECTED "), listener_id) << dialler.seen();
  EXPECT_EQ(dialler.expect("STREAMS "), "ok") << dialler.seen();
  EXPECT_EQ(dialler.wait(), 0);
  // The listener's lines have been waiting in its pipe and are read after the dialler has exited,
  // in the order they were printed.
  EXPECT_EQ(listener.expect("ACCEPTED "), dialler_id) << listener.seen();
  EXPECT_EQ(listener.expect("PEER_CLOSED "), "closed by peer: done (code 0)") << listener.seen();
  EXPECT_EQ(listener.expect("CLOSED_WITH_DONE "), "true");
  EXPECT_EQ(listener.wait(), 0);
}

TEST(PeerProcesses, RefusedDialsFailClearlyWithoutHanging) {
  std::string listener_id, other_id;
  Child listener({"listen", "--no-relay"}, {secret_env(0x33, &listener_id)});
  auto ticket = listener.expect("TICKET ");
  ASSERT_TRUE(ticket) << listener.seen();
  // Called just for the id it stores; the returned entry is dropped and no child in this test runs
  // under that identity.
  secret_env(0x44, &other_id);
  // The same addresses under another endpoint id.
  auto json = util::base64url_decode(ticket->substr(4));
  ASSERT_TRUE(json);
  std::string text(json->begin(), json->end());
  // If the listener's id were not in the decoded ticket, find() would give npos and replace()
  // would throw, so an unchanged ticket can't slip through.
  text.replace(text.find(listener_id), listener_id.size(), other_id);
  std::string wrong_id_ticket = "kn1." + util::base64url_encode(text);

  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"dial", wrong_id_ticket, "--no-relay"}, "does not match the expected id " + other_id},
      {{"dial", *ticket, "--no-relay", "--alpn", "kavri-zori/other"}, "no_application_protocol"},
  };
  for (const auto& c : cases) {
    auto started = std::chrono::steady_clock::now();
    Child dialler(c.args);
    auto error = dialler.expect("ERROR: ");
    ASSERT_TRUE(error) << dialler.seen();
    EXPECT_NE(error->find(c.error), std::string::npos) << *error;
    EXPECT_EQ(dialler.wait(), 1);
    // Tighter than the 20 s that line() allows, so a refusal that arrives late still fails the
    // test.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  }
}

TEST(PeerProcesses, BusyFixedPortFallsBackToAnAutomaticPort) {
  int holder = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in `sin` is zero, so the kernel picks a free one, and getsockname() then reads it
  // back. The socket stays open until the peer has finished, which keeps that port busy
  // throughout.
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&sin), sizeof(sin)), 0);
  socklen_t len = sizeof(sin);
  getsockname(holder, reinterpret_cast<sockaddr*>(&sin), &len);
  std::string port = std::to_string(ntohs(sin.sin_port));

  Child peer({"bind", "--no-relay", "--bind-port", port});
  EXPECT_TRUE(peer.expect("WARNING: configured UDP port " + port +
                          " is already in use; retrying with an automatic port"))
      << peer.seen();
  EXPECT_TRUE(peer.expect("BIND_PORT_FALLBACK\t" + port)) << peer.seen();
  auto bound = peer.expect("BOUND ");
  ASSERT_TRUE(bound) << peer.seen();
  // The fallback must report a real port: neither the busy one nor the 0 that asks for an
  // automatic choice.
  EXPECT_NE(*bound, port);
  EXPECT_NE(*bound, "0");
  EXPECT_EQ(peer.wait(), 0);
  close(holder);
}

}  // namespace
