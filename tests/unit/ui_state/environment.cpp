// One offscreen Qt application for the whole program (the window tests need it), a home folder of
// its own for the default receive folder, and a fixed loopback rendezvous address so that nothing
// asks the real service route.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickWindow>

#include <cstdlib>
#include <memory>

#include "state_test_support.h"

namespace {

class StateEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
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
