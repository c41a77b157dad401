/*
 * Converts the list of remembered digests to text and back. Reading cuts the text into lines,
 * takes each line's fields from the front and checks every field strictly. A single bad line
 * discards the whole text, so a caller gets either all entries or none.
 */
#include "engine/send/remembered_digests_text.h"

#include <optional>
#include <set>
#include <utility>

#include <fmt/format.h>

namespace engine {
namespace {

constexpr std::string_view kHeader = "kavri remembered digests 1\n";
constexpr size_t kDigestHexLength = 64;

// Digits only, no leading zero, and a value that fits.
std::optional<uint64_t> parse_number(std::string_view text) {
  // The largest 64-bit value has 20 digits.
  if (text.empty() || text.size() > 20) return std::nullopt;
  if (text.size() > 1 && text[0] == '0') return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = uint64_t(c - '0');
    // Tested before multiplying, so the value cannot wrap: after 1844674407370955161 a further 5
    // still fits, while a 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Seconds, a dot and exactly nine digits of nanoseconds.
bool parse_time(std::string_view text, uint64_t& seconds, uint32_t& nanoseconds) {
  const size_t dot = text.find('.');
  // "12.000000005" is 12 seconds and 5 nanoseconds; "12.5" is refused.
  if (dot == std::string_view::npos || text.size() - dot - 1 != 9) return false;
  auto whole = parse_number(text.substr(0, dot));
  if (!whole) return false;
  uint32_t fraction = 0;
  for (char c : text.substr(dot + 1)) {
    if (c < '0' || c > '9') return false;
    fraction = fraction * 10 + uint32_t(c - '0');
  }
  // Written only once both parts have passed, so a refused text leaves the outputs untouched.
  seconds = *whole;
  nanoseconds = fraction;
  return true;
}

std::optional<util::Sha256> parse_digest(std::string_view text) {
  if (text.size() != kDigestHexLength) return std::nullopt;
  util::Sha256 digest{};
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    uint8_t nibble;
    if (c >= '0' && c <= '9') {
      nibble = uint8_t(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      nibble = uint8_t(c - 'a' + 10);
    } else {
      // Upper-case digits are refused as well.
      return std::nullopt;
    }
    // Two digits fill one byte, the high half first: "a7" makes it 0x0a, then 0xa7.
    digest[i / 2] = uint8_t(digest[i / 2] << 4 | nibble);
  }
  return digest;
}

// Splits off the next field, which a single space or the end of the line closes.
std::string_view next_field(std::string_view& line) {
  const size_t space = line.find(' ');
  std::string_view field = line.substr(0, space);
  // After the last field the rest is empty, so a missing field reads as empty text, which the
  // field parsers refuse, as they do the empty field between two spaces.
  line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  return field;
}

std::optional<RememberedDigest> parse_line(std::string_view line) {
  RememberedDigest entry;
  FileStamp& s = entry.stamp;
  auto device = parse_number(next_field(line));
  auto inode = parse_number(next_field(line));
  auto size = parse_number(next_field(line));
  if (!device || !inode || !size) return std::nullopt;
  s.device = *device;
  s.inode = *inode;
  s.size = *size;
  if (!parse_time(next_field(line), s.change_seconds, s.change_nanoseconds)) return std::nullopt;
  if (!parse_time(next_field(line), s.modify_seconds, s.modify_nanoseconds)) return std::nullopt;
  // The digest is the last field: nothing may follow it, not even a space.
  if (line.find(' ') != std::string_view::npos) return std::nullopt;
  auto digest = parse_digest(line);
  if (!digest) return std::nullopt;
  entry.digest = *digest;
  return entry;
}

}  // namespace

std::vector<RememberedDigest> parse_remembered_digests(std::string_view text) {
  if (text.size() > kRememberedDigestsTextLimit || !text.starts_with(kHeader)) return {};
  text.remove_prefix(kHeader.size());
  std::vector<RememberedDigest> entries;
  std::set<std::pair<uint64_t, uint64_t>> files;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // Every line must end in a newline, so a text cut off inside its last line yields nothing.
    if (end == std::string_view::npos) return {};
    auto entry = parse_line(text.substr(0, end));
    text.remove_prefix(end + 1);
    // Checked before adding: 1000 entries pass, and one more line discards them all.
    if (!entry || entries.size() == kRememberedDigestLimit) return {};
    // The insertion fails when an earlier line had the same device and inode, whatever the other
    // fields say.
    if (!files.emplace(entry->stamp.device, entry->stamp.inode).second) return {};
    entries.push_back(*entry);
  }
  return entries;
}

std::string remembered_digests_text(const std::vector<RememberedDigest>& entries) {
  std::string text(kHeader);
  for (const auto& e : entries) {
    const FileStamp& s = e.stamp;
    // Pads nanoseconds with zeros, 5 becoming 000000005, because parse_time demands exactly nine
    // digits.
    text += fmt::format("{} {} {} {}.{:09} {}.{:09} {}\n", s.device, s.inode, s.size,
                        s.change_seconds, s.change_nanoseconds, s.modify_seconds,
                        s.modify_nanoseconds, util::hex(e.digest));
  }
  return text;
}

}  // namespace engine
