// The Settings page's values across the real application's own start and shutdown: what the
// settings file holds is what every start keeps, and the receive service starts by it (its own log
// file, LAN only).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "desktop_lab.h"

namespace {

using namespace desktop_lab;
namespace fs = std::filesystem;

size_t count(const Home& home, const std::string& prefix) {
  return starting_with(home.lifecycle(), prefix).size();
}

constexpr const char* kLanOnly = "LAN-only mode: relay and address lookup disabled";

// The receive service's log files, oldest first, each with its text.
std::vector<std::string> service_logs(const Home& home) {
  std::vector<fs::path> files;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(home.data_dir() / "logs", ignored))
    if (entry.path().filename().string().starts_with("kavri-zori-ui-lan-recv-"))
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> texts;
  for (const auto& file : files) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    texts.push_back(text.str());
  }
  return texts;
}

TEST(DesktopSettings, StoredSettingsSurviveEveryStartAndShutdownAndDriveTheReceiveService) {
  Lab lab(false);
  Home home;
  fs::path inbox = home.home() / "inbox";
  fs::create_directories(inbox);
  const std::map<std::string, std::string> chosen = {{"deviceName", "Desk"},
                                                     {"connectionMode", "lan"},
                                                     {"sendNoRelay", "true"},
                                                     {"recvNoRelay", "true"},
                                                     {"transferLogsEnabled", "true"},
                                                     {"theme", "dark"},
                                                     {"accentTheme", "rose"},
                                                     {"notifications", "false"},
                                                     {"autoAcceptRequests", "true"},
                                                     {"allowLanDiscovery", "false"},
                                                     {"language", "en"},
                                                     {"recvOut", inbox.string()},
                                                     {"closeAction", "exit"}};
  home.write_settings(chosen);
  for (size_t start = 1; start <= 2; ++start) {
    Desktop desktop(lab, home);
    ASSERT_TRUE(wait_until([&] {
      desktop.process().pump(1ms);
      return count(home, kServiceStarted) == start && count(home, kShown) == start;
    })) << desktop.process().err();
    // The service logs to a file of its own (the transfer-log setting) and starts LAN-only.
    std::vector<std::string> logs;
    ASSERT_TRUE(wait_until([&] {
      logs = service_logs(home);
      return logs.size() == start && logs.back().find(kLanOnly) != std::string::npos;
    })) << (logs.empty() ? std::string("no service log") : logs.back());

    std::optional<uint32_t> window;
    ASSERT_TRUE(
        wait_until([&] { return (window = find_window(lab.display(), "RarorUvud")).has_value(); }));
    ASSERT_TRUE(request_close(lab.display(), *window));
    EXPECT_EQ(desktop.wait_exit(20s), 0) << desktop.process().err();
    auto saved = home.read_settings();
    for (const auto& [key, value] : chosen)
      EXPECT_EQ(saved[key], value) << key << ", start " << start;
  }
}

// Engine options and the theme edited by hand into values the program cannot take: the start puts
// their start values in place and writes the file at once, before anything uses them (a send
// would otherwise hand the engine a number it refuses); values it can take stay as written.
TEST(DesktopSettings, HandEditedValuesTheProgramCannotTakeAreRepairedAtStart) {
  Lab lab(false);
  Home home;
  home.write_settings({{"deviceName", "Desk"},
                       {"language", "fr"},
                       {"closeAction", "exit"},
                       {"tries", "beaucoup"},
                       {"probeSecs", "8s"},
                       {"observeSecs", "-1"},
                       {"recvBindPort", "70000"},
                       {"sendBindPort", "40000"},
                       {"theme", "bleu"}});
  Desktop desktop(lab, home);
  ASSERT_TRUE(desktop.wait_for_lifecycle(kShown)) << desktop.process().err();
  const std::map<std::string, std::string> repaired = {
      {"tries", "4"},        {"probeSecs", "8"},        {"observeSecs", "0"},
      {"recvBindPort", "0"}, {"sendBindPort", "40000"}, {"theme", "system"}};
  auto saved = home.read_settings();
  for (const auto& [key, value] : repaired) EXPECT_EQ(saved[key], value) << key;
  std::optional<uint32_t> window;
  ASSERT_TRUE(
      wait_until([&] { return (window = find_window(lab.display(), "RarorUvud")).has_value(); }));
  ASSERT_TRUE(request_close(lab.display(), *window));
  EXPECT_EQ(desktop.wait_exit(20s), 0) << desktop.process().err();
  saved = home.read_settings();
  for (const auto& [key, value] : repaired) EXPECT_EQ(saved[key], value) << key << ", after";
}

}  // namespace
