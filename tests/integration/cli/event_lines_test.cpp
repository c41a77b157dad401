// The engine's event lines: printed only for a desktop that asks for them, beside human lines
// that stay exactly as a person at the command line sees them, and with the failure's kind
// chosen where the engine made the error.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/engine_events.h"
#include "support/files_and_tickets.h"
#include "support/process.h"

namespace {

namespace events = engine::events;
using test_support::engine;
using test_support::run_process;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> without_events(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const auto& line : lines)
    if (!line.starts_with(events::kEventPrefix)) kept.push_back(line);
  return kept;
}

TEST(EventLines, OnlyForADesktopAndWithTheKindOfTheFailure) {
  test_support::TempDir dir;
  test_support::write_file(dir / "taken", "a file where the folder should be");
  struct Case {
    std::vector<std::string> args;
    events::FailureKind kind;
    std::string detail;
    // The detail's parts: the engine's phrase with the folder, the system's words as written;
    // a phrase outside the transfer paths as written too.
    std::vector<events::DetailPart> parts;
  };
  const std::vector<Case> cases = {
      {{"recv", "--out", dir / "taken/in"},
       events::FailureKind::FolderUnavailable,
       "create receive directory " + (dir / "taken/in") + ": Not a directory",
       {{"create_receive_directory", {dir / "taken/in"}}, {.text = "Not a directory"}}},
      {{"recv", "--claim", "12", "--out", dir / "out"},
       events::FailureKind::CodeFormat,
       "bad room code \"12\": expected 6–8 characters",
       {{.text = "bad room code \"12\": expected 6–8 characters"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.detail);
    const std::string log = dir / "engine.log";
    std::vector<std::string> args = {"--log", log};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto person = run_process(engine(args));
    std::remove(log.c_str());
    auto desktop_spec = engine(args);
    desktop_spec.env[std::string(events::kEventLinesVariable)] = "1";
    auto desktop = run_process(desktop_spec);
    EXPECT_EQ(person.exit_status, 1);
    EXPECT_EQ(desktop.exit_status, 1);

    const auto seen = lines_of(person.out), asked = lines_of(desktop.out);
    EXPECT_EQ(without_events(seen), seen) << "a person sees no event line";
    // The human lines are the same, apart from the process id of the start line.
    EXPECT_EQ(without_events(asked).size(), seen.size());
    EXPECT_EQ(without_events(asked).back(), "ERROR: " + c.detail);
    ASSERT_FALSE(asked.empty());
    auto read = events::read_event_line(asked.back());
    ASSERT_TRUE(read && *read) << asked.back();
    const auto* failed = std::get_if<events::TransferFailed>(&**read);
    ASSERT_TRUE(failed) << asked.back();
    EXPECT_EQ(failed->kind, c.kind);
    EXPECT_EQ(failed->detail, c.detail);
    EXPECT_EQ(failed->parts, c.parts);
    EXPECT_TRUE(failed->fatal);
    EXPECT_EQ(person.err, desktop.err);
    // The log file is for people too.
    std::ifstream logged(log);
    std::stringstream text;
    text << logged.rdbuf();
    EXPECT_EQ(text.str().find(events::kEventPrefix), std::string::npos) << text.str();
  }
}

}  // namespace
