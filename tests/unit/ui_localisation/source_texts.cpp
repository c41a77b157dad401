/*
 * Walks a source tree, pulls the string literals out of each C++ file and keeps those that hold an
 * ideograph, together with where they stand. One forward scanner does the lexing: it skips
 * comments and character literals, decodes escapes and merges neighbouring literals into one
 * entry. The scan position, the line count and the flag that allows merging move together, so a
 * change to one step of the loop has to keep all three right.
 */
#include "unit/ui_localisation/source_texts.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "ui/localisation/localisation.h"
#include "util/utf8.h"

namespace l10n_test {

namespace {

void append_utf8(std::string& out, uint32_t c) {
  utf8::append(out, static_cast<char32_t>(c));
}

// Moves the caller's index past the digits it reads and stops early at a character that is not a
// hex digit; with no digit at all the result is 0. For \x41 it reads 4, then 1, and returns 4 * 16
// + 1 = 65.
uint32_t hex_value(const std::string& s, size_t& i, size_t digits) {
  uint32_t v = 0;
  for (size_t n = 0; n < digits && i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i]));
       ++n, ++i)
    v = v * 16 + uint32_t(std::stoi(std::string(1, s[i]), nullptr, 16));
  return v;
}

}  // namespace

bool has_ideograph(const std::string& text) {
  for (char32_t c : utf8::decode_lossy(text)) {
    // Kana (0x3040 to 0x30FF) and Hangul syllables (from 0xAC00) lie outside both ranges, so
    // Japanese text counts only when it contains kanji.
    if ((c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)) return true;
  }
  return false;
}

// Sorting makes templates comparable whatever order their sentences use the placeholders in;
// repeated indexes are not removed here.
std::vector<size_t> placeholder_indexes(const std::string& text) {
  std::vector<size_t> out;
  for (const auto& p : ui::translation_placeholders(text)) out.push_back(p.index);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::pair<std::string, int>> string_literals(const std::string& s) {
  std::vector<std::pair<std::string, int>> out;
  int line = 1;
  bool joinable = false;  // only white space and comments since the last literal ended
  size_t i = 0;
  auto advance = [&](size_t to) {
    for (; i < to && i < s.size(); ++i)
      if (s[i] == '\n') ++line;
  };
  while (i < s.size()) {
    char c = s[i];
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      // Stops at the newline, not after it, so the ordinary step at the foot of the loop counts
      // it. Neither comment branch touches joinable, so literals with a comment between them still
      // merge.
      advance(s.find('\n', i) == std::string::npos ? s.size() : s.find('\n', i));
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      size_t end = s.find("*/", i + 2);
      advance(end == std::string::npos ? s.size() : end + 2);
      continue;
    }
    if (c == '\'') {
      // A character literal: skip it whole, so that '"' opens nothing.
      ++i;
      while (i < s.size() && s[i] != '\'') i += s[i] == '\\' ? 2 : 1;
      ++i;
      joinable = false;
      continue;
    }
    // The R must start a token, or an identifier ending in R right before a quote would be taken
    // for a raw literal. The last condition admits u8R, where the preceding 8 would otherwise rule
    // it out.
    bool raw =
        c == 'R' && i + 1 < s.size() && s[i + 1] == '"' &&
        (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_') ||
         (i >= 2 && s.compare(i - 2, 2, "u8") == 0));
    if (c == '"' || raw) {
      int start_line = line;
      std::string text;
      if (raw) {
        size_t open = s.find('(', i + 2);
        // The delimiter becomes part of the closing mark: R"x(a)x" is closed by )x", so a )"
        // inside the text does not end it.
        std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
        size_t end = s.find(close, open);
        text = s.substr(open + 1, end - open - 1);
        advance(end + close.size());
      } else {
        ++i;
        while (i < s.size() && s[i] != '"') {
          if (s[i] != '\\') {
            text += s[i++];
            continue;
          }
          char e = s[i + 1];
          i += 2;
          switch (e) {
            case 'n':
              text += '\n';
              break;
            case 't':
              text += '\t';
              break;
            case 'r':
              text += '\r';
              break;
            case '0':
              text += '\0';
              break;
            case 'x':
              append_utf8(text, hex_value(s, i, 2));
              break;
            case 'u':
              append_utf8(text, hex_value(s, i, 4));
              break;
            case 'U':
              append_utf8(text, hex_value(s, i, 8));
              break;
            default:
              text += e;
          }
        }
        ++i;
      }
      if (joinable && !out.empty()) {
        // The merged entry keeps the line of its first piece.
        out.back().first += text;
      } else {
        out.emplace_back(std::move(text), start_line);
      }
      joinable = true;
      continue;
    }
    // Any other token, such as the comma between two arguments, ends the run of neighbouring
    // literals.
    if (!std::isspace(static_cast<unsigned char>(c))) joinable = false;
    advance(i + 1);
  }
  return out;
}

std::map<std::string, std::string> chinese_literals(const std::filesystem::path& root) {
  std::map<std::string, std::string> found;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
  }
  // Directory iteration has no specified order, and try_emplace below keeps the first place found
  // for a text, so sorting makes the reported place repeatable.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    for (auto& [literal, line] : string_literals(text.str())) {
      if (!has_ideograph(literal)) continue;
      found.try_emplace(
          literal, std::filesystem::relative(file, root).string() + ":" + std::to_string(line));
    }
  }
  return found;
}

}  // namespace l10n_test
