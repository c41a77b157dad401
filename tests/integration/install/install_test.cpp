// `cmake --install` of this build into an empty prefix, as a user installs it: both programs, the
// desktop entry that menus and launchers read, the icon theme's sizes, the manual pages, the shell
// completions and the relay's service unit, each where the desktop and the shell look for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/files_and_tickets.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using test_support::run_process;

// Shared by the file list and the icon size check: each number stands for one installed PNG, so 16
// expects share/icons/hicolor/16x16/apps/kavri-zori.png with a 16 by 16 header.
const std::vector<int> kIconSizes = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// Leaves the exit status for the caller to check, since a failing program is a result here and not
// an error of the helper.
test_support::ProcessResult run(const std::string& program, std::vector<std::string> args,
                                std::map<std::string, std::optional<std::string>> env = {}) {
  test_support::ProcessSpec spec;
  spec.program = program;
  spec.args = std::move(args);
  for (auto& [name, value] : env) spec.env[name] = value;
  spec.timeout = std::chrono::seconds(60);
  return run_process(spec);
}

// Width and height from a PNG file's header.
std::pair<uint32_t, uint32_t> png_size(const fs::path& file) {
  const std::string bytes = test_support::read_file(file);
  // The height's four bytes end at offset 24, so a shorter file would be read past its end. The 0
  // by 0 result matches no entry of kIconSizes, which turns a broken icon into a failed
  // comparison.
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto word = [&](size_t at) {
    uint32_t v = 0;
    // PNG stores its numbers with the highest byte first: 00 00 01 00 reads as 256. The cast
    // matters where char is signed, as a byte of 0x80 or more would otherwise spread its sign over
    // the higher bits.
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return {word(16), word(20)};
}

class Install : public testing::Test {
 protected:
  // Runs before each test, so every test installs anew. A failed assertion here also keeps the
  // test's body from running on a half-filled prefix.
  void SetUp() override {
    auto r =
        run(KAVRI_CMAKE_COMMAND, {"--install", KAVRI_TEST_BINARY_DIR, "--prefix", prefix.path()});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  }
  fs::path at(const std::string& relative) const { return fs::path(prefix.path()) / relative; }

  test_support::TempDir prefix;
};

TEST_F(Install, PutsEachFileWhereItsReaderLooksAndNothingElse) {
  std::set<std::string> expected = {
      "bin/kavri-zori",
      "bin/kavri-relay",
      "share/applications/kavri-zori.desktop",
      "share/icons/hicolor/scalable/apps/kavri-zori.svg",
      "share/man/man1/kavri-zori.1.gz",
      "share/man/man1/kavri-relay.1.gz",
      "share/bash-completion/completions/kavri-zori",
      "share/bash-completion/completions/kavri-relay",
      "lib/systemd/system/kavri-relay.service",
      "share/metainfo/app.raroruvud.raroruvud.metainfo.xml",
      "share/doc/raroruvud/copyright",
      "share/doc/raroruvud/changelog.Debian.gz",
      "share/lintian/overrides/raroruvud",
  };
  for (int size : kIconSizes)
    expected.insert("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                    "/apps/kavri-zori.png");
  // Comparing whole sets fails for a missing file as well as for an extra one, so a newly
  // installed file has to be added to the list above.
  EXPECT_EQ(test_support::files_below(prefix.path()), expected);

  // The mask leaves just the owner's execute bit, so the other permission bits may differ.
  for (const char* program : {"bin/kavri-zori", "bin/kavri-relay"})
    EXPECT_EQ(fs::status(at(program)).permissions() & fs::perms::owner_exec, fs::perms::owner_exec)
        << program;
  auto version = run(at("bin/kavri-zori"), {"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_NE(version.out.find("kavri-zori " KAVRI_VERSION " | os=linux"), std::string::npos)
      << version.out;
}

// What software centres read of the application: valid AppStream (without the network checks of
// the screenshot's and the home page's URLs), launching the installed desktop entry.
TEST_F(Install, TheAppStreamMetainfoValidatesAndLaunchesTheDesktopEntry) {
  const fs::path metainfo = at("share/metainfo/app.raroruvud.raroruvud.metainfo.xml");
  auto valid = run("/usr/bin/appstreamcli", {"validate", "--no-net", "--pedantic", metainfo});
  EXPECT_EQ(valid.exit_status, 0) << valid.out << valid.err;
  const std::string text = test_support::read_file(metainfo);
  EXPECT_NE(text.find("<launchable type=\"desktop-id\">kavri-zori.desktop</launchable>"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(at("share/applications/kavri-zori.desktop")));
  // The closing quote after the version keeps a longer one from matching: 1.2 is not found in
  // 1.20.
  EXPECT_NE(text.find("<release version=\"" KAVRI_VERSION "\""), std::string::npos);
}

TEST_F(Install, TheDesktopEntryValidatesAndNamesTheInstalledProgramAndIcon) {
  const fs::path entry = at("share/applications/kavri-zori.desktop");
  auto valid = run("/usr/bin/desktop-file-validate", {entry});
  EXPECT_EQ(valid.exit_status, 0);
  // The validator can print warnings and hints and still exit with 0, so its silence is checked
  // too.
  EXPECT_EQ(valid.out + valid.err, "");
  const auto lines = test_support::read_lines(entry);
  // Compares whole lines: "Exec=kavri-zori %U" would not count as "Exec=kavri-zori".
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  // The program takes no file arguments: with arguments it is the engine.
  EXPECT_TRUE(has("Exec=kavri-zori"));
  EXPECT_TRUE(fs::exists(at("bin/kavri-zori")));
  EXPECT_TRUE(has("Icon=kavri-zori"));
  EXPECT_TRUE(has("Categories=Network;FileTransfer;"));
  // With a start position of 0, rfind tries the line's beginning alone and gives 0 on a match.
  for (const auto& line : lines) EXPECT_NE(line.rfind("MimeType=", 0), 0u) << line;
  // The launcher's progress signal names the entry by its file name.
  EXPECT_EQ(std::string(KAVRI_LAUNCHER_APP_URI), "application://" + entry.filename().string());

  for (int size : kIconSizes) {
    const std::string side = std::to_string(size);
    auto [width, height] =
        png_size(at("share/icons/hicolor/" + side + "x" + side + "/apps/kavri-zori.png"));
    EXPECT_EQ(width, uint32_t(size));
    EXPECT_EQ(height, uint32_t(size));
  }
  EXPECT_NE(
      test_support::read_file(at("share/icons/hicolor/scalable/apps/kavri-zori.svg")).find("<svg"),
      std::string::npos);
}

TEST_F(Install, TheManualPagesRenderWithoutWarningsAndTheCompletionsLoad) {
  for (const char* page : {"kavri-zori", "kavri-relay"}) {
    // The fixed width and locale keep the rendered text independent of the terminal and the user's
    // settings.
    auto r = run("/usr/bin/man",
                 {"--warnings", "-l", at("share/man/man1/" + std::string(page) + ".1.gz")},
                 {{"MANWIDTH", "100"}, {"LC_ALL", "C.UTF-8"}});
    EXPECT_EQ(r.exit_status, 0) << page;
    // Formatting warnings go to the error stream and need not change the exit status.
    EXPECT_EQ(r.err, "") << page;
    std::string title = page;
    for (char& c : title) c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(r.out.rfind(title + "(1)", 0), 0u) << r.out.substr(0, 200);
    EXPECT_NE(r.out.find("RarorUvud " KAVRI_VERSION), std::string::npos) << page;
    // Matches the end of a line, so a heading such as "SEND OPTIONS" satisfies it as well.
    EXPECT_NE(r.out.find("OPTIONS\n"), std::string::npos) << page;

    std::string function = std::string("_") + page;
    // The completion function's name has underscores for dashes: kavri-zori gives _kavri_zori.
    std::replace(function.begin(), function.end(), '-', '_');
    const fs::path completion = at("share/bash-completion/completions/" + std::string(page));
    // Both commands share one shell because a registered completion is lost when that shell exits;
    // complete -p fails if the script registered none for the program.
    auto loaded = run(
        "/bin/bash", {"--norc", "-c", "source " + completion.string() + " && complete -p " + page});
    EXPECT_EQ(loaded.exit_status, 0) << loaded.err;
    EXPECT_NE(loaded.out.find(" -F " + function + " " + page), std::string::npos) << loaded.out;
  }
}

}  // namespace
