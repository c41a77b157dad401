// Task states named by their Chinese source text, as the tables of the desktop tests write them.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "ui/values/task_status.h"

namespace test_support {

// The state shown by the text; a text no state is shown by fails the test.
inline ui::TaskStatus task_status(std::string_view text) {
  for (int value = 0; value <= int(ui::TaskStatus::AwaitingConnection); ++value) {
    auto status = ui::TaskStatus(value);
    if (text == ui::status_text(status)) return status;
  }
  ADD_FAILURE() << "no task status is shown as \"" << text << "\"";
  return ui::TaskStatus::None;
}

}  // namespace test_support
