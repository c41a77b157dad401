/*
 * Checks which folder is chosen for the user's data: APPDATA, then XDG_CONFIG_HOME, then .config
 * under HOME, and at last the home in the password database. Each case sets all four variables,
 * and the guard puts the old values back before the next case. The function only works out a path
 * and leaves the disk alone.
 */
#include "ui/settings/data_folder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "env_guard.h"

namespace {

namespace fs = std::filesystem;

std::string password_home() {
  passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

TEST(UserDataDirectory, FirstUsableVariableWins) {
  struct Case {
    const char* name;
    std::optional<std::string> appdata, xdg, home, tmpdir;
    std::string expected;  // "<pw>" stands for the password database's home
  };
  const Case cases[] = {
      {"appdata first", "/a/roaming", "/x/config", "/h", std::nullopt, "/a/roaming/RarorUvud"},
      {"xdg next", std::nullopt, "/x/config", "/h", std::nullopt, "/x/config/RarorUvud"},
      {"home last", std::nullopt, std::nullopt, "/h", std::nullopt, "/h/.config/RarorUvud"},
      // Empty or relative values would resolve against each child's working folder.
      {"empty appdata counts as unset", "", "/x/config", "/h", std::nullopt, "/x/config/RarorUvud"},
      {"relative appdata counts as unset", "roaming", std::nullopt, "/h", std::nullopt,
       "/h/.config/RarorUvud"},
      {"empty xdg counts as unset", std::nullopt, "", "/h", std::nullopt, "/h/.config/RarorUvud"},
      {"relative xdg counts as unset", std::nullopt, "cfg", "/h", std::nullopt,
       "/h/.config/RarorUvud"},
      {"no home: password database", std::nullopt, std::nullopt, std::nullopt, "/t",
       "<pw>/.config/RarorUvud"},
  };
  for (const auto& c : cases) {
    // Made anew for each case. An unset value removes the variable, so the settings of the machine
    // running the tests cannot leak in. TMPDIR is set in the last case to show that it is not used
    // when HOME is missing.
    EnvGuard env;
    env.set("APPDATA", c.appdata);
    env.set("XDG_CONFIG_HOME", c.xdg);
    env.set("HOME", c.home);
    env.set("TMPDIR", c.tmpdir);
    std::string expected = c.expected;
    // rfind from position 0 tests for a prefix only, and 4 is the length of "<pw>".
    if (expected.rfind("<pw>", 0) == 0) expected = password_home() + expected.substr(4);
    EXPECT_EQ(ui::user_data_directory(), fs::path(expected)) << c.name;
  }
}

TEST(UserDataDirectory, CreatesNothing) {
  EnvGuard env;
  env.set("APPDATA", "/nonexistent-kavri-test-folder");
  EXPECT_EQ(ui::user_data_directory(), fs::path("/nonexistent-kavri-test-folder/RarorUvud"));
  EXPECT_FALSE(fs::exists("/nonexistent-kavri-test-folder"));
}

}  // namespace
