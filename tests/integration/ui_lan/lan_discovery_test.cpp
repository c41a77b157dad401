// Two whole desktops in two network namespaces joined by a veth pair: they find each other over
// real UDP, answer probes from their own network only, drop each other at a goodbye and send a
// file through the entry discovery made.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/netns.h"
#include "support/process.h"
#include "ui/discovery/discovery_datagrams.h"
#include "ui/settings/settings_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One desktop driver in its namespace with data, home, runtime and receive folders of its own.
class Desk {
 public:
  Desk(const std::string& ns, const std::string& name) : receive_(fs::path(dir_.path()) / "in") {
    fs::path data = fs::path(dir_.path()) / "data";
    for (const char* sub : {"data", "home", "runtime", "in"})
      fs::create_directories(fs::path(dir_.path()) / sub);
    fs::permissions(fs::path(dir_.path()) / "runtime", fs::perms::owner_all);
    ui::SettingsMap settings = {{"deviceName", name},          {"connectionMode", "lan"},
                                {"allowLanDiscovery", "true"}, {"autoAcceptRequests", "true"},
                                {"language", "zh-CN"},         {"recvOut", receive_.string()}};
    EXPECT_TRUE(ui::save_settings(data, settings));
    test_support::ProcessSpec spec;
    spec.program = KAVRI_DESKTOP_DRIVER;
    spec.args = {data.string(), KAVRI_BINARY};
    spec.env["HOME"] = (fs::path(dir_.path()) / "home").string();
    spec.env["XDG_RUNTIME_DIR"] = (fs::path(dir_.path()) / "runtime").string();
    spec.env["KAVRI_RENDEZVOUS_URL"] = "http://127.0.0.1:9";
    spec.env["DISPLAY"] = std::nullopt;
    spec.env["WAYLAND_DISPLAY"] = std::nullopt;
    child_ = std::make_unique<test_support::Child>(netns::inside(ns, spec));
  }

  // The answer line to one command.
  json ask(const std::string& command) {
    child_->write_stdin(command + "\n");
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      child_->pump(50ms);
      size_t end = child_->out().find('\n', read_);
      if (end == std::string::npos) continue;
      std::string line = child_->out().substr(read_, end - read_);
      read_ = end + 1;
      return json::parse(line);
    }
    ADD_FAILURE() << "no answer to " << command << "; stderr: " << child_->err();
    return json::object();
  }

  // The LAN entry under `key`, or null.
  json device(const std::string& key) {
    json listed = ask("devices");
    for (const auto& entry : listed["devices"])
      if (entry["key"] == key) return entry;
    return nullptr;
  }

  const fs::path& receive_folder() const { return receive_; }
  test_support::Child& child() { return *child_; }

 private:
  test_support::TempDir dir_;
  fs::path receive_;
  std::unique_ptr<test_support::Child> child_;
  size_t read_ = 0;
};

// A UDP socket made inside namespace `ns` and bound to `address`; it keeps that namespace.
int socket_in(const std::string& ns, const std::string& address) {
  int made = -1;
  std::thread([&] {
    int handle = ::open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0 || ::setns(handle, CLONE_NEWNET) != 0) return;
    ::close(handle);
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &local.sin_addr);
    timeval timeout{1, 500'000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) made = fd;
  }).join();
  return made;
}

// The datagrams that come back to a probe sent to `target`, until the socket stays silent.
std::vector<std::string> probe(int fd, const std::string& target) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(ui::kDiscoveryPort);
  inet_pton(AF_INET, target.c_str(), &to.sin_addr);
  std::string_view probe = ui::kDiscoveryProbe;
  ::sendto(fd, probe.data(), probe.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  std::vector<std::string> answers;
  char buffer[65536];
  for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
    answers.emplace_back(buffer, size_t(got));
  return answers;
}

TEST(LanDiscovery, TwoDesktopsFindEachOtherAnswerProbesSayGoodbyeAndSend) {
  if (auto why = netns::impossible({"ip"}); !why.empty()) GTEST_SKIP() << why;
  netns::Namespaces lab;
  std::string tag = netns::unique_tag();
  std::string a = "kzla" + tag, b = "kzlb" + tag;
  ASSERT_TRUE(lab.link(a, "va" + tag, "10.77.0.1/24", b, "vb" + tag, "10.77.0.2/24"))
      << lab.failure();
  // The group goes out on the link; a second address of A lies outside B's network, and B could
  // reach it.
  ASSERT_TRUE(lab.run("ip -n " + a + " route add 224.0.0.0/4 dev va" + tag)) << lab.failure();
  ASSERT_TRUE(lab.run("ip -n " + b + " route add 224.0.0.0/4 dev vb" + tag)) << lab.failure();
  ASSERT_TRUE(lab.run("ip -n " + a + " addr add 10.99.0.1/24 dev va" + tag)) << lab.failure();
  ASSERT_TRUE(lab.run("ip -n " + b + " route add 10.99.0.0/24 dev vb" + tag)) << lab.failure();

  Desk desk_a(a, "Desk A"), desk_b(b, "Desk B");
  json own_a, own_b;
  ASSERT_TRUE(eventually(
      [&] {
        own_a = desk_a.ask("state");
        own_b = desk_b.ask("state");
        return !own_a["ticket"].get<std::string>().empty() &&
               !own_b["ticket"].get<std::string>().empty();
      },
      25s))
      << own_a.dump() << own_b.dump();
  std::string id_a = own_a["device_id"], id_b = own_b["device_id"];

  // Each lists the other with name, address and ticket, within a few announcement cycles.
  json seen_by_a, seen_by_b;
  ASSERT_TRUE(eventually(
      [&] {
        seen_by_a = desk_a.device(id_b);
        seen_by_b = desk_b.device(id_a);
        return !seen_by_a.is_null() && !seen_by_b.is_null();
      },
      8s))
      << desk_a.ask("devices").dump() << " " << desk_b.ask("devices").dump() << " "
      << desk_a.ask("state").dump();
  EXPECT_EQ(seen_by_a["name"], "Desk B");
  EXPECT_EQ(seen_by_a["address"], "10.77.0.2");
  EXPECT_EQ(seen_by_a["ticket"], own_b["ticket"]);
  EXPECT_EQ(seen_by_a["type"], "macos");
  EXPECT_EQ(seen_by_b["name"], "Desk A");
  EXPECT_EQ(seen_by_b["address"], "10.77.0.1");
  EXPECT_EQ(seen_by_b["ticket"], own_a["ticket"]);
  // Never themselves, though each hears its own announcements.
  EXPECT_TRUE(desk_a.device(id_a).is_null());
  EXPECT_TRUE(desk_b.device(id_b).is_null());
  EXPECT_EQ(desk_a.ask("devices")["devices"].size(), 1u);

  // A probe from B's network gets the two announcements back, "mac" first; one from elsewhere
  // gets nothing.
  int outsider = socket_in(a, "10.99.0.1");
  ASSERT_GE(outsider, 0);
  EXPECT_TRUE(probe(outsider, "10.77.0.2").empty());
  ::close(outsider);
  int neighbour = socket_in(a, "10.77.0.1");
  ASSERT_GE(neighbour, 0);
  auto answers = probe(neighbour, "10.77.0.2");
  ::close(neighbour);
  ASSERT_EQ(answers.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    std::vector<std::string> parts(1);
    for (char c : answers[i]) {
      if (c == '\t')
        parts.emplace_back();
      else
        parts.back().push_back(c);
    }
    ASSERT_EQ(parts.size(), 6u) << answers[i];
    EXPECT_EQ(parts[1], id_b);
    EXPECT_EQ(parts[4], i == 0 ? "mac" : "macos");
    auto peer = ui::decode_discovery_peer(answers[i], "test");
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->ticket, own_b["ticket"].get<std::string>());
  }

  // A file sent from A through the entry discovery made lands in B's receive folder.
  test_support::TempDir source_dir;
  fs::path source = fs::path(source_dir.path()) / "report.bin";
  std::string bytes;
  for (int i = 0; i < 200'000; ++i) bytes.push_back(char(i * 31 % 251));
  std::ofstream(source, std::ios::binary) << bytes;
  json sent = desk_a.ask("send " + id_b + " " + source.string());
  ASSERT_TRUE(sent["sent"]) << sent.dump();
  fs::path landed = desk_b.receive_folder() / "report.bin";
  EXPECT_TRUE(eventually([&] { return fs::exists(landed) && read_file(landed) == bytes; }, 20s))
      << desk_a.ask("state").dump();

  // B quits: its goodbye takes it off A's list at once, long before its 35 s of silence.
  desk_b.child().write_stdin("quit\n");
  ASSERT_TRUE(desk_b.child().wait_for_output("{\"quit\":true}", 15s)) << desk_b.child().err();
  auto quit_at = std::chrono::steady_clock::now();
  EXPECT_TRUE(eventually([&] { return desk_a.device(id_b).is_null(); }, 3s));
  EXPECT_LT(std::chrono::steady_clock::now() - quit_at, 5s);
  EXPECT_EQ(desk_b.child().wait(10s).exit_status, 0);

  desk_a.child().write_stdin("quit\n");
  EXPECT_TRUE(desk_a.child().wait_for_output("{\"quit\":true}", 15s));
  EXPECT_EQ(desk_a.child().wait(10s).exit_status, 0);
}

}  // namespace
