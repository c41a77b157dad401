// The receiver and sender processes of the transfer tests: a `recv` started and read up to its
// ticket (cut to its loopback addresses), `send` processes dialling it, and reading their output.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ticket.h"
#include "integration/transfer/output_lines.h"
#include "support/files_and_tickets.h"
#include "support/process.h"

namespace transfer_test {

using namespace std::chrono_literals;

// The receiver's ticket with only its loopback addresses, so the transfer never leaves 127.0.0.1.
inline std::string loopback_ticket(const std::string& out) {
  size_t at = out.find("\nkn1.");
  if (at == std::string::npos) return "";
  std::string line = out.substr(at + 1, out.find('\n', at + 1) - at - 1);
  if (!engine::decode_ticket(line)) return "";
  return test_support::loopback_only(line);
}

struct Receiver {
  std::unique_ptr<test_support::Child> child;
  std::string ticket;
};

// Starts a receiver as `spec` describes and waits until it is ready and has shown its ticket.
inline Receiver start_receiver_process(const test_support::ProcessSpec& spec) {
  Receiver r;
  r.child = std::make_unique<test_support::Child>(spec);
  EXPECT_TRUE(r.child->wait_for_output("\nkn1.", 60s)) << r.child->out() << r.child->err();
  EXPECT_TRUE(r.child->wait_for_output("(Ctrl-C to quit)", 60s)) << r.child->out();
  r.ticket = loopback_ticket(r.child->out());
  EXPECT_FALSE(r.ticket.empty());
  return r;
}

// The engine with `args` and HOME at `home`, XDG_DATA_HOME unset unless `env` sets it.
inline Receiver start_receiver(const std::vector<std::string>& args,
                               const test_support::TempDir& home,
                               std::map<std::string, std::optional<std::string>> env = {}) {
  auto spec = test_support::engine(args);
  spec.env["HOME"] = home.path();
  spec.env["XDG_DATA_HOME"] = std::nullopt;
  for (const auto& [name, value] : env) spec.env[name] = value;
  return start_receiver_process(spec);
}

inline std::unique_ptr<test_support::Child> start_sender(
    const Receiver& receiver, const test_support::TempDir& home, std::vector<std::string> sources,
    std::map<std::string, std::optional<std::string>> env = {}) {
  std::vector<std::string> args = {"send", receiver.ticket};
  args.insert(args.end(), sources.begin(), sources.end());
  args.push_back("--no-relay");
  auto spec = test_support::engine(args);
  spec.env["HOME"] = home.path();
  for (const auto& [name, value] : env) spec.env[name] = value;
  return std::make_unique<test_support::Child>(spec);
}

// Reads every child's output (so none blocks on a full pipe) until `done` holds.
inline bool pump_until(const std::vector<test_support::Child*>& children,
                       const std::function<bool()>& done, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    for (test_support::Child* c : children) c->pump(20ms);
  }
  return true;
}

// The byte count of a progress line ("item-progress-bytes: <n>/<size>").
inline uint64_t progress_value(const std::string& line) {
  return std::stoull(line.substr(line.find(": ") + 2));
}

// Kills `sender` once its progress lines (which follow the receiver's reports while the file is
// sent) have reached `at_least` bytes. The receiver is held while the sender dies, so that on a
// busy machine the rest of the file cannot arrive between the progress line and the kill. False
// when it never got there.
inline bool kill_sender_at(test_support::Child& recv, test_support::Child& sender,
                           uint64_t at_least) {
  const bool reached = pump_until(
      {&recv, &sender},
      [&] {
        for (const auto& line : complete_lines(sender.out()))
          if (line.rfind("item-progress-bytes: ", 0) == 0 && progress_value(line) >= at_least)
            return true;
        return false;
      },
      300s);
  if (!reached) return false;
  ::kill(recv.pid(), SIGSTOP);
  ::kill(sender.pid(), SIGKILL);
  sender.wait(30s);
  ::kill(recv.pid(), SIGCONT);
  return true;
}

inline std::string tail(const std::string& text, size_t n = 4000) {
  return text.size() > n ? text.substr(text.size() - n) : text;
}

}  // namespace transfer_test
