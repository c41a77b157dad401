// What a child is started with: its standard input, its environment and its log file name.
#include "ui/children/child_start.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

namespace {

// A map compares the variables by name whatever their order, and its size counts distinct names.
std::map<std::string, std::string> as_map(const ui::Environment& env) {
  return {env.begin(), env.end()};
}

TEST(ChildStart, StandardInputIsPipedForHostsAndForChildrenThatReadCommands) {
  // A host gets a pipe by its kind alone. Other children need --cancel-stdin or --manual-accept
  // among their arguments; --plan-stdin by itself is not enough. The flag must match as a whole,
  // so "--manual-accept=1" does not count, and an empty argument list gives no pipe.
  const std::vector<std::tuple<std::string, std::vector<std::string>, bool>> cases = {
      {"host", {"host", "--room-code", "123456"}, true},
      {"send", {"send", "kn1.x", "--cancel-stdin", "--plan-stdin"}, true},
      {"send", {"send", "kn1.x", "--plan-stdin"}, false},
      {"recv", {"recv", "--claim", "123456", "--manual-accept"}, true},
      {"lan-recv", {"recv", "--loop", "--manual-accept"}, true},
      {"recv", {"recv", "--out", "--manual-accept=1"}, false},
      {"send", {}, false},
  };
  for (const auto& [kind, args, piped] : cases) {
    EXPECT_EQ(ui::wants_stdin(kind, args), piped) << kind << " " << args.size();
  }
}

TEST(ChildStart, EnvironmentByKind) {
  ui::ChildSettings settings{"Desk", "de", "7", "tok", "sec"};
  auto send = as_map(ui::engine_child_environment("send", false, "/data", settings));
  // Every child is asked for the event lines its desktop reads.
  EXPECT_EQ(send, (std::map<std::string, std::string>{{"KAVRI_TRACE", "warn"},
                                                      {"KAVRI_DEVICE_NAME", "Desk"},
                                                      {"KAVRI_EVENT_LINES", "1"}}));
  // The second argument turns on fuller tracing: the filter still begins with "warn" and goes on
  // after a comma. It adds no variable, so a host has the same three names as a send.
  auto host = as_map(ui::engine_child_environment("host", true, "/data", settings));
  EXPECT_EQ(host.size(), 3u);
  EXPECT_EQ(host["KAVRI_TRACE"].rfind("warn,", 0), 0u) << host["KAVRI_TRACE"];

  auto recv = as_map(ui::engine_child_environment("recv", false, "/data", settings));
  EXPECT_EQ(recv, (std::map<std::string, std::string>{
                      {"KAVRI_TRACE", "warn"},
                      {"KAVRI_DEVICE_NAME", "Desk"},
                      {"KAVRI_EVENT_LINES", "1"},
                      {"KAVRI_APP_DATA_DIR", "/data"},
                      {"KAVRI_ANNOUNCEMENT_LANG", "de"},
                      {"KAVRI_ANNOUNCEMENT_STARTUP_DELAY_SECONDS", "7"},
                  }));
  auto service = as_map(ui::engine_child_environment("lan-recv", false, "/data", settings));
  // The six variables of a recv child plus the three identity ones checked below, which a plain
  // recv does not get.
  EXPECT_EQ(service.size(), 9u);
  EXPECT_EQ(service["KAVRI_IDENTITY_TOKEN_IPC"], "1");
  EXPECT_EQ(service["KAVRI_IDENTITY_TOKEN"], "tok");
  EXPECT_EQ(service["KAVRI_ENDPOINT_SECRET"], "sec");

  // Missing settings give empty variables, except the two secrets, which are then left out.
  auto bare = as_map(ui::engine_child_environment("lan-recv", false, "/data", {}));
  EXPECT_EQ(bare["KAVRI_DEVICE_NAME"], "");
  EXPECT_EQ(bare["KAVRI_ANNOUNCEMENT_STARTUP_DELAY_SECONDS"], "");
  // Looked up with count, because operator[] would insert the missing name and hide that it was
  // left out.
  EXPECT_EQ(bare.count("KAVRI_IDENTITY_TOKEN"), 0u);
  EXPECT_EQ(bare.count("KAVRI_ENDPOINT_SECRET"), 0u);
  EXPECT_EQ(bare["KAVRI_IDENTITY_TOKEN_IPC"], "1");
}

TEST(ChildStart, LogFileNameCarriesKindTimeAndAFreshId) {
  auto first = ui::child_log_file("/data", "lan-recv");
  // Both calls can fall within the same second, so the names may differ only in the hexadecimal
  // parts after the date and time.
  auto second = ui::child_log_file("/data", "lan-recv");
  EXPECT_EQ(first.parent_path(), "/data/logs");
  EXPECT_TRUE(std::regex_match(
      first.filename().string(),
      std::regex(R"(kavri-zori-ui-lan-recv-\d{8}-\d{6}-[0-9a-f]+-[0-9a-f]+-[0-9a-f]+\.log)")))
      << first;
  EXPECT_NE(first, second);
}

}  // namespace
