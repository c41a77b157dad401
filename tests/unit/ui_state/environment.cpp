// One offscreen Qt application for the whole program (the window tests need it), a home folder of
// its own for the default receive folder, and a fixed loopback rendezvous address so that nothing
// asks the real service route. The state starts LAN discovery, whose datagrams must not reach the
// machine's network: the program gets a network namespace of its own, with loopback only.
#include <gtest/gtest.h>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QQuickWindow>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "state_test_support.h"

namespace {

bool loopback_up() {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags = short(request.ifr_flags | IFF_UP);
  up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  ::close(fd);
  return up;
}

class StateEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(::unshare(CLONE_NEWNET), 0) << "needs root for a network namespace of its own";
    ASSERT_TRUE(loopback_up());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    home_ = std::make_unique<state_test::TempDir>();
    ::unsetenv("USERPROFILE");
    ::setenv("HOME", home_->path().c_str(), 1);
    ::setenv("KAVRI_RENDEZVOUS_URL", "http://127.0.0.1:9", 1);
  }
  void TearDown() override {
    app_.reset();
    home_.reset();
  }

 private:
  int argc_ = 1;
  char name_[16] = "unit_ui_state";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
  std::unique_ptr<state_test::TempDir> home_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new StateEnvironment);

}  // namespace
