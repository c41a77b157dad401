// A running desktop in a network namespace of the test's own, with loopback and the discovery
// group's route, a screen reader on its accessible tree, the pointer and the screen: the fixture of
// tests that send to it, or from it, with real peers.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "accessible_tree.h"
#include "desktop_lab.h"
#include "lan_peers.h"
#include "support/files_and_tickets.h"
#include "support/netns.h"
#include "support/process.h"

namespace desktop_lab {

class LanDesktopTest : public testing::Test {
 protected:
  // Makes the namespace, named from `prefix`, and the screen reader; false when the test skips or
  // failed.
  bool prepare(const std::string& prefix) {
    if (auto why = netns::impossible({"xdotool", "import"}); !why.empty()) {
      skipped = why;
      return false;
    }
    ns = prefix + netns::unique_tag();
    if (!spaces.add(ns) || !spaces.run("ip -n " + ns + " link set lo multicast on") ||
        !spaces.run("ip -n " + ns + " route add 224.0.0.0/4 dev lo")) {
      ADD_FAILURE() << spaces.failure();
      return false;
    }
    std::filesystem::create_directories(inbox);
    screen_reader = std::make_unique<AccessibilityBus>(lab);
    return true;
  }

  void TearDown() override {
    peers.clear();
    desktop.reset();
  }

  // Starts the desktop with the window at the top left, the receive folder `inbox` and requests
  // accepted on their own, unless `settings` says otherwise.
  void start(const std::string& language, const std::string& device_name,
             const std::map<std::string, std::string>& settings = {}, const Launch& launch = {}) {
    std::map<std::string, std::string> all = {{"closeAction", "exit"},
                                              {"language", language},
                                              {"connectionMode", "direct"},
                                              {"deviceName", device_name},
                                              {"allowLanDiscovery", "true"},
                                              {"autoAcceptRequests", "true"},
                                              {"recvOut", inbox.string()},
                                              {"sendQuickGuideDismissed", "true"},
                                              {"stagingQuickGuideDismissed", "true"},
                                              {"windowX", "0"},
                                              {"windowY", "0"},
                                              {"windowWidth", std::to_string(kWidth)},
                                              {"windowHeight", std::to_string(kHeight)}};
    for (const auto& [key, value] : settings) all[key] = value;
    home.write_settings(all);
    desktop = std::make_unique<Desktop>(lab, home, screen_reader->env(), ns, launch);
    ASSERT_TRUE(wait_until([&] {
      desktop->process().pump(std::chrono::milliseconds(1));
      return !starting_with(home.lifecycle(), kShown).empty();
    })) << desktop->process().err();
  }

  // A command-line sender of `path` to the desktop's ticket, in the namespace, with a home of its
  // own.
  ReadPeer& send_to(const std::string& ticket, const std::filesystem::path& path,
                    std::chrono::seconds limit) {
    test_support::ProcessSpec spec =
        test_support::engine({"send", ticket, path.string(), "--no-relay"});
    spec.env["XDG_DATA_HOME"] = peer_home.path();
    spec.env["XDG_CONFIG_HOME"] = peer_home.path();
    spec.env["HOME"] = peer_home.path();
    spec.timeout = limit;
    peers.push_back(std::make_unique<ReadPeer>(netns::inside(ns, spec)));
    return *peers.back();
  }

  // A file of `size` random bytes from `seed`, sent from the command line to `ticket`, arrives
  // whole in the inbox under `name`.
  void expect_sent_file_arrives(const std::string& ticket, const std::string& name, size_t size,
                                unsigned seed) {
    const std::filesystem::path file = std::filesystem::path(peer_home.path()) / name;
    test_support::write_file(file, test_support::random_bytes(size, seed));
    ReadPeer& sender = send_to(ticket, file, std::chrono::seconds(60));
    ASSERT_TRUE(wait_until([&] { return sender.exited(); }, std::chrono::seconds(60)))
        << sender.output();
    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(inbox / name); }))
        << sender.output() << logs_text();
    EXPECT_TRUE(test_support::read_file(inbox / name) == test_support::random_bytes(size, seed));
  }

  std::string here(const std::string& command) { return run_apart(lab.display(), command, ns); }
  QImage picture(const std::string& name) {
    const std::string file = std::string(KAVRI_TEST_BINARY_DIR "/") + name + ".png";
    EXPECT_EQ(here("import -window root " + file), "");
    return QImage(QString::fromStdString(file));
  }
  void click(int x, int y) {
    EXPECT_EQ(here("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"),
              "");
  }
  // Tests of other processes settle at the same time in the same folder: each its own picture.
  static std::string settle_name() { return "settle-" + std::to_string(::getpid()); }
  void settle(std::chrono::milliseconds at_least) {
    std::this_thread::sleep_for(at_least);
    QImage last = picture(settle_name());
    wait_until(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(150));
          QImage now = picture(settle_name());
          bool same = now == last;
          last = std::move(now);
          return same;
        },
        std::chrono::seconds(3));
  }

  // Whether all of `wanted` are on screen together. Each reading walks the whole accessible
  // tree, which keeps the application's UI thread busy answering: readings are spaced.
  bool card_shows(const std::vector<std::string>& wanted, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      std::set<std::string> names;
      for (const auto& node : screen_reader->showing()) names.insert(node.name);
      bool all = true;
      for (const auto& text : wanted) all = all && names.contains(text);
      if (all) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  }

  // In the folder dialog titled `title` that the last click opens: chooses `folder` by typing its
  // path into the dialog's file name field, which has the focus, and Return.
  void open_in_folder_dialog(const std::string& title, const std::filesystem::path& folder) {
    ASSERT_TRUE(wait_window(lab.display(), title));
    settle(std::chrono::milliseconds(300));
    EXPECT_EQ(here("xdotool type --delay 20 '" + folder.string() + "' && xdotool key Return"), "");
    ASSERT_TRUE(wait_window(lab.display(), title, false));
  }

  // On the Send page of the English window, as a user does: the one nearby device named
  // `device`, the folder through the folder dialog, Send.
  void send_folder_to_nearby(const std::string& device, const std::filesystem::path& folder) {
    click(86, kSendEntryY);
    auto nearby = screen_reader->wait_for("Nearby (1)", kRoleRadioButton, std::chrono::seconds(20));
    ASSERT_TRUE(nearby) << screen_reader->dump();
    click(nearby->centre_x(), nearby->centre_y());
    auto listed = screen_reader->wait_for(device);
    ASSERT_TRUE(listed) << screen_reader->dump();
    click(listed->centre_x(), listed->centre_y());
    auto add_folder = screen_reader->wait_for("Add folder");
    ASSERT_TRUE(add_folder) << screen_reader->dump();
    click(add_folder->centre_x(), add_folder->centre_y());
    ASSERT_NO_FATAL_FAILURE(open_in_folder_dialog("Choose a folder to send", folder));
    std::optional<AccessibleNode> send;
    ASSERT_TRUE(wait_until([&] {
      bool counted = false;
      send.reset();
      for (const auto& node : screen_reader->showing()) {
        counted = counted || node.name.starts_with("1 item");
        if (node.name == "Send" && node.x > 900 && (!send || node.y > send->y)) send = node;
      }
      return counted && send;
    })) << screen_reader->dump();
    settle(std::chrono::milliseconds(300));
    click(send->centre_x(), send->centre_y());
  }

  std::vector<std::string> notifications() {
    return test_support::read_lines(lab.notification_record());
  }
  std::string logs_text() {
    std::string text;
    for (const auto& line : home.lifecycle()) text += line + "\n";
    return text + screen_reader->dump();
  }

  std::string skipped;
  Lab lab{true};
  std::unique_ptr<AccessibilityBus> screen_reader;
  netns::Namespaces spaces;
  std::string ns;
  Home home;
  std::filesystem::path inbox = home.home() / "inbox";
  test_support::TempDir peer_home;
  std::unique_ptr<Desktop> desktop;
  std::vector<std::unique_ptr<ReadPeer>> peers;
};

}  // namespace desktop_lab
