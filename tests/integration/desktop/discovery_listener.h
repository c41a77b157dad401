// A socket on the LAN discovery group inside a desktop's network namespace, for tests that read
// what the desktops announce.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop_lab.h"
#include "ui/discovery/discovery_datagrams.h"

namespace desktop_lab {

// Everything that reaches the discovery port on loopback inside a namespace: a socket of the
// group the desktops announce to, made in that namespace and kept there.
class DiscoveryListener {
 public:
  explicit DiscoveryListener(const std::string& ns) {
    std::thread([&] {
      int handle = ::open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
      if (handle < 0 || ::setns(handle, CLONE_NEWNET) != 0) return;
      ::close(handle);
      int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      int on = 1;
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      sockaddr_in local{};
      local.sin_family = AF_INET;
      local.sin_port = htons(ui::kDiscoveryPort);
      local.sin_addr.s_addr = htonl(INADDR_ANY);
      ip_mreq group{};
      inet_pton(AF_INET, std::string(ui::kDiscoveryGroup).c_str(), &group.imr_multiaddr);
      group.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
      timeval timeout{0, 100'000};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
      if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
          ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) == 0)
        fd_ = fd;
      else
        ::close(fd);
    }).join();
  }
  ~DiscoveryListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ready() const { return fd_ >= 0; }

  // Drops what arrived so far.
  void clear() {
    drain();
    heard_.clear();
  }
  // Everything heard since the last clear.
  const std::vector<std::string>& heard() {
    drain();
    return heard_;
  }
  // The announced device whose name is `name`, waiting up to `limit`.
  std::optional<ui::PeerDevice> announcement(const std::string& name,
                                             std::chrono::milliseconds limit = 10s) {
    std::optional<ui::PeerDevice> found;
    wait_until(
        [&] {
          for (const auto& datagram : heard())
            if (auto peer = ui::decode_discovery_peer(datagram, ""); peer && peer->name == name)
              found = std::move(peer);
          return found.has_value();
        },
        limit);
    return found;
  }
  size_t announcements() {
    return size_t(std::count_if(heard().begin(), heard().end(), [](const std::string& datagram) {
      return ui::decode_discovery_peer(datagram, "").has_value();
    }));
  }
  std::vector<std::string> goodbyes() {
    std::vector<std::string> ids;
    for (const auto& datagram : heard())
      if (auto id = ui::decode_discovery_bye(datagram, "")) ids.push_back(*id);
    return ids;
  }

 private:
  void drain() {
    char buffer[65536];
    for (ssize_t got; (got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
      heard_.emplace_back(buffer, size_t(got));
  }

  int fd_ = -1;
  std::vector<std::string> heard_;
};

}  // namespace desktop_lab
