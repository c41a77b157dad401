/*
 * Checks how an error wrapped in successive contexts is rendered, outermost first: a single cause
 * is listed bare, while two are numbered from 0.
 */
#include "util/error.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorReport, ShapesByCauseCount) {
  struct Case {
    util::Error error;
    std::string chain;
    std::string report;
  };
  const Case cases[] = {
      {util::Error("alone"), "alone", "alone"},
      {util::Error("inner").context("outer"), "outer: inner", "outer\n\nCaused by:\n    inner"},
      {util::Error("c").context("b").context("a"), "a: b: c",
       "a\n\nCaused by:\n    0: b\n    1: c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.chain(), c.chain);
    EXPECT_EQ(c.error.report(), c.report);
  }
}

TEST(ErrorReport, KeepsOsErrorThroughContext) {
  // The system error stays readable after wrapping, while message() returns just the newest
  // context.
  auto e = util::Error::from_errno(EADDRINUSE).context("bind endpoint");
  ASSERT_TRUE(e.os_error().has_value());
  EXPECT_EQ(e.os_error()->value(), EADDRINUSE);
  EXPECT_EQ(e.message(), "bind endpoint");
}

}  // namespace
