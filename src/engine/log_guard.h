// What a command's "--log" file must never be: a file it sends, anything inside a folder it
// sends, or a file already in its receive folder. Files are compared by identity, so a second
// name, a hard link or a symbolic link to them is refused as well.
#pragma once

#include <string>
#include <vector>

#include "core/output.h"
#include "engine/cli.h"

namespace engine {

// The check for the command that `parsed` describes. Where the arguments did not parse, every
// argument word after the subcommand that names a file counts as one the command works on.
LogFileCheck log_file_check(const util::Result<CliCommand>& parsed,
                            const std::vector<std::string>& args);

}  // namespace engine
