// The `recv` command's option checks as a user meets them: the real executable, its last output
// line, its standard error and its exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "output_lines.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using test_support::engine;
using test_support::run_process;
using test_support::TempDir;
using transfer_test::split_lines;

// Nothing from the machine's own environment may decide a case.
test_support::ProcessSpec recv_spec(std::vector<std::string> args, const TempDir& home) {
  // Callers pass only the options; the subcommand is put ahead of them here. The vector is taken
  // by value, so the insertion leaves a caller's own list as it was.
  args.insert(args.begin(), "recv");
  auto spec = engine(std::move(args));
  spec.env["HOME"] = home.path();
  // Null and an empty string are different settings here: the table below sets
  // KAVRI_IDENTITY_TOKEN to "" and still expects the refusal for a token without a code. Clearing
  // these with "" would therefore change the outcome of other cases.
  spec.env["KAVRI_IDENTITY_TOKEN"] = std::nullopt;
  spec.env["KAVRI_IDENTITY_TOKEN_IPC"] = std::nullopt;
  spec.env["KAVRI_APP_DATA_DIR"] = std::nullopt;
  spec.env["KAVRI_ENDPOINT_SECRET"] = std::nullopt;
  // A receiver that gets past its option checks goes on to wait for a sender, so a check that
  // fails to refuse must run into a limit instead of hanging the test.
  spec.timeout = std::chrono::seconds(60);
  return spec;
}

// One command line that must be refused, with what its output has to show. The two flags default
// to the common case: the error line is matched whole, and the refusal comes before the endpoint
// starts.
struct ErrorCase {
  std::vector<std::string> args;
  // Laid over the environment from recv_spec, so a value here replaces the null set there.
  std::map<std::string, std::string> env;
  std::string error;    // the text after "ERROR: "
  bool prefix = false;  // the text is followed by a message of the parser below
  bool bound = false;   // the check comes after the endpoint and the ticket
};

// Several rows break more than one rule at once and so pin which check wins. `--room --loop
// --claim` reports the clash of --room and --claim, although --loop with --claim is refused by
// itself. Likewise --room with --identity-code reports the room code conflict and not the absent
// --loop. Reordering the checks in the receiver changes these messages.
TEST(RecvOptions, EveryRefusalEndsWithItsErrorLineAndStatusOne) {
  // The last three rows sit just outside the accepted lengths. "abc-123-456" has nine letters and
  // digits and "ABCDE" has five, against 6–8. "abcde-fghj" is ten characters long but has only
  // nine letters and digits, so its refusal also shows that the hyphen does not count. An empty
  // KAVRI_IDENTITY_TOKEN_IPC is enough to get past the desktop token channel check, which is how
  // that row reaches the length check.
  const std::vector<ErrorCase> cases = {
      {{"--claim", "ABC123", "--room"}, {}, "--room and --claim are mutually exclusive"},
      {{"--room", "--loop", "--claim", "ABC123"}, {}, "--room and --claim are mutually exclusive"},
      {{"--loop", "--claim", "ABC123"},
       {},
       "--claim accepts one transfer per room and cannot be combined with --loop"},
      {{"--lan-only", "--room"},
       {},
       "LAN-only mode cannot use remote pairing or identity services"},
      {{"--lan-only", "--claim", "ABC123"},
       {},
       "LAN-only mode cannot use remote pairing or identity services"},
      {{"--lan-only", "--loop", "--room-code", "ABC123"},
       {},
       "LAN-only mode cannot use remote pairing or identity services"},
      {{"--lan-only", "--loop", "--identity-code", "ABCDEFGHJK"},
       {},
       "LAN-only mode cannot use remote pairing or identity services"},
      {{"--loop", "--room", "--room-code", "ABC123"},
       {},
       "--room-code cannot be combined with --claim or --room"},
      {{"--claim", "XYZ789", "--room-code", "ABC123"},
       {},
       "--room-code cannot be combined with --claim or --room"},
      {{"--room-code", "ABC123"},
       {},
       "--room-code requires --loop so the receive endpoint stays available"},
      {{"--loop", "--room-code", "ABC123", "--identity-code", "ABCDEFGHJK"},
       {},
       "--identity-code cannot be combined with room codes"},
      {{"--room-token", "T"}, {}, "--room-token requires --room-code"},
      {{"--loop", "--identity-token", "T"}, {}, "--identity-token requires --identity-code"},
      {{"--loop"}, {{"KAVRI_IDENTITY_TOKEN", "T"}}, "--identity-token requires --identity-code"},
      {{"--loop"}, {{"KAVRI_IDENTITY_TOKEN", ""}}, "--identity-token requires --identity-code"},
      {{"--room", "--identity-code", "ABCDEFGHJK", "--identity-token", "T"},
       {},
       "--identity-code cannot be combined with room codes"},
      {{"--claim", "ABC123", "--identity-code", "ABCDEFGHJK"},
       {{"KAVRI_IDENTITY_TOKEN_IPC", "1"}},
       "--identity-code cannot be combined with room codes"},
      {{"--loop", "--identity-code", "ABCDEFGHJK"},
       {},
       "registering an identity code requires the desktop token channel"},
      {{"--identity-code", "ABCDEFGHJK", "--identity-token", "T"},
       {},
       "--identity-code requires --loop so identity heartbeats can continue"},
      {{"--identity-code", "ABCDEFGHJK"},
       {{"KAVRI_IDENTITY_TOKEN_IPC", ""}},
       "--identity-code requires --loop so identity heartbeats can continue"},
      {{"--relay-url", "not a url"}, {}, "bad --relay-url: ", true},
      {{"--no-relay", "--loop", "--room-code", "abc-123-456"},
       {},
       "bad --room-code (expected 6–8 letters or digits)",
       false,
       true},
      {{"--no-relay", "--loop", "--room-code", "ABCDE"},
       {},
       "bad --room-code (expected 6–8 letters or digits)",
       false,
       true},
      {{"--no-relay", "--loop", "--identity-code", "abcde-fghj"},
       {{"KAVRI_IDENTITY_TOKEN_IPC", ""}},
       "bad --identity-code (expected exactly 10 letters or digits)",
       false,
       true},
  };
  for (const auto& c : cases) {
    // New directories for every row, so no folder or state left by one receiver can affect the
    // next.
    TempDir dir, home;
    std::vector<std::string> args = c.args;
    // Two levels that do not exist yet, so the rows that reach the endpoint need a receiver that
    // makes parent folders too.
    const fs::path out = fs::path(dir.path()) / "new" / "folder";
    args.insert(args.begin(), {"--out", out.string()});
    auto spec = recv_spec(args, home);
    // Has to follow recv_spec, which would otherwise overwrite the row's values with null.
    for (const auto& [k, v] : c.env) spec.env[k] = v;
    auto r = run_process(spec);
    SCOPED_TRACE(c.error);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    auto out_lines = split_lines(r.out);
    // Guards the back() calls below, which are undefined on an empty vector. A failure here leaves
    // the whole test, so the remaining rows do not run.
    ASSERT_FALSE(out_lines.empty());
    const std::string expected = "ERROR: " + c.error;
    if (c.prefix) {
      // rfind with position 0 can match only at the start, which makes it a prefix test. The size
      // check then requires some parser text after "bad --relay-url: ", whatever its wording.
      EXPECT_EQ(out_lines.back().rfind(expected, 0), 0u) << out_lines.back();
      EXPECT_GT(out_lines.back().size(), expected.size());
    } else {
      EXPECT_EQ(out_lines.back(), expected);
    }
    // Standard error starts with the outermost message; its causes follow on lines of their own.
    EXPECT_EQ(r.err.rfind("Error: " + c.error.substr(0, c.error.find(": ")), 0), 0u) << r.err;
    // Checks of the endpoint's own options come after the ticket; every other refusal binds
    // nothing and prints no ticket.
    EXPECT_EQ(r.out.find("\nkn1.") != std::string::npos, c.bound) << r.out;
    // Comparing with the flag tests both directions: a bound row must show the line and the others
    // must not.
    EXPECT_EQ(r.out.find("starting endpoint...") != std::string::npos, c.bound) << r.out;
  }
}

TEST(RecvOptions, ClaimWithLoopIsRefusedBeforeTheFolderIsMade) {
  TempDir dir, home;
  // The parent exists, so the receiver could make this folder if it got that far. Its absence
  // shows that the options were checked first.
  const fs::path out = fs::path(dir.path()) / "never";
  auto r = run_process(recv_spec({"--out", out.string(), "--claim", "ABC123", "--loop"}, home));
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_FALSE(fs::exists(out));
}

TEST(RecvOptions, UnmakeableReceiveFolderEndsWithTheFileSystemError) {
  TempDir dir, home;
  // The temporary stream is destroyed at the end of the statement, so the file is written and
  // closed before the receiver starts.
  std::ofstream(dir / "file") << "x";
  // A regular file stands where a parent folder is needed, which fails with "Not a directory" even
  // for root, unlike a case built on permissions.
  auto r = run_process(recv_spec({"--out", dir / "file/below", "--no-relay"}, home));
  EXPECT_EQ(r.exit_status, 1) << r.out;
  auto out_lines = split_lines(r.out);
  ASSERT_FALSE(out_lines.empty());
  EXPECT_EQ(out_lines.back().rfind("ERROR: ", 0), 0u) << out_lines.back();
  EXPECT_NE(out_lines.back().find("Not a directory"), std::string::npos) << out_lines.back();
  EXPECT_EQ(r.out.find("starting endpoint..."), std::string::npos);
}

// The refusal of a receive folder at start: status 1 with an error that names the folder, before
// anything is bound.
void expect_refused_at_start(const test_support::ProcessSpec& spec, const std::string& error) {
  auto r = run_process(spec);
  EXPECT_EQ(r.exit_status, 1) << r.out;
  auto out_lines = split_lines(r.out);
  // An ASSERT returns only from this helper, so a caller's loop carries on with its next case. It
  // also requires the helper to return void.
  ASSERT_FALSE(out_lines.empty());
  EXPECT_EQ(out_lines.back(), error);
  EXPECT_EQ(r.out.find("starting endpoint..."), std::string::npos) << r.out;
}

TEST(RecvOptions, ReceiveFolderThatCannotBeMadeIsNamedInTheError) {
  TempDir dir, home;
  const fs::path file = fs::path(dir.path()) / "file";
  std::ofstream(file) << "x";
  // The path is in turn a regular file itself, a path below that file, and empty. The empty one is
  // expected as a quoted "" so that the message still shows which folder was meant.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {file.string(), "ERROR: create receive directory " + file.string() + ": Not a directory"},
      {(file / "below").string(),
       "ERROR: create receive directory " + (file / "below").string() + ": Not a directory"},
      {"", "ERROR: create receive directory \"\": Invalid argument"},
  };
  for (const auto& [out, error] : cases) {
    // Failures are reported at lines inside the shared helper, so the trace is what tells the
    // cases apart.
    SCOPED_TRACE(out);
    expect_refused_at_start(recv_spec({"--out", out, "--no-relay"}, home), error);
  }
}

// An existing folder that cannot be written into is refused at start, not when a sender is
// already waiting. Root may write anywhere but on a read-only volume, so the receiver gets one in a
// mount namespace of its own.
TEST(RecvOptions, UnwritableReceiveFolderIsRefusedAtStart) {
  TempDir dir, home;
  const fs::path read_only = fs::path(dir.path()) / "read-only";
  // The mount point has to exist before the mount. It also means that making the folder succeeds
  // and the refusal can come only from the attempt to write.
  fs::create_directories(read_only);
  const std::string mount = "mount -t tmpfs -o ro kavri-test '" + read_only.string() + "'";
  // Tries the same mount first, since it needs privileges the machine may not give. The probe's
  // namespace ends with its process, so nothing stays mounted and the real run has to mount again.
  test_support::ProcessSpec probe;
  probe.program = "/usr/bin/unshare";
  probe.args = {"--mount", "/bin/sh", "-c", mount};
  if (run_process(probe).exit_status != 0) {
    GTEST_SKIP() << "no mount namespace with a volume of its own here";
  }
  auto spec = recv_spec({"--out", read_only.string(), "--no-relay"}, home);
  // `sh -c` gives the first argument after its script to $0 and the rest to "$@". The engine's
  // path therefore lands in $0 and its arguments pass through unsplit. exec replaces the shell, so
  // the exit status is the engine's own, and && keeps the engine from starting on a writable
  // folder if the mount fails. The path must be read here, before the next statement overwrites
  // spec.program.
  spec.args.insert(spec.args.begin(),
                   {"--mount", "/bin/sh", "-c", mount + " && exec \"$0\" \"$@\"", spec.program});
  spec.program = "/usr/bin/unshare";
  expect_refused_at_start(spec, "ERROR: write into receive directory " + read_only.string() +
                                    ": Read-only file system");
}

// Status 2 and the usage text on standard error set a malformed command line apart from the
// refusals above, which end with status 1 and an "ERROR: " line on standard output.
TEST(RecvOptions, UsageMistakesNameTheArgumentThenPrintTheUsageTextAndExitTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string problem;
  };
  // In the first eight rows an option that takes a value is the last argument. The final row puts
  // a valid option first, to show that the parser goes on and names the argument at fault.
  const std::vector<Case> cases = {
      {{"--out"}, "\"--out\" needs a value"},
      {{"--claim"}, "\"--claim\" needs a value"},
      {{"--room-code"}, "\"--room-code\" needs a value"},
      {{"--room-token"}, "\"--room-token\" needs a value"},
      {{"--identity-code"}, "\"--identity-code\" needs a value"},
      {{"--identity-token"}, "\"--identity-token\" needs a value"},
      {{"--rendezvous-url"}, "\"--rendezvous-url\" needs a value"},
      {{"--bind-port"}, "\"--bind-port\" needs a value"},
      {{"--bogus"}, "unknown recv option \"--bogus\""},
      {{"positional"}, "unknown recv option \"positional\""},
      {{"--loop", "-x"}, "unknown recv option \"-x\""},
  };
  for (const auto& c : cases) {
    TempDir home;
    auto r = run_process(recv_spec(c.args, home));
    EXPECT_EQ(r.exit_status, 2) << c.problem;
    // Matching through "usage:" and its line end fixes the order, problem first, without tying the
    // test to the usage text itself.
    EXPECT_EQ(r.err.rfind(c.problem + "\nusage:\n", 0), 0u) << c.problem << ": " << r.err;
    EXPECT_EQ(r.out.find("ERROR: "), std::string::npos) << r.out;
  }
}

// The same token with --loop alone is refused for want of --identity-code. With --lan-only it must
// neither cause that error nor count as a use of identity services.
TEST(RecvOptions, LanOnlyIgnoresAnIdentityToken) {
  TempDir dir, home;
  auto spec = recv_spec({"--out", dir / "in", "--lan-only", "--identity-token", "T"}, home);
  // A receiver that starts properly stays up waiting for a sender, so its output is watched while
  // it runs instead of waiting for it to exit.
  test_support::Child child(spec);
  EXPECT_TRUE(child.wait_for_output("LAN-only receiver ready; only same-subnet devices can connect",
                                    std::chrono::seconds(60)))
      << child.out();
  EXPECT_EQ(child.out().find("ERROR: "), std::string::npos) << child.out();
}

}  // namespace
