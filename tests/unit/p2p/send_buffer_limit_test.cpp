/*
 * Pins the arithmetic that sizes the send buffer and the bytes in flight from a rate in bytes per
 * second and a round-trip time in nanoseconds, without opening a connection.
 */
#include <gtest/gtest.h>

#include "p2p/conn_impl.h"

namespace {

using p2p::detail::flight_cap_for;
using p2p::detail::kMaxSendBufferLimit;
using p2p::detail::kSendBufferLimit;
using p2p::detail::send_buffer_limit_for;

constexpr uint64_t kMs = 1'000'000;

TEST(SendBufferLimit, FollowsFourBandwidthDelayProductsBetweenItsBounds) {
  struct Case {
    const char* path;
    uint64_t current, rate_per_sec, rtt_ns, want;
  };
  // 125,000,000 bytes/s over 0.1 s is 12,500,000 bytes, and four times that is 50,000,000. The
  // last case works out to 400,000, which must not shrink the current limit.
  const Case cases[] = {
      {"loopback", kSendBufferLimit, 2'000'000'000, kMs / 20, kSendBufferLimit},
      {"no sample yet", kSendBufferLimit, 0, 100 * kMs, kSendBufferLimit},
      {"1 Gbit/s at 100 ms", kSendBufferLimit, 125'000'000, 100 * kMs, 50'000'000},
      {"10 Gbit/s at 300 ms", kSendBufferLimit, 1'250'000'000, 300 * kMs, kMaxSendBufferLimit},
      {"a low sample after a high one", 50'000'000, 1'000'000, 100 * kMs, 50'000'000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(send_buffer_limit_for(c.current, c.rate_per_sec, c.rtt_ns), c.want) << c.path;
}

TEST(FlightCap, IsOneAndAHalfBandwidthDelayProductsOnWanPathsOnly) {
  struct Case {
    const char* path;
    uint64_t rate_per_sec, min_rtt_ns, want;
  };
  // 12,500,000 bytes/s over 0.05 s is 625,000 bytes, times 1.5 gives 937,500. UINT64_MAX as a
  // result means no cap; as an RTT it means none was measured.
  const Case cases[] = {
      {"100 Mbit/s at 50 ms", 12'500'000, 50 * kMs, 937'500},
      {"a slow path: 64 packets at least", 100'000, 50 * kMs, 64 * 1452},
      {"a LAN", 500'000'000, kMs, UINT64_MAX},
      {"no rate sample yet", 0, 50 * kMs, UINT64_MAX},
      {"no RTT sample yet", 12'500'000, UINT64_MAX, UINT64_MAX},
  };
  for (const auto& c : cases)
    EXPECT_EQ(flight_cap_for(c.rate_per_sec, c.min_rtt_ns, 1452), c.want) << c.path;
}

}  // namespace
