// A desktop without a screen (the desktop driver: the application's start-up and heartbeat with
// no window) in a network namespace of a test's: a real peer found by LAN discovery, with its
// data folder, home, runtime folder and receive folder "in" in a folder of its own.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "support/netns.h"
#include "support/process.h"
#include "ui/settings/settings_file.h"

namespace test_support {

class HeadlessDesktop {
 public:
  // `settings` are written before it starts; "recvOut" names the receive folder unless given.
  // `prelude`, shell commands joined by "&&", runs just before it in its own mount namespace and
  // in its folder, where the receive folder is "in" (a small file system mounted there, say).
  HeadlessDesktop(const std::string& ns, ui::SettingsMap settings, std::chrono::seconds timeout,
                  const std::string& prelude = {}) {
    namespace fs = std::filesystem;
    for (const char* sub : {"data", "home", "share", "runtime", "in"})
      fs::create_directories(root() / sub);
    fs::permissions(root() / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    settings.try_emplace("recvOut", inbox().string());
    if (!ui::save_settings(root() / "data", settings))
      throw std::runtime_error("could not write the headless desktop's settings");
    ProcessSpec spec;
    spec.program = KAVRI_DESKTOP_DRIVER;
    spec.args = {(root() / "data").string(), KAVRI_BINARY};
    spec.env["HOME"] = (root() / "home").string();
    spec.env["XDG_DATA_HOME"] = (root() / "share").string();
    spec.env["XDG_RUNTIME_DIR"] = (root() / "runtime").string();
    spec.env["KAVRI_RENDEZVOUS_URL"] = "http://127.0.0.1:9";
    spec.env["DISPLAY"] = std::nullopt;
    spec.env["WAYLAND_DISPLAY"] = std::nullopt;
    spec.env["DBUS_SESSION_BUS_ADDRESS"] = std::nullopt;
    spec.timeout = timeout;
    if (!prelude.empty()) {
      spec.args.insert(spec.args.begin(), {"-c", prelude + " && exec \"$0\" \"$@\"", spec.program});
      spec.program = "/bin/sh";
      spec.cwd = root().string();
    }
    child_ = std::make_unique<Child>(netns::inside(ns, spec));
  }
  ~HeadlessDesktop() {
    child_->write_stdin("quit\n");
    child_->wait_for_output("{\"quit\":true}", std::chrono::seconds(15));
    child_->wait(std::chrono::seconds(10));
  }
  HeadlessDesktop(const HeadlessDesktop&) = delete;
  HeadlessDesktop& operator=(const HeadlessDesktop&) = delete;

  std::filesystem::path root() const { return dir_.path(); }
  std::filesystem::path inbox() const { return root() / "in"; }
  Child& child() { return *child_; }
  std::string output() { return child_->out() + child_->err(); }

 private:
  TempDir dir_;
  std::unique_ptr<Child> child_;
};

}  // namespace test_support
