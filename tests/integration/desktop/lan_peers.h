// A desktop's LAN ticket as its announcements carry it, devices announcing themselves to a desktop,
// and a command-line peer whose output is read all the while, for tests that send to a running
// desktop from the command line or from it to a command-line receiver.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "desktop_lab.h"
#include "discovery_listener.h"
#include "support/netns.h"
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

struct AnnouncedDevice {
  std::string id, name, ticket;
};

// Announces `devices` into namespace `ns` every second, as a desktop's own announcer does, until
// the returned process goes; the announcements are written into `folder` first.
inline std::unique_ptr<test_support::Child> announce_devices(
    const std::string& ns, const std::vector<AnnouncedDevice>& devices,
    const std::filesystem::path& folder) {
  const std::filesystem::path list = folder / "announcements.hex";
  {
    std::ofstream out(list);
    for (const auto& device : devices)
      for (const auto& packet :
           ui::discovery_announcements(device.id, device.name, device.ticket)) {
        for (unsigned char c : packet) out << fmt::format("{:02x}", c);
        out << "\n";
      }
  }
  test_support::ProcessSpec spec;
  spec.program = "/usr/bin/python3";
  spec.args = {"-c",
               "import socket, sys, time\n"
               "packets = [bytes.fromhex(l) for l in open(sys.argv[1]).read().split()]\n"
               "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
               "s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 1)\n"
               "while True:\n"
               "    for p in packets: s.sendto(p, ('239.255.77.77', 47777))\n"
               "    time.sleep(1)\n",
               list.string()};
  spec.timeout = std::chrono::hours(24);
  return std::make_unique<test_support::Child>(netns::inside(ns, spec));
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
