// Two network namespaces joined by one veth link, a sender's and a receiver's, with engine
// processes started inside them (a shared temporary home and working folder).
#pragma once

#include <string>
#include <vector>

#include "support/files_and_tickets.h"
#include "support/netns.h"
#include "support/process.h"

namespace test_support {

class EngineHosts {
 public:
  // `tag` starts the names of the namespaces and links (two letters, then a unique number).
  EngineHosts(const std::string& tag, const std::string& sender_addr,
              const std::string& receiver_addr) {
    std::string id = netns::unique_tag();
    sender_ = "kz" + tag + "s" + id;
    receiver_ = "kz" + tag + "r" + id;
    sender_if_ = tag + "s" + id;
    receiver_if_ = tag + "r" + id;
    ready_ = ns_.link(sender_, sender_if_, sender_addr, receiver_, receiver_if_, receiver_addr);
  }
  bool ready() const { return ready_; }
  std::string failure() const { return ns_.failure(); }

  // A command inside the sender's or the receiver's namespace, `{if}` in it naming that side's
  // end of the link; a failure leaves the hosts not ready.
  bool configure_sender(const std::string& command) {
    return ready_ = ready_ && ns_.run_in(sender_, with_if(command, sender_if_));
  }
  bool configure_receiver(const std::string& command) {
    return ready_ = ready_ && ns_.run_in(receiver_, with_if(command, receiver_if_));
  }

  ProcessSpec on_sender(std::vector<std::string> args) const { return on(sender_, args); }
  ProcessSpec on_receiver(std::vector<std::string> args) const { return on(receiver_, args); }

 private:
  static std::string with_if(std::string command, const std::string& name) {
    for (size_t at; (at = command.find("{if}")) != std::string::npos;) command.replace(at, 4, name);
    return command;
  }

  ProcessSpec on(const std::string& ns, std::vector<std::string> args) const {
    ProcessSpec spec = engine(std::move(args));
    spec.env["HOME"] = dir_.path();
    spec.cwd = dir_.path();
    spec.timeout = std::chrono::seconds(60);
    return netns::inside(ns, std::move(spec));
  }

  std::string sender_, receiver_, sender_if_, receiver_if_;
  netns::Namespaces ns_;
  TempDir dir_;
  bool ready_ = false;
};

}  // namespace test_support
