// The Chinese text literals of the desktop's C++ sources, read the way the compiler joins them:
// comments skipped, adjacent literals concatenated, escapes resolved.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace l10n_test {

// Literal text → "file:line" of its first occurrence, for every literal holding a CJK ideograph.
std::map<std::string, std::string> chinese_literals(const std::filesystem::path& root);
// The literals of one source text, with their line numbers.
std::vector<std::pair<std::string, int>> string_literals(const std::string& source);
bool has_ideograph(const std::string& text);
// The placeholder indexes of a template, sorted.
std::vector<size_t> placeholder_indexes(const std::string& text);

}  // namespace l10n_test
