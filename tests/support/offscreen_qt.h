// The application object of a test program that shows windows offscreen: the offscreen platform,
// software rendering, made before the first test and destroyed after the last.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickWindow>

#include <functional>
#include <memory>
#include <string>

namespace test_support {

template <class App = QGuiApplication>
class OffscreenQt : public ::testing::Environment {
 public:
  // `before` runs first, for the environment variables the program needs as well.
  explicit OffscreenQt(std::string name, std::function<void()> before = {})
      : name_(std::move(name)), before_(std::move(before)) {}

  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (before_) before_();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    argv_[0] = name_.data();
    app_ = std::make_unique<App>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::string name_;
  std::function<void()> before_;
  int argc_ = 1;
  char* argv_[2] = {nullptr, nullptr};
  std::unique_ptr<App> app_;
};

}  // namespace test_support
