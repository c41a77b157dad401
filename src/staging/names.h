// Names of staged items: safe single file names, normalised archive paths and the numbered names
// that keep a package's entries and the restored files apart without overwriting anything.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"

namespace staging {

// The part after the last "/" or "\", without control characters, trimmed of white space and then
// of dots, at most 240 characters; "staged-file" when nothing is left.
std::string sanitize_file_name(std::string_view name);
// Relative, "/"-separated, every part made safe; a folder's path ends with "/".
util::Result<std::string> normalize_archive_path(std::string_view name, bool is_folder);
// "report(2).pdf", "archive(2).tar.gz", "README(2)": the form the receiver gives every name that is
// taken in its folder, so staged and directly received items are numbered alike.
std::string unique_archive_name(std::string_view name, uint32_t n);
// The n-th candidate for `name` in `folder`: the safe name itself for 0, numbered from 1 on.
std::filesystem::path staging_destination(const std::filesystem::path& folder,
                                          std::string_view name, uint64_t n);

// The parts of a normalised path, a folder's trailing "/" left out.
std::vector<std::string> archive_parts(std::string_view normalized);
// ASCII letters lower-cased, for names compared without case.
std::string ascii_lower(std::string_view text);

}  // namespace staging
