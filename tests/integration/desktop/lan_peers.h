// A desktop's LAN ticket as its announcements carry it, and a command-line peer whose output is
// read all the while, for tests that send to a running desktop from the command line.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "desktop_lab.h"
#include "discovery_listener.h"
#include "support/process.h"
#include "ui/discovery/discovery_datagrams.h"

namespace desktop_lab {

// The LAN ticket a desktop named `name` announces inside the namespace; empty when none is heard
// within 30 s.
inline std::string announced_ticket(const std::string& ns, const std::string& name) {
  DiscoveryListener listener(ns);
  std::string ticket;
  wait_until(
      [&] {
        for (const auto& datagram : listener.heard())
          if (auto peer = ui::decode_discovery_peer(datagram, "");
              peer && peer->name == name && peer->ticket)
            ticket = *peer->ticket;
        return !ticket.empty();
      },
      std::chrono::seconds(30));
  return ticket;
}

// A command-line peer whose output is read all the while. A sender prints a few lines for every
// file, some 280 bytes: a pipe that nobody reads is full after a couple of hundred files and holds
// the sender, and so the transfer, back, as a terminal that nobody reads would.
class ReadPeer {
 public:
  explicit ReadPeer(const test_support::ProcessSpec& spec)
      : child_(spec), reader_([this](std::stop_token stop) {
          // Once it has exited, one more reading takes the rest.
          for (bool exited = false; !exited && !stop.stop_requested();) {
            std::lock_guard lock(mutex_);
            exited = child_.exited();
            child_.pump(std::chrono::milliseconds(20));
          }
        }) {}

  // Standard output, then standard error, as read so far.
  std::string output() {
    std::lock_guard lock(mutex_);
    return child_.out() + child_.err();
  }
  bool exited() {
    std::lock_guard lock(mutex_);
    return child_.exited();
  }

 private:
  std::mutex mutex_;
  test_support::Child child_;
  std::jthread reader_;  // last: it stops before the child goes
};

}  // namespace desktop_lab
