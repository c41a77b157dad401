/*
 * Checks that ids made of milliseconds, process id and counter stay distinct, and that the time
 * texts keep their shape. The id tests cut an id at its dashes and read the parts back as
 * hexadecimal numbers. They lean on the counter rising by one for each id in the process, which
 * keeps ids of one millisecond apart, also between threads.
 */
#include "ui/values/clock_ids.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

namespace {

std::vector<std::string> split_id(const std::string& id) {
  std::vector<std::string> parts;
  size_t start = 0, dash;
  while ((dash = id.find('-', start)) != std::string::npos) {
    parts.push_back(id.substr(start, dash - start));
    start = dash + 1;
  }
  parts.push_back(id.substr(start));
  return parts;
}

TEST(NewId, MillisProcessAndCounterInHex) {
  // The clock is read on both sides of the call, so the id's time can be checked without knowing
  // it exactly.
  uint64_t before = ui::now_millis();
  std::string id = ui::new_id();
  uint64_t after = ui::now_millis();
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]+-[0-9a-f]+-[0-9a-f]+"))) << id;
  auto parts = split_id(id);
  ASSERT_EQ(parts.size(), 3u);
  // No part is padded: a leading zero is allowed only where the whole part is "0".
  for (const auto& part : parts) EXPECT_TRUE(part == "0" || part[0] != '0') << id;
  uint64_t millis = std::stoull(parts[0], nullptr, 16);
  EXPECT_GE(millis, before);
  EXPECT_LE(millis, after);
  EXPECT_EQ(parts[1], fmt::format("{:x}", unsigned(getpid())));
}

TEST(NewId, IdsOfOneMillisecondDifferInTheirCounter) {
  std::vector<std::string> ids;
  for (int i = 0; i < 1000; ++i) ids.push_back(ui::new_id());
  std::set<std::string> distinct(ids.begin(), ids.end());
  EXPECT_EQ(distinct.size(), ids.size());
  for (size_t i = 1; i < ids.size(); ++i) {
    EXPECT_EQ(std::stoull(split_id(ids[i])[2], nullptr, 16),
              std::stoull(split_id(ids[i - 1])[2], nullptr, 16) + 1);
  }
}

TEST(NewId, UniqueAcrossThreads) {
  std::vector<std::vector<std::string>> per_thread(4);
  std::vector<std::thread> threads;
  // Each thread fills its own vector, and the outer one is never resized, so no lock is needed and
  // the references stay valid. 4 × 2000 ids must give 8000 distinct ones.
  for (auto& ids : per_thread) {
    threads.emplace_back([&ids] {
      for (int i = 0; i < 2000; ++i) ids.push_back(ui::new_id());
    });
  }
  for (auto& t : threads) t.join();
  std::set<std::string> all;
  for (const auto& ids : per_thread) all.insert(ids.begin(), ids.end());
  EXPECT_EQ(all.size(), 8000u);
}

TEST(TimeTexts, Formats) {
  EXPECT_TRUE(std::regex_match(ui::timestamp_for_file(), std::regex(R"(\d{8}-\d{6})")));
  EXPECT_TRUE(std::regex_match(ui::log_time_text(),
                               std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})")));
}

TEST(NowMillis, FollowsTheSystemClock) {
  auto expected = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  EXPECT_NEAR(double(ui::now_millis()), double(expected), 1000.0);
}

}  // namespace
