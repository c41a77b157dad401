// Where a real `recv` process stores what a real `send` process sends over loopback, when the
// receive folder is not empty and clean: partial files left by interrupted transfers, a nearly
// full volume, a message folder that cannot be made, and what the sender hears when the receiver
// fails.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/checkpoint.h"
#include "engine/storage/partial_paths.h"
#include "engine_processes.h"
#include "output_lines.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "util/encoding.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::random_bytes;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;
using transfer_test::split_lines;
using transfer_test::start_receiver;
using transfer_test::start_sender;
using transfer_test::tail;

// Text and images go to the user's data folder: XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share.
TEST(ReceiveStorage, TextGoesToTheUsersDataFolder) {
  struct Case {
    std::string name;
    std::optional<std::string> data_home;  // relative to the test folder when it starts with "/"
    std::string messages;                  // relative to the test folder
  };
  const std::vector<Case> cases = {
      {"XDG_DATA_HOME unset", std::nullopt, "home/.local/share/RarorUvud/Messages"},
      {"XDG_DATA_HOME set", "/data", "data/RarorUvud/Messages"},
      {"XDG_DATA_HOME empty", "", "home/.local/share/RarorUvud/Messages"},
      {"XDG_DATA_HOME relative", "data", "home/.local/share/RarorUvud/Messages"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir, sender_home;
    const fs::path here = dir.path();
    const fs::path home = here / "home";
    fs::create_directories(home);
    std::optional<std::string> data_home = c.data_home;
    if (data_home && data_home->rfind("/", 0) == 0) data_home = dir.path() + *data_home;
    auto spec =
        test_support::engine({"recv", "--out", (here / "out").string(), "--loop", "--no-relay"});
    spec.env["HOME"] = home.string();
    spec.env["XDG_DATA_HOME"] = data_home;
    // A relative XDG_DATA_HOME, if it were used, would land here.
    spec.cwd = dir.path();
    auto receiver = transfer_test::start_receiver_process(spec);
    write_file(here / "note.txt", "a note for " + c.name);
    auto sent = start_sender(receiver, sender_home, {"--text-file", here / "note.txt"})->wait(120s);
    EXPECT_EQ(sent.exit_status, 0) << tail(sent.out);
    size_t found = 0;
    const fs::path messages = here / c.messages;
    ASSERT_TRUE(fs::is_directory(messages));
    for (const auto& e : fs::recursive_directory_iterator(messages)) {
      found += e.is_regular_file() && read_file(e.path()) == "a note for " + c.name;
    }
    EXPECT_EQ(found, 1u);
    EXPECT_FALSE(fs::exists(home / "Library"));
    if (c.data_home && !c.data_home->empty() && c.data_home->rfind("/", 0) != 0) {
      EXPECT_FALSE(fs::exists(here / *c.data_home));
    }
  }
}

}  // namespace
