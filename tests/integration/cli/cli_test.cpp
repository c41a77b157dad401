// The engine's command line as a user and the desktop application meet it: real process, real
// output streams and exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "support/netns.h"
#include "support/process.h"

namespace {

using test_support::engine;
using test_support::run_process;

const std::string kUsage =
    "usage:\n"
    "  kavri-zori host --room-code <CODE> [--tries N] [--probe-secs N] [--observe-secs N] "
    "[--bind-port PORT] [--no-relay|--lan-only] [--relay-url URL]... [--rendezvous-url URL] "
    "[--log FILE]\n"
    "  kavri-zori pull --room <CODE> [--out DIR] [--bind-port PORT] [--no-relay|--lan-only] "
    "[--relay-url URL]... [--rendezvous-url URL] [--log FILE]\n"
    "  kavri-zori recv [--out DIR] [--bind-port PORT] [--no-relay|--lan-only] [--relay-url URL]... "
    "[--loop] [--claim CODE] [--identity-code CODE] [--identity-token TOKEN] [--manual-accept] "
    "[--log FILE]\n"
    "  kavri-zori send <ticket> <file-or-folder> [<file-or-folder> ...] [--text-file PATH] "
    "[--image PATH] [same options]\n";

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(EngineCli, VersionPrintsStartLinesAndSucceeds) {
  for (const char* flag : {"-V", "--version"}) {
    auto r = run_process(engine({flag}));
    EXPECT_EQ(r.exit_status, 0) << flag;
    auto out = lines(r.out);
    ASSERT_EQ(out.size(), 2u) << r.out;
    EXPECT_EQ(out[0].rfind("diagnostics: trace filter=", 0), 0u);
    EXPECT_EQ(out[1].rfind("kavri-zori 1.0.7 | os=linux arch=", 0), 0u) << out[1];
    EXPECT_NE(out[1].find(" pid="), std::string::npos);
    EXPECT_NE(out[1].find("ngtcp2=0.12.1"), std::string::npos);
    EXPECT_EQ(r.err, "");
  }
}

TEST(EngineCli, UsageCasesExitTwoNamingTheProblem) {
  struct Case {
    std::vector<std::string> args;
    std::string problem;  // the line before the usage text
  };
  const std::vector<Case> cases = {
      {{"frobnicate"}, "unknown command \"frobnicate\""},
      {{"send"}, "send needs a ticket and at least one file or folder"},
      {{"send", "-V"}, "send needs at least one file or folder"},
      {{"send", "TICKET", "file", "--tries", "0"}, "bad --tries: 0 (expected at least 1)"},
      {{"send", "TICKET"}, "send needs at least one file or folder"},
      {{"send", "--room", "ABC123", "file", "--expected-peer-id"},
       "\"--expected-peer-id\" needs a value"},
      {{"send", "T", "f", "--room"}, "\"--room\" needs a value"},
      {{"recv", "--out"}, "\"--out\" needs a value"},
      {{"recv", "--bogus"}, "unknown recv option \"--bogus\""},
      {{"recv", "--no-relay", "stray"}, "unknown recv option \"stray\""},
      {{"--log"}, "unknown command \"--log\""},
      {{"--log", "/dev/null"}, "no command given"},
  };
  EXPECT_EQ(kUsage.size(), 649u);
  for (const auto& c : cases) {
    auto r = run_process(engine(c.args));
    EXPECT_EQ(r.exit_status, 2) << c.problem;
    EXPECT_EQ(r.err, c.problem + "\n" + kUsage);
  }
}

// How each kind of bad command line ends: bad usage shows the usage text on standard error with
// exit status 2; an option value or combination that the command refuses ends with an "ERROR: "
// line and exit status 1; asking for help shows the usage text alone.
TEST(EngineCli, ExitStatusAndStreamsPerKindOfMistake) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err_start;  // standard error begins with it
  };
  const std::vector<Case> cases = {
      {{"--help"}, 2, kUsage},
      {{"-h"}, 2, kUsage},
      {{"recv", "--help"}, 2, "unknown recv option \"--help\"\n" + kUsage},
      {{"recv", "--unknown"}, 2, "unknown recv option \"--unknown\"\n" + kUsage},
      {{"send", "--unknown"}, 2, "send needs at least one file or folder\n" + kUsage},
      {{"send", "T", "f", "--unknown"}, 2, "unknown option \"--unknown\"; use "},
      {{"send", "T", "f", "--tries", "0"}, 2, "bad --tries: 0 (expected at least 1)\n" + kUsage},
      {{"send", "T", "f", "--tries", "-1"},
       2,
       "bad --tries: invalid digit found in string\n" + kUsage},
      {{"host", "--room-code", "ABC123", "--unknown", "x"},
       2,
       "unknown host option \"--unknown\"\n" + kUsage},
      {{"host", "--help"}, 2, "unknown host option \"--help\"\n" + kUsage},
      {{"pull", "--help"}, 2, "unknown pull option \"--help\"\n" + kUsage},
      {{"send", "T", "f", "--room-code", "x"}, 2, "unknown option \"--room-code\"; use "},
      {{"host", "--room-code", "ABC123", "--observe-secs", "541", "--lan-only"},
       1,
       "Error: LAN-only mode cannot create an internet pairing room"},
  };
  for (const auto& c : cases) {
    auto r = run_process(engine(c.args));
    const std::string shown = c.args[0] + (c.args.size() > 1 ? " " + c.args.back() : "");
    EXPECT_EQ(r.exit_status, c.status) << shown;
    EXPECT_EQ(r.err.substr(0, c.err_start.size()), c.err_start) << shown << "\n" << r.err;
    auto out = lines(r.out);
    ASSERT_GE(out.size(), 2u) << shown;
    // Usage mistakes add nothing to standard output after the start lines.
    if (c.status == 2) {
      EXPECT_EQ(out.size(), 2u) << shown << "\n" << r.out;
    } else {
      EXPECT_EQ(out.back().rfind("ERROR: ", 0), 0u) << shown;
    }
  }
}

TEST(EngineCli, OptionErrorsEndWithErrorLine) {
  struct Case {
    std::vector<std::string> args;
    std::string error_line;
  };
  const std::vector<Case> cases = {
      {{"send", "T", "f", "--observe-secs", "541"},
       "ERROR: --observe-secs must be <= 540 (receiver limit 600s)"},
      {{"send", "T", "--expected-peer-id", "abc", "f"},
       "ERROR: --expected-peer-id requires --room"},
      {{"send", "--room", "ABC123", "f", "--lan-only"},
       "ERROR: LAN-only mode cannot resolve a remote pairing code; select a device discovered over "
       "LAN"},
      {{"send", "T", "f", "--relay-url", "not a url"}, "ERROR: bad --relay-url: "},
      {{"host", "--room-code", "ab-c12"},
       "ERROR: bad --room-code (expected 6–8 letters or digits)"},
      {{"host"}, "ERROR: host requires --room-code <6–8 letters or digits>"},
      {{"host", "--lan-only", "--room-code", "ABC123"},
       "ERROR: LAN-only mode cannot create an internet pairing room; use LAN device discovery "
       "instead"},
      {{"pull", "--lan-only", "--bogus"},
       "ERROR: LAN-only mode cannot receive through a remote pairing room; use LAN device "
       "discovery instead"},
      {{"pull"}, "ERROR: pull requires --room <CODE>"},
      {{"recv", "--claim", "ABC123", "--room"}, "ERROR: --room and --claim are mutually exclusive"},
      {{"recv", "--loop", "--claim", "ABC123"},
       "ERROR: --claim accepts one transfer per room and cannot be combined with --loop"},
  };
  for (const auto& c : cases) {
    auto r = run_process(engine(c.args));
    EXPECT_EQ(r.exit_status, 1) << c.error_line;
    auto out = lines(r.out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().rfind(c.error_line, 0), 0u) << out.back();
    EXPECT_EQ(r.err.rfind("Error: ", 0), 0u) << r.err;
  }
}

// Bad usage of `send` is shown as for `recv`: a line naming the option, the usage text, status 2.
// An option without its value is named as such, not as an unknown option, and the refusal of an
// unknown option lists every option `send` takes.
TEST(EngineCli, SendUsageMistakesNameTheOptionAndShowTheUsage) {
  const std::string options =
      "; use --tries, --probe-secs, --observe-secs, --bind-port, --text-file, --image, "
      "--plan-stdin, --cancel-stdin, --room, --expected-peer-id, --rendezvous-url, --no-relay, "
      "--lan-only or --relay-url";
  struct Case {
    std::vector<std::string> args;
    std::string problem;  // the line before the usage text
  };
  const std::vector<Case> cases = {
      {{"send", "T", "f", "--unknown"}, "unknown option \"--unknown\"" + options},
      {{"send", "T", "-V"}, "unknown option \"-V\"" + options},
      {{"send", "T", "f", "-x", "--tries", "3"}, "unknown option \"-x\"" + options},
      {{"send", "T", "f", "--tries"}, "\"--tries\" needs a value"},
      {{"send", "T", "f", "--probe-secs"}, "\"--probe-secs\" needs a value"},
      {{"send", "T", "f", "--observe-secs"}, "\"--observe-secs\" needs a value"},
      {{"send", "T", "f", "--bind-port"}, "\"--bind-port\" needs a value"},
      {{"send", "T", "f", "--relay-url"}, "\"--relay-url\" needs a value"},
      {{"send", "T", "f", "--log"}, "\"--log\" needs a value"},
      {{"send", "--room", "ABC123", "f", "--room"}, "\"--room\" needs a value"},
      {{"send", "T", "f", "--text-file"}, "--text-file needs a path"},
      {{"send", "T", "f", "--image"}, "--image needs a path"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += " " + a;
    auto r = run_process(engine(c.args));
    EXPECT_EQ(r.exit_status, 2) << shown;
    EXPECT_EQ(r.err, c.problem + "\n" + kUsage) << shown;
    // Nothing after the start lines: no "ERROR: " line for a usage mistake.
    EXPECT_EQ(lines(r.out).size(), 2u) << shown << "\n" << r.out;
  }
}

// Every option of every command, used wrongly: without its value, with a number that does not
// read, glued to a value with "=", or asking for help. Each is bad usage: the line naming it, the
// usage text, status 2, and nothing on standard output after the start lines.
TEST(EngineCli, EveryCommandAndOptionMisusedIsBadUsage) {
  struct Command {
    std::vector<std::string> words;  // the command with what it needs besides the option
    std::string missing_value;       // the problem of an option without its value, "{}" its name
    std::vector<std::string> value_options;
    std::vector<std::string> flags;
  };
  struct Number {
    std::string option;
    std::string error_text;
    std::string too_large;
  };
  const std::vector<Command> commands = {
      {{"send", "T", "f"},
       "\"{}\" needs a value",
       {"--tries", "--probe-secs", "--observe-secs", "--bind-port", "--room", "--expected-peer-id",
        "--rendezvous-url", "--relay-url", "--log"},
       {"--plan-stdin", "--cancel-stdin", "--no-relay", "--lan-only"}},
      {{"host", "--room-code", "ABC123"},
       "unknown host option \"{}\"",
       {"--room-code", "--tries", "--probe-secs", "--observe-secs", "--bind-port",
        "--rendezvous-url", "--relay-url", "--log"},
       {"--no-relay"}},
      {{"pull", "--room", "ABC123"},
       "unknown pull option \"{}\"",
       {"--room", "--out", "--bind-port", "--rendezvous-url", "--relay-url", "--log"},
       {"--no-relay"}},
      {{"recv"},
       "\"{}\" needs a value",
       {"--out", "--bind-port", "--claim", "--room-code", "--room-token", "--identity-code",
        "--identity-token", "--rendezvous-url"},
       {"--loop", "--room", "--manual-accept", "--no-relay", "--lan-only"}},
  };
  const std::vector<Number> numbers = {
      {"--tries", "bad --tries", "4294967296"},
      {"--probe-secs", "bad --probe-secs", "18446744073709551616"},
      {"--observe-secs", "bad --observe-secs", "18446744073709551616"},
      {"--bind-port", "bad --bind-port (expected 0-65535)", "65536"},
  };
  auto named = [](std::string pattern, const std::string& option) {
    return pattern.replace(pattern.find("{}"), 2, option);
  };
  struct Case {
    std::vector<std::string> args;
    std::string problem;
  };
  std::vector<Case> cases;
  for (const auto& command : commands) {
    const std::string& sub = command.words[0];
    auto with = [&](std::vector<std::string> tail) {
      std::vector<std::string> args = command.words;
      args.insert(args.end(), tail.begin(), tail.end());
      return args;
    };
    // How this command names an argument it does not take.
    auto unknown = [&](const std::string& word) {
      if (sub == "send") {
        return "unknown option \"" + word +
               "\"; use --tries, --probe-secs, --observe-secs, --bind-port, --text-file, "
               "--image, --plan-stdin, --cancel-stdin, --room, --expected-peer-id, "
               "--rendezvous-url, --no-relay, --lan-only or --relay-url";
      }
      return "unknown " + sub + " option \"" + word + "\"";
    };
    for (const auto& option : command.value_options) {
      // recv leaves "--relay-url" and "--log" without a value to its walk, which knows neither.
      cases.push_back({with({option}), named(command.missing_value, option)});
      cases.push_back({with({option + "=1"}), unknown(option + "=1")});
      for (const auto& number : numbers) {
        if (number.option != option) continue;
        for (const auto& [value, reason] : std::vector<std::pair<std::string, std::string>>{
                 {"x", "invalid digit found in string"},
                 {"-1", "invalid digit found in string"},
                 {"1.5", "invalid digit found in string"},
                 {" 1", "invalid digit found in string"},
                 {"+", "invalid digit found in string"},
                 {"", "cannot parse integer from empty string"},
                 {number.too_large, "number too large to fit in target type"},
             }) {
          cases.push_back({with({option, value}), number.error_text + ": " + reason});
        }
      }
    }
    for (const auto& flag : command.flags) {
      cases.push_back({with({flag + "=1"}), unknown(flag + "=1")});
    }
    for (const std::string help : {"--help", "-h"}) cases.push_back({with({help}), unknown(help)});
  }
  // A port that does not read is bad usage for recv as well, wherever it stands among options
  // that would be refused later.
  cases.push_back({{"recv", "--loop", "--claim", "ABC123", "--bind-port", "70000"},
                   "bad --bind-port (expected 0-65535): number too large to fit in target type"});
  for (const std::string option : {"--relay-url", "--log"}) {
    cases.push_back({{"recv", option}, "unknown recv option \"" + option + "\""});
  }
  cases.push_back({{"send", "T", "f", "--text-file"}, "--text-file needs a path"});
  cases.push_back({{"send", "T", "f", "--image"}, "--image needs a path"});
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += " [" + a + "]";
    test_support::TempDir dir;
    auto spec = engine(c.args);
    spec.cwd = dir.path();
    spec.timeout = std::chrono::seconds(20);
    auto r = run_process(spec);
    EXPECT_EQ(r.exit_status, 2) << shown << "\n" << r.out << r.err;
    EXPECT_EQ(r.err, c.problem + "\n" + kUsage) << shown;
    EXPECT_EQ(lines(r.out).size(), 2u) << shown << "\n" << r.out;
  }
}

// An option where a value belongs is a forgotten value, not the value: "recv --out --no-relay"
// neither makes a folder named "--no-relay" nor turns the relay off. Every value option of every
// command, followed by one of that command's options, is bad usage and leaves nothing behind.
TEST(EngineCli, AnOptionWhereAValueBelongsIsBadUsage) {
  struct Command {
    std::vector<std::string> words;
    std::vector<std::string> value_options;
    std::vector<std::string> followers;  // options of the command that take a value's place
  };
  const std::vector<Command> commands = {
      {{"recv"},
       {"--out", "--bind-port", "--claim", "--room-code", "--room-token", "--identity-code",
        "--identity-token", "--rendezvous-url", "--relay-url"},
       {"--no-relay", "--loop", "--out"}},
      {{"pull", "--room", "ABC123"},
       {"--out", "--bind-port", "--rendezvous-url", "--relay-url"},
       {"--lan-only", "--out"}},
      {{"host", "--room-code", "ABC123"},
       {"--tries", "--probe-secs", "--bind-port", "--rendezvous-url", "--relay-url"},
       {"--no-relay", "--tries"}},
      {{"send", "T", "f"},
       {"--tries", "--text-file", "--image", "--room", "--expected-peer-id", "--rendezvous-url",
        "--relay-url"},
       {"--no-relay", "--plan-stdin", "--tries"}},
  };
  for (const auto& command : commands) {
    // Each value option once, the followers taken in turn.
    for (size_t k = 0; k < command.value_options.size(); ++k) {
      const std::string& option = command.value_options[k];
      const std::string& follower = command.followers[k % command.followers.size()];
      std::vector<std::string> args = command.words;
      args.push_back(option);
      args.push_back(follower);
      args.push_back("stray-word-after");
      std::string shown;
      for (const auto& a : args) shown += " [" + a + "]";
      test_support::TempDir dir;
      auto spec = engine(args);
      spec.cwd = dir.path();
      spec.timeout = std::chrono::seconds(20);
      auto r = run_process(spec);
      EXPECT_EQ(r.exit_status, 2) << shown << "\n" << r.out << r.err;
      EXPECT_EQ(r.err, "\"" + option + "\" needs a value, but \"" + follower +
                           "\" is an option of " + command.words[0] + "\n" + kUsage)
          << shown;
      EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << shown;
    }
  }
}

// A relay is reached over HTTP(S) only: a URL of another scheme is refused at once, before any
// endpoint exists, by every command that takes relay options.
TEST(EngineCli, RelayUrlOfAnotherSchemeIsRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string error_line;
  };
  const std::string ftp =
      "ERROR: bad --relay-url: relay URL must start with http:// or https://: ftp://x/";
  const std::vector<Case> cases = {
      {{"send", "T", "f", "--relay-url", "ftp://x/"}, ftp},
      {{"recv", "--relay-url", "ftp://x/"}, ftp},
      {{"host", "--room-code", "ABC123", "--relay-url", "ftp://x/"}, ftp},
      {{"pull", "--room", "ABC123", "--relay-url", "ftp://x/"}, ftp},
      {{"recv", "--relay-url", "https://relay.example/", "--relay-url", "wss://relay.example/"},
       "ERROR: bad --relay-url: relay URL must start with http:// or https://: "
       "wss://relay.example/"},
      {{"send", "T", "f", "--relay-url", "file:///tmp/relay"},
       "ERROR: bad --relay-url: relay URL must start with http:// or https://: "
       "file:///tmp/relay"},
  };
  for (const auto& c : cases) {
    test_support::TempDir dir;
    auto spec = engine(c.args);
    spec.cwd = dir.path();
    // A refusal comes before any wait: a command that got further would sit in its online wait.
    spec.timeout = std::chrono::seconds(20);
    auto r = run_process(spec);
    EXPECT_FALSE(r.timed_out) << c.error_line;
    EXPECT_EQ(r.exit_status, 1) << c.error_line << "\n" << r.out;
    auto out = lines(r.out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), c.error_line);
  }
}

TEST(EngineCli, HostAcceptsObserveSecondsAboveSendLimit) {
  // 541 is refused by send but not by host; host then goes on to its own work and fails there,
  // not in option parsing.
  // Its room is asked of a rendezvous on a closed loopback port, which fails at once.
  auto spec = engine({"host", "--room-code", "ABC123", "--observe-secs", "541"});
  spec.env["KAVRI_RENDEZVOUS_URL"] = "http://127.0.0.1:9";
  auto r = run_process(spec);
  EXPECT_NE(r.exit_status, 0) << r.out;
  EXPECT_EQ(r.out.find("observe-secs"), std::string::npos) << r.out;
}

TEST(EngineCli, FailureReportsChainOnBothStreamsAndLogFile) {
  test_support::TempDir dir;
  std::string log = dir / "engine.log";
  auto spec = engine({"--log", log, "recv", "--out", dir / "in"});
  spec.env["KAVRI_ENDPOINT_SECRET"] = "abc";
  auto r = run_process(spec);
  EXPECT_EQ(r.exit_status, 1);
  auto out = lines(r.out);
  ASSERT_GE(out.size(), 4u) << r.out;
  EXPECT_EQ(out[0], "logging to " + log);
  EXPECT_EQ(out.back(), "ERROR: KAVRI_ENDPOINT_SECRET: secret must be 64 hex chars, got 3");
  EXPECT_EQ(r.err,
            "Error: KAVRI_ENDPOINT_SECRET\n\nCaused by:\n    secret must be 64 hex chars, got 3\n");
  std::string logged = read_file(log);
  EXPECT_NE(logged.find("ERROR: KAVRI_ENDPOINT_SECRET: secret must be 64 hex chars, got 3\n"),
            std::string::npos)
      << logged;
}

TEST(EngineCli, LogFileRules) {
  test_support::TempDir dir;
  std::string first = dir / "a.log", second = dir / "b.log";
  std::string missing = dir / "no/such/dir/c.log";
  // The pair may stand before the subcommand; the first file that opens wins, a second one is
  // created empty, one that cannot be created only warns.
  auto r = run_process(engine({"--log", missing, "--log", first, "-V", "--log", second}));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err.rfind("WARNING: cannot create log file " + missing + ": ", 0), 0u) << r.err;
  EXPECT_EQ(lines(r.out).front(), "logging to " + first);
  std::string logged = read_file(first);
  EXPECT_NE(logged.find("kavri-zori 1.0.7 | os="), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(second));
  EXPECT_EQ(read_file(second), "");
}

// A log file never takes the place of what the command works on: a file it sends (under any of
// its names), anything in a folder it sends, a file already in its receive folder. Each is refused
// with a warning before anything is cut short, and the command runs on without a log.
TEST(EngineCli, LogFileIsNeverAFileTheCommandWorksOn) {
  test_support::TempDir dir;
  const std::filesystem::path here = dir.path();
  const std::string data(100000, 'd');
  std::filesystem::create_directories(here / "folder");
  std::filesystem::create_directories(here / "in");
  std::ofstream(here / "self.bin") << data;
  std::ofstream(here / "folder" / "a.txt") << data;
  std::ofstream(here / "in" / "received.txt") << data;
  std::filesystem::create_hard_link(here / "self.bin", here / "hard.bin");
  std::filesystem::create_symlink(here / "self.bin", here / "link.bin");
  std::filesystem::create_directory_symlink(here / "folder", here / "folder-link");
  struct Case {
    std::vector<std::string> args;
    std::string log;
    std::string reason;
  };
  const std::vector<std::string> send = {"send", "T", "self.bin", "folder"};
  auto recv = std::vector<std::string>{"recv", "--out", "in"};
  auto pull = std::vector<std::string>{"pull", "--room", "ABC123", "--out", "in"};
  const std::vector<Case> cases = {
      {send, "self.bin", "it is one of the files to send"},
      {send, "hard.bin", "it is one of the files to send"},
      {send, "link.bin", "it is one of the files to send"},
      {send, "folder/../self.bin", "it is one of the files to send"},
      {{"send", "T", "link.bin"}, "self.bin", "it is one of the files to send"},
      {{"send", "T", "f", "--text-file", "self.bin"}, "hard.bin", "it is one of the files to send"},
      {{"send", "T", "f", "--image", "self.bin"}, "self.bin", "it is one of the files to send"},
      {send, "folder/a.txt", "it lies in a folder to send"},
      {send, "folder/new.log", "it lies in a folder to send"},
      {send, "folder-link/new.log", "it lies in a folder to send"},
      {{"send", "T", "folder-link"}, "folder/a.txt", "it lies in a folder to send"},
      // Arguments that do not read leave the files they name as safe as a command that runs.
      {{"send", "T", "self.bin", "--tries", "x"}, "self.bin", "it is one of the files to send"},
      {recv, "in/received.txt", "it is a file in the receive folder"},
      {pull, "in/received.txt", "it is a file in the receive folder"},
  };
  for (const auto& c : cases) {
    std::string shown = "--log " + c.log;
    for (const auto& a : c.args) shown += " " + a;
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--log", c.log});
    auto spec = engine(args);
    spec.cwd = here;
    spec.env["KAVRI_ENDPOINT_SECRET"] = "abc";
    spec.env["KAVRI_RENDEZVOUS_URL"] = "http://127.0.0.1:9";
    spec.timeout = std::chrono::seconds(20);
    auto r = run_process(spec);
    EXPECT_FALSE(r.timed_out) << shown;
    EXPECT_NE(r.exit_status, 0) << shown;
    EXPECT_EQ(r.err.rfind("WARNING: cannot create log file " + c.log + ": " + c.reason + "\n", 0),
              0u)
        << shown << "\n"
        << r.err;
    EXPECT_EQ(lines(r.out).front().rfind("diagnostics: trace filter=", 0), 0u) << shown;
    for (const char* file : {"self.bin", "folder/a.txt", "in/received.txt"}) {
      EXPECT_EQ(read_file(here / file), data) << shown << ": " << file;
    }
    EXPECT_FALSE(std::filesystem::exists(here / "folder" / "new.log")) << shown;
  }
  // Beside what the command works on, a log file is taken: a new one in the receive folder, and
  // an old one elsewhere, whose earlier text is replaced.
  std::ofstream(here / "old.log") << data;
  for (const auto& [args, log] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {send, "old.log"}, {recv, "in/new.log"}}) {
    std::vector<std::string> with_log = args;
    with_log.insert(with_log.begin(), {"--log", log});
    auto spec = engine(with_log);
    spec.cwd = here;
    spec.env["KAVRI_ENDPOINT_SECRET"] = "abc";
    auto r = run_process(spec);
    EXPECT_EQ(lines(r.out).front(), "logging to " + log) << r.err;
    std::string logged = read_file(here / log);
    EXPECT_EQ(logged.rfind("logging to " + log + "\n", 0), 0u) << logged;
    EXPECT_NE(logged.find("ERROR: "), std::string::npos) << logged;
  }
}

// A FIFO that nobody reads is refused at once; one that is read gets the log.
TEST(EngineCli, LogFileOnAFifo) {
  test_support::TempDir dir;
  const std::string fifo = dir / "log.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto spec = engine({"--log", fifo, "-V"});
  spec.timeout = std::chrono::seconds(10);
  auto r = run_process(spec);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "WARNING: cannot create log file " + fifo + ": nothing reads from it\n");
  EXPECT_EQ(lines(r.out).size(), 2u) << r.out;

  test_support::ProcessSpec read;
  read.program = "/bin/bash";
  read.args = {"-c", "cat \"$1\" > \"$1.copy\" & sleep 0.5; \"$0\" --log \"$1\" -V; wait",
               KAVRI_BINARY, fifo};
  auto through = run_process(read);
  EXPECT_EQ(through.exit_status, 0) << through.err;
  EXPECT_EQ(lines(through.out).front(), "logging to " + fifo) << through.err;
  EXPECT_NE(read_file(fifo + ".copy").find("kavri-zori 1.0.7 | os="), std::string::npos);
}

TEST(EngineCli, TraceFilterComesFromEnvironment) {
  auto spec = engine({"-V"});
  spec.env["KAVRI_TRACE"] = "debug,p2p=trace";
  auto r = run_process(spec);
  EXPECT_EQ(lines(r.out).front(), "diagnostics: trace filter=debug,p2p=trace");
  spec.env["KAVRI_TRACE"] = "not a [filter";
  r = run_process(spec);
  EXPECT_EQ(lines(r.out).front(), "diagnostics: trace filter=not a [filter");
  EXPECT_EQ(r.exit_status, 0);
}

// Without arguments the executable is the desktop application; with no display to show it on, it
// says so and fails instead of letting the window system abort the process.
TEST(DesktopRole, NoDisplayIsOneErrorLineAndExitOne) {
  const std::string error =
      "no display for the desktop application: neither DISPLAY nor WAYLAND_DISPLAY is set";
  test_support::TempDir config;
  for (std::optional<std::string> platform : {std::optional<std::string>(), {"xcb"}}) {
    auto spec = engine({});
    spec.env["XDG_CONFIG_HOME"] = config.path();
    spec.env["DISPLAY"] = std::nullopt;
    spec.env["WAYLAND_DISPLAY"] = std::nullopt;
    spec.env["QT_QPA_PLATFORM"] = platform;
    auto r = run_process(spec);
    EXPECT_EQ(r.exit_status, 1) << platform.value_or("<unset>") << "\n" << r.err;
    EXPECT_EQ(r.out, "ERROR: " + error + "\n");
    EXPECT_EQ(r.err, "Error: " + error + "\n");
  }
}

// A DISPLAY that names no X server (or no display at all) is said in one error line naming it,
// where the window system would otherwise abort the process. The desktop runs in a network
// namespace of its own, so no X server of this machine answers on the display's socket.
TEST(DesktopRole, StaleDisplayIsOneErrorLineAndExitOne) {
  if (auto why = netns::impossible({}); !why.empty()) GTEST_SKIP() << why;
  netns::Namespaces lab;
  const std::string ns = "kzx" + netns::unique_tag();
  ASSERT_TRUE(lab.add(ns)) << lab.failure();
  struct Case {
    std::string display;
    std::optional<std::string> platform;
    std::string error;  // empty: the desktop starts on a later plugin of the list
  };
  const std::string unreachable = "cannot connect to the X server of DISPLAY=:987";
  const std::vector<Case> cases = {
      {":987", std::nullopt, unreachable},
      {":987", "xcb", unreachable},
      {":987", "xcb:no_grab", unreachable},
      {":987.3", "xcb", "cannot connect to the X server of DISPLAY=:987.3"},
      {"no-display-here", "xcb", "DISPLAY=no-display-here names no X display"},
      {":987", "xcb;offscreen", ""},
  };
  for (const auto& c : cases) {
    const std::string shown = c.display + " " + c.platform.value_or("<unset>");
    test_support::TempDir config, runtime;
    auto spec = engine({});
    spec.env["XDG_CONFIG_HOME"] = config.path();
    spec.env["XDG_RUNTIME_DIR"] = runtime.path();
    spec.env["DISPLAY"] = c.display;
    spec.env["WAYLAND_DISPLAY"] = std::nullopt;
    spec.env["QT_QPA_PLATFORM"] = c.platform;
    test_support::Child app(netns::inside(ns, spec));
    if (c.error.empty()) {
      auto r = app.wait(std::chrono::seconds(3));
      EXPECT_TRUE(r.timed_out) << shown << "\n" << r.exit_status << "\n" << r.out << r.err;
      EXPECT_EQ(r.out.find("ERROR: "), std::string::npos) << shown << "\n" << r.out;
      continue;
    }
    auto r = app.wait(std::chrono::seconds(20));
    const std::string error = "no display for the desktop application: " + c.error;
    EXPECT_EQ(r.exit_status, 1) << shown << "\n" << r.out << r.err;
    EXPECT_EQ(r.out, "ERROR: " + error + "\n") << shown;
    EXPECT_EQ(r.err, "Error: " + error + "\n") << shown;
  }
}

TEST(DesktopRole, OffscreenPlatformNeedsNoDisplay) {
  auto spec = engine({});
  spec.env["DISPLAY"] = std::nullopt;
  spec.env["WAYLAND_DISPLAY"] = std::nullopt;
  spec.env["QT_QPA_PLATFORM"] = "offscreen";
  // A data folder and runtime folder of its own: the single instance is per user.
  test_support::TempDir config, runtime;
  spec.env["XDG_CONFIG_HOME"] = config.path();
  spec.env["XDG_RUNTIME_DIR"] = runtime.path();
  // The desktop looks for devices on every interface: it runs in a network namespace of its own,
  // with only a loopback interface.
  spec.args.insert(spec.args.begin(), {"--net", "/bin/sh", "-c",
                                       "ip link set lo up && exec \"$0\" \"$@\"", spec.program});
  spec.program = "/usr/bin/unshare";
  test_support::Child app(spec);
  // The application runs until it is quit; a start-up failure would end it.
  auto r = app.wait(std::chrono::seconds(3));
  EXPECT_TRUE(r.timed_out) << r.exit_status << "\n" << r.out << r.err;
  EXPECT_EQ(r.out.find("ERROR: "), std::string::npos) << r.out;
}

TEST(HiddenOfflineMode, BadInputEndsQuietlyWithSuccess) {
  const std::vector<std::string> inputs = {"",         "[]",        "[\"ABCDEFGHIJ\", \"token\"]",
                                           "not json", "[1, 2, 3]", "[\"a\", \"b\", 3]"};
  for (const auto& input : inputs) {
    auto spec = engine({"--internal-identity-offline"});
    spec.stdin_text = input;
    auto r = run_process(spec);
    EXPECT_EQ(r.exit_status, 0) << input;
    EXPECT_EQ(r.out, "") << input;
    EXPECT_EQ(r.err, "") << input;
  }
}

TEST(HiddenOfflineMode, UnreachableServiceGivesUpWithinAboutASecond) {
  auto timed = [](const std::string& input) {
    auto spec = engine({"--internal-identity-offline", "ignored"});
    spec.stdin_text = input;
    auto start = std::chrono::steady_clock::now();
    auto r = run_process(spec);
    return std::make_pair(r, std::chrono::steady_clock::now() - start);
  };
  // What starting the process costs here (much more under sanitizers) is not part of the limit.
  auto baseline = timed("[]").second;
  auto [r, elapsed] = timed(
      "  [\"ABCDE12345\", \"0123456789abcdef0123456789abcdef0123456789abcdef\", "
      "\"http://127.0.0.1:9\"]\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "");
  // A retry's waits alone (2 s, then 4 s) would pass this bound.
  EXPECT_LT(elapsed, baseline + std::chrono::seconds(4));
}

TEST(HiddenOfflineMode, OnlyAsFirstArgument) {
  auto r = run_process(engine({"send", "--internal-identity-offline"}));
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_EQ(r.err, "send needs at least one file or folder\n" + kUsage);
}

}  // namespace
