/*
 * Turns the settings file into a map and back. Loading reads the whole file, checks that it is
 * UTF-8 and splits it into lines, whose keys and values are trimmed and then unescaped; saving
 * escapes the entries and replaces the file as a whole. A file that exists but cannot be used is
 * renamed out of the way, so that a later save does not destroy it. When even that fails, the
 * caller gets may_save as false and must honour it itself, since save_settings knows nothing of
 * the flag.
 */
#include "ui/settings/settings_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "ui/logs/lifecycle_log.h"
#include "ui/values/clock_ids.h"
#include "util/atomic_file.h"
#include "util/encoding.h"
#include "util/error.h"
#include "util/utf8.h"

namespace ui {

namespace {

std::optional<int> hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// "\u" takes up to four following characters as a hex number, with an optional leading "+".
// Returns the number of bytes used after the "u" and the character, or nothing when the digits
// are not hex or name no valid character.
std::pair<size_t, std::optional<char32_t>> unicode_escape(std::string_view rest) {
  // Counts bytes, while chars counts characters: a character of several bytes uses up one of the
  // four places and is consumed whole, then fails the hex check.
  size_t taken = 0;
  size_t chars = 0;
  std::string digits;
  while (chars < 4 && taken < rest.size()) {
    auto [c, length] = utf8::decode_at(rest, taken);
    digits.append(rest.substr(taken, length));
    taken += length;
    ++chars;
  }
  std::string_view number = digits;
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  if (number.empty()) return {taken, std::nullopt};
  uint32_t value = 0;
  for (char c : number) {
    auto digit = hex_value(c);
    if (!digit) return {taken, std::nullopt};
    value = value * 16 + uint32_t(*digit);
  }
  // Surrogates have no UTF-8 form. A pair written as two escapes is therefore dropped, one half at
  // a time, not combined.
  if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return {taken, std::nullopt};
  return {taken, char32_t(value)};
}

struct ReadOutcome {
  std::optional<std::string> text;  // nothing: the file is missing
  std::string problem;              // set when the file exists but cannot be used
};

ReadOutcome read_settings_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only ENOENT counts as missing. Any other failure, such as denied access, sets a problem, so
    // the file is not mistaken for a fresh start and overwritten.
    if (errno == ENOENT) return {};
    return {std::nullopt, util::Error::last_os_error().chain()};
  }
  std::string text;
  char buffer[65536];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The error text is taken before close, which may change errno.
      std::string problem = util::Error::last_os_error().chain();
      ::close(fd);
      return {std::nullopt, problem};
    }
    if (n == 0) break;
    text.append(buffer, size_t(n));
  }
  ::close(fd);
  if (!utf8::is_valid(text)) return {std::nullopt, "not valid UTF-8"};
  return {std::move(text), {}};
}

// Moves the file aside under a name no other file has; false when it stays where it is.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& path,
                                                std::string& error) {
  std::string base = path.string() + ".unreadable-" + timestamp_for_file();
  // The first try has no suffix; taken names lead on to "-1" up to "-99".
  for (int n = 0; n < 100; ++n) {
    std::filesystem::path target = n == 0 ? base : base + "-" + std::to_string(n);
    // RENAME_NOREPLACE checks and renames in one step, so a file already under the target name is
    // not overwritten, even if it appeared a moment ago.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      return target;
    }
    if (errno != EEXIST) break;
  }
  error = util::Error::last_os_error().chain();
  return std::nullopt;
}

}  // namespace

std::filesystem::path settings_file_path(const std::filesystem::path& data_dir) {
  return data_dir / kSettingsFileName;
}

std::string escape_property(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Going byte by byte suits UTF-8, where the bytes of a longer character never equal an ASCII
  // one. Escaping LF and CR keeps a value of several lines on one line of the file.
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '=':
        out += "\\=";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string unescape_property(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) break;  // a backslash at the very end is dropped
    char escaped = text[i + 1];
    i += 2;
    switch (escaped) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        auto [taken, character] = unicode_escape(text.substr(i));
        // The index already stands after the "u", so only the bytes the helper used are added.
        i += taken;
        if (character) utf8::append(out, *character);
        break;
      }
      default: {
        // The escaped character stands for itself, whole even when it takes several bytes.
        size_t length = utf8::decode_at(text, i - 1).second;
        out.append(text.substr(i - 1, length));
        // The index is already one byte past the start of the character, so a two-byte character
        // needs one more step.
        i += length - 1;
      }
    }
  }
  return out;
}

SettingsMap parse_settings_text(std::string_view text) {
  SettingsMap settings;
  size_t start = 0;
  // The end of the text sets start to size + 1, which ends the loop. Text ending in LF gives one
  // last empty line, which is skipped.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view content = util::trim(line);
    if (content.empty() || content.front() == '#' || content.front() == '!') continue;
    // "=" wins wherever it stands, and ":" counts only in a line without one: "a:b=c" has the key
    // "a:b".
    size_t separator = line.find('=');
    if (separator == std::string_view::npos) separator = line.find(':');
    if (separator == std::string_view::npos) continue;
    // Trimming comes before unescaping, so whitespace written as an escape at either end is kept.
    std::string key = unescape_property(util::trim(line.substr(0, separator)));
    // When a key is repeated, the last line wins.
    settings[std::move(key)] = unescape_property(util::trim(line.substr(separator + 1)));
  }
  return settings;
}

std::string format_settings_text(const SettingsMap& settings) {
  std::string text = "# RarorUvud settings\n";
  for (const auto& [key, value] : settings) {
    text += escape_property(key);
    text += '=';
    text += escape_property(value);
    text += '\n';
  }
  return text;
}

LoadedSettings load_settings(const std::filesystem::path& path) {
  ReadOutcome read = read_settings_file(path);
  // An empty file still counts as read: it gives an empty map that may be saved.
  if (read.text) return {parse_settings_text(*read.text), true};
  if (read.problem.empty()) return {};
  std::string error;
  if (auto moved = move_aside(path, error)) {
    ui_lifecycle_log("settings file unreadable; moved aside; reason=" + read.problem +
                     "; moved_to=" + moved->string());
    // The path is free now, so the default may_save of true stands.
    return {};
  }
  ui_lifecycle_log("settings file unreadable and not moved aside; settings are not saved; reason=" +
                   read.problem + "; error=" + error);
  return {SettingsMap{}, false};
}

bool save_settings(const std::filesystem::path& data_dir, const SettingsMap& settings) {
  std::error_code ec;
  // Passing ec keeps a filesystem error from being thrown; the result of the write decides what is
  // returned.
  std::filesystem::create_directories(data_dir, ec);
  return util::replace_file_atomically(settings_file_path(data_dir), format_settings_text(settings),
                                       0600)
      .has_value();
}

}  // namespace ui
