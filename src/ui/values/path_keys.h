// The keys by which the desktop knows two spellings of a path for the same file: the send list's
// repeats, the file-type icon cache and the folder counts all compare paths this way.
#pragma once

#include <string>

namespace ui {

// The path made canonical, or the path as passed when that fails.
std::string canonical_or_given(const std::string& path);

// The path made canonical (as passed when that fails), as text with every "/" written "\".
std::string normalized_path_key(const std::string& path);

}  // namespace ui
