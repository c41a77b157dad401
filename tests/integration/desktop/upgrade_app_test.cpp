// The desktop started from an installed program whose file a package upgrade then replaces, as
// dpkg does: the new file is renamed over the old one. The desktop keeps starting its engine
// children from the program it runs, never from what now stands at the path, says once that a
// newer version is installed, and the receive service it starts again still receives files.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "lan_desktop_test.h"
#include "support/files_and_tickets.h"

namespace {

using namespace desktop_lab;
namespace fs = std::filesystem;

class UpgradeUnderTheDesktop : public LanDesktopTest {
 protected:
  void SetUp() override {
    const bool ready = prepare("kzupg");
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    ASSERT_TRUE(ready);
    installed = fs::path(install.path()) / "kavri-zori";
    fs::copy_file(KAVRI_BINARY, installed);
    fs::permissions(installed, fs::perms::owner_all, fs::perm_options::replace);
  }

  // The pids the receive service was started with, oldest first.
  std::vector<int> service_pids() {
    std::vector<int> pids;
    for (const auto& line : starting_with(home.lifecycle(), kServiceStarted))
      pids.push_back(std::stoi(line.substr(std::string(kServiceStarted).size())));
    return pids;
  }

  // The upgrade: a different program written beside the installed one and renamed over it. Run,
  // it says so and fails, so a child started from the path could not serve.
  void upgrade_the_installed_program() {
    const fs::path next = fs::path(install.path()) / "kavri-zori.dpkg-new";
    test_support::write_file(next, "#!/bin/sh\necho 'the newer program' >&2\nexit 3\n");
    fs::permissions(next, fs::perms::owner_all, fs::perm_options::replace);
    fs::rename(next, installed);
  }

  // Ends the running receive service and waits for the desktop to start the next one; its pid.
  int restart_the_receive_service() {
    const std::vector<int> before = service_pids();
    if (before.empty() || ::kill(before.back(), SIGKILL) != 0) return -1;
    if (!wait_until([&] { return service_pids().size() > before.size(); },
                    std::chrono::seconds(20)))
      return -1;
    return service_pids().back();
  }

  static std::string first_line(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line, in.widen(file.filename() == "cmdline" ? '\0' : '\n'));
    return line;
  }

  // The child runs the desktop's own file, now nameless, under the installed program's name.
  void expect_the_desktops_own_build(int pid) {
    const fs::path proc = "/proc/" + std::to_string(pid);
    std::error_code ec;
    EXPECT_EQ(fs::read_symlink(proc / "exe", ec).string(), installed.string() + " (deleted)");
    EXPECT_EQ(first_line(proc / "cmdline"), installed.string());
    EXPECT_EQ(first_line(proc / "comm"), "kavri-zori");
  }

  test_support::TempDir install;
  fs::path installed;
};

TEST_F(UpgradeUnderTheDesktop, TheReceiveServiceComesBackAsTheRunningBuildAndReceives) {
  start("en", "Desk U", {}, Launch{installed.string(), ""});
  ASSERT_FALSE(announced_ticket(ns, "Desk U").empty()) << logs_text();
  ASSERT_EQ(service_pids().size(), 1u) << logs_text();

  upgrade_the_installed_program();
  const std::string notice =
      "A newer version of RarorUvud has been installed. Restart RarorUvud to use it.";
  ASSERT_TRUE(screen_reader->wait_for(notice, 0, std::chrono::seconds(15)))
      << screen_reader->dump();
  settle(std::chrono::milliseconds(300));
  picture("newer_install_notice_en");
  auto ok = screen_reader->wait_for("OK", kRolePushButton);
  ASSERT_TRUE(ok) << screen_reader->dump();
  click(ok->centre_x(), ok->centre_y());
  ASSERT_TRUE(screen_reader->wait_gone(notice)) << screen_reader->dump();

  const int pid = restart_the_receive_service();
  ASSERT_GT(pid, 0) << logs_text();
  expect_the_desktops_own_build(pid);

  // Back: it announces itself with a ticket again, and a file sent to it arrives.
  const std::string ticket = announced_ticket(ns, "Desk U");
  ASSERT_FALSE(ticket.empty()) << logs_text();
  expect_sent_file_arrives(ticket, "after-upgrade.bin", 40000, 9);
  // Said once: neither the child started since nor the later looks at the path told again.
  EXPECT_EQ(starting_with(home.lifecycle(), "a newer program is installed at ").size(), 1u)
      << logs_text();
  EXPECT_FALSE(screen_reader->find(notice));
}

TEST_F(UpgradeUnderTheDesktop, TheNoticeInGermanAndTheServiceStillStarts) {
  start("de", "Desk V", {}, Launch{installed.string(), ""});
  ASSERT_FALSE(announced_ticket(ns, "Desk V").empty()) << logs_text();
  upgrade_the_installed_program();
  const int pid = restart_the_receive_service();
  ASSERT_GT(pid, 0) << logs_text();
  expect_the_desktops_own_build(pid);
  ASSERT_TRUE(
      screen_reader->wait_for("Eine neuere Version von RarorUvud wurde installiert. "
                              "Starte RarorUvud neu, um sie zu verwenden.",
                              0, std::chrono::seconds(15)))
      << screen_reader->dump();
  settle(std::chrono::milliseconds(300));
  picture("newer_install_notice_de");
}

}  // namespace
