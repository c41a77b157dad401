/*
 * Checks how a filter string is parsed and which level it gives a target, with the most specific
 * directive deciding and one malformed directive failing the parse.
 */
#include "core/trace_log.h"

#include <gtest/gtest.h>

#include "util/trace.h"

namespace {

using util::trace::Filter;
using L = spdlog::level::level_enum;

TEST(TraceFilter, LongestMatchingTargetWins) {
  auto f = Filter::parse(engine::trace::kDefaultFilter);
  ASSERT_TRUE(f);
  struct Case {
    const char* target;
    L level;
  };
  const Case cases[] = {
      {"engine", L::warn},
      {"p2p::socket", L::debug},
      {"p2p::socket::remote_map", L::trace},
      {"p2p::socket::other", L::debug},
      {"p2p::socketry", L::warn},  // a prefix only counts at a "::" boundary
      {"quic::connection", L::debug},
  };
  for (const auto& c : cases) EXPECT_EQ(f->level_for(c.target), c.level) << c.target;
  auto only_target = Filter::parse("p2p=trace");
  ASSERT_TRUE(only_target);
  // No directive here is a bare level, so a target that matches none is off.
  EXPECT_EQ(only_target->level_for("engine"), L::off);
}

TEST(TraceFilter, RejectsBadDirectives) {
  for (const char* bad : {"loud", "p2p=loud", "=debug", "a b=debug", "p2p[span]=info"}) {
    EXPECT_FALSE(Filter::parse(bad)) << bad;
  }
  // Upper-case level names, dashes in a target and a trailing comma are accepted.
  for (const char* good : {"", "WARN", "info,p2p=off", "a::b-c=trace,"}) {
    EXPECT_TRUE(Filter::parse(good)) << good;
  }
}

}  // namespace
