// The engine's command line: "--log" pre-scan, tracing, banner, and the option walks of the four
// subcommands.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/commands.h"
#include "util/asio.h"
#include "util/error.h"

namespace engine {

// What the option walk of the arguments (after the "--log" pairs are gone) asks for. `problem`
// names what was wrong with the arguments; empty when the usage text was asked for.
struct ShowUsage {
  std::string problem;
};
struct ShowVersion {};
using CliCommand =
    std::variant<ShowUsage, ShowVersion, RecvOptions, HostOptions, PullOptions, SendCommandOptions>;

// The arguments without their "--log FILE" pairs, and the files those pairs name, in order.
struct LogOptions {
  std::vector<std::string> kept;
  std::vector<std::string> log_files;
};
LogOptions take_log_options(const std::vector<std::string>& args);
// The option walks of the subcommands; pure apart from nothing: no file is touched.
util::Result<CliCommand> parse_command(const std::vector<std::string>& args);

// The banner line.
std::string banner_line();
// Writes `problem` (when there is one) as a line of its own and then the usage text to standard
// error, and ends the process with status 2.
[[noreturn]] void usage(std::string_view problem);
extern const char* const kUsageText;

// The engine role: reads `args` (the process arguments without the program name).
asio::awaitable<util::Result<void>> run_cli(std::vector<std::string> args);

}  // namespace engine
