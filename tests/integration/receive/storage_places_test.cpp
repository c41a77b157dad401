// Where the real `recv` stores what a real `send` hands it over loopback: the message folder
// without a usable HOME, names in deep folders and numbered names of taken names.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "integration/transfer/engine_processes.h"
#include "support/deep_folder.h"
#include "support/files_and_tickets.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::files_below;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;
using transfer_test::start_receiver_process;
using transfer_test::tail;

struct Exchanged {
  test_support::ProcessResult sent;
  test_support::ProcessResult received;
};

// One `recv --out out` and one `send` of `sources`, both with the environment `env`.
Exchanged receive_once(const fs::path& out, const std::vector<std::string>& sources,
                       const std::map<std::string, std::optional<std::string>>& env,
                       const fs::path& cwd) {
  auto recv = test_support::engine({"recv", "--out", out.string(), "--no-relay"});
  for (const auto& [name, value] : env) recv.env[name] = value;
  recv.cwd = cwd.string();
  auto receiver = start_receiver_process(recv);
  std::vector<std::string> args = {"send", receiver.ticket};
  args.insert(args.end(), sources.begin(), sources.end());
  args.push_back("--no-relay");
  auto send = test_support::engine(args);
  for (const auto& [name, value] : env) send.env[name] = value;
  send.cwd = cwd.string();
  send.timeout = 120s;
  Exchanged run;
  run.sent = test_support::run_process(send);
  run.received = receiver.child->wait(60s);
  return run;
}

// Without a usable HOME the texts go to a folder of the receiving user's own in the temporary
// folder. A folder someone else made there beforehand, or one others may write to, is refused
// instead of handing them what was received; the current folder is never used.
TEST(StoragePlaces, MessageFolderWithoutHomeIsTheUsersOwn) {
  ASSERT_EQ(::geteuid(), 0u) << "needs root, to leave a folder of another user";
  enum class Before { Nothing, ForeignFallback, OpenFallback, ForeignOldPlace };
  struct Case {
    std::string name;
    std::optional<std::string> home;
    Before before;
    bool stored;
  };
  const std::vector<Case> cases = {
      {"HOME unset", std::nullopt, Before::Nothing, true},
      {"HOME empty", "", Before::Nothing, true},
      {"HOME unset, another user's folder in its place", std::nullopt, Before::ForeignFallback,
       false},
      {"HOME empty, a folder everyone may write to in its place", "", Before::OpenFallback, false},
      {"HOME unset, another user's folder where texts used to go", std::nullopt,
       Before::ForeignOldPlace, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    const fs::path dir = temp.path();
    const fs::path tmp = dir / "tmp", cwd = dir / "cwd", out = dir / "out";
    for (const auto& f : {tmp, cwd, out}) fs::create_directories(f);
    write_file(dir / "note.txt", "a note for root only");
    const fs::path fallback = tmp / ("RarorUvud-" + std::to_string(::geteuid()));
    const fs::path old_place = tmp / ".local" / "share" / "RarorUvud" / "Messages";
    const fs::path planted = c.before == Before::ForeignOldPlace ? old_place : fallback;
    if (c.before != Before::Nothing) {
      fs::create_directories(planted);
      ASSERT_EQ(::chmod(planted.c_str(), 0777), 0);
      if (c.before != Before::OpenFallback) {
        ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
      }
    }
    const std::map<std::string, std::optional<std::string>> env = {
        {"HOME", c.home}, {"XDG_DATA_HOME", std::nullopt}, {"TMPDIR", tmp.string()}};

    Exchanged run = receive_once(out, {"--text-file", (dir / "note.txt").string()}, env, cwd);

    const fs::path messages = fallback / ".local" / "share" / "RarorUvud" / "Messages";
    if (c.stored) {
      EXPECT_EQ(run.sent.exit_status, 0) << tail(run.sent.out);
      EXPECT_EQ(run.received.exit_status, 0) << tail(run.received.out);
      const auto stored = files_below(messages);
      ASSERT_EQ(stored.size(), 1u) << tail(run.received.out);
      EXPECT_EQ(read_file(messages / *stored.begin()), "a note for root only");
      struct stat st {};
      ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, ::geteuid());
      EXPECT_EQ(st.st_mode & 07777, 0700u);
    } else {
      EXPECT_NE(run.sent.exit_status, 0) << tail(run.sent.out);
      EXPECT_EQ(run.received.exit_status, 1) << tail(run.received.out);
      EXPECT_NE(run.received.out.find("refusing message storage folder " + fallback.string()),
                std::string::npos)
          << tail(run.received.out);
      EXPECT_EQ(files_below(fallback), std::set<std::string>{});
    }
    // Neither the folder another user made where texts used to go nor the current folder gets
    // anything.
    EXPECT_EQ(files_below(old_place), std::set<std::string>{});
    EXPECT_EQ(files_below(cwd), std::set<std::string>{});
    EXPECT_EQ(files_below(out), std::set<std::string>{});
  }
}

// A receive folder deeper than 1,023 bytes keeps the names that fit the file system's own path
// limit; where no name fits any more, the error names the path.
TEST(StoragePlaces, DeepReceiveFolderUsesTheFileSystemsPathLimit) {
  const long path_max = ::pathconf("/tmp", _PC_PATH_MAX);
  ASSERT_GT(path_max, 1100) << "a file system with a larger path limit than 1023 bytes is needed";
  const size_t longest_path = static_cast<size_t>(path_max) - 1;
  struct Case {
    std::string name;
    size_t folder_length;
    std::string error;  // empty: leaf.txt arrives under its own name
  };
  const std::vector<Case> cases = {
      {"1017-byte receive folder", 1017, ""},
      {"no byte left in the receive folder", longest_path - 1,
       "ERROR: cannot store {}/leaf.txt: destination path is too long for another filename "
       "component"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir temp, home;
    const fs::path dir = temp.path();
    write_file(dir / "src" / "leaf.txt", "leaf");
    const fs::path out = test_support::folder_of_length(dir / "out", c.folder_length);
    ASSERT_EQ(out.native().size(), c.folder_length);
    Exchanged run =
        receive_once(out, {(dir / "src" / "leaf.txt").string()}, {{"HOME", home.path()}}, dir);
    if (c.error.empty()) {
      EXPECT_EQ(run.sent.exit_status, 0) << tail(run.sent.out);
      EXPECT_EQ(run.received.exit_status, 0) << tail(run.received.out);
      EXPECT_EQ(files_below(out), std::set<std::string>{"leaf.txt"});
      EXPECT_EQ(read_file(out / "leaf.txt"), "leaf");
    } else {
      std::string error = c.error;
      error.replace(error.find("{}"), 2, out.string());
      EXPECT_EQ(run.received.exit_status, 1) << tail(run.received.out);
      EXPECT_NE(run.received.out.find(error), std::string::npos) << tail(run.received.out);
      EXPECT_EQ(files_below(out), std::set<std::string>{});
    }
  }
}

// Names that are taken come out in one form in one receive folder, whether two items of one batch
// share a name (the sender numbers them) or a later batch brings a name the folder already holds
// (the receiver numbers it).
TEST(StoragePlaces, TakenNamesAreNumberedAlikeWithinAndAcrossBatches) {
  TempDir temp, home;
  const fs::path dir = temp.path();
  const fs::path out = dir / "out";
  fs::create_directories(out);
  struct Batch {
    std::vector<std::string> sources;  // below dir, each a file named by its last component
  };
  for (const auto& [from, content] :
       std::vector<std::pair<std::string, std::string>>{{"one/x.txt", "1"},
                                                        {"two/x.txt", "2"},
                                                        {"three/x.txt", "3"},
                                                        {"one/Backup.tar.gz", "a"},
                                                        {"two/Backup.tar.gz", "b"},
                                                        {"three/Backup.tar.gz", "c"}}) {
    write_file(dir / from, content);
  }
  const std::vector<Batch> batches = {
      {{"one/x.txt", "two/x.txt", "one/Backup.tar.gz", "two/Backup.tar.gz"}},
      {{"three/x.txt", "three/Backup.tar.gz"}},
  };
  for (const auto& batch : batches) {
    std::vector<std::string> sources;
    for (const auto& s : batch.sources) sources.push_back((dir / s).string());
    Exchanged run = receive_once(out, sources, {{"HOME", home.path()}}, dir);
    EXPECT_EQ(run.sent.exit_status, 0) << tail(run.sent.out);
    EXPECT_EQ(run.received.exit_status, 0) << tail(run.received.out);
  }
  const std::map<std::string, std::string> expected = {
      {"x.txt", "1"},         {"x(1).txt", "2"},         {"x(2).txt", "3"},
      {"Backup.tar.gz", "a"}, {"Backup(1).tar.gz", "b"}, {"Backup(2).tar.gz", "c"},
  };
  std::map<std::string, std::string> got;
  for (const auto& name : files_below(out)) got[name] = read_file(out / name);
  EXPECT_EQ(got, expected);
}

}  // namespace
