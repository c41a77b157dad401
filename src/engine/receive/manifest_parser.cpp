/*
 * Reads a transfer manifest as a state machine. The caller supplies exactly wanted() bytes to
 * feed() and repeats until done(), then takes the batch. Each accepted field selects the next one
 * and its length through expect(). Versions from 2 on start with the sender's name, version 1 with
 * the item count; the entries follow as kind, path length, path, size and, for non-directories
 * outside version 3, a hash. An entry joins the batch at its size, and that is what next_item()
 * and certain() count.
 */
#include "engine/receive/manifest_parser.h"

#include <fmt/format.h>

#include <limits>

#include "engine/storage/names.h"
#include "util/utf8.h"

namespace engine {

namespace {

// The bytes 00 00 01 02 give 258. Callers pass four or eight bytes; more than eight would shift
// the first ones out.
uint64_t big_endian(std::span<const uint8_t> bytes) {
  uint64_t v = 0;
  for (uint8_t b : bytes) v = (v << 8) | b;
  return v;
}

// The decoding error of a text that is not UTF-8, naming the first bad byte.
std::optional<util::Error> utf8_error(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    auto [c, len] = utf8::decode_at(text, i);
    // U+FFFD marks a bad sequence here, but the text may also hold that character itself, encoded
    // as EF BF BD. Only that three-byte form is let through.
    if (c == 0xFFFD && !(len == 3 && text.substr(i, 3) == "\xEF\xBF\xBD")) {
      return util::Error(fmt::format("invalid utf-8 sequence from index {}", i));
    }
    i += len;
  }
  return std::nullopt;
}

}  // namespace

util::Result<void> validate_manifest_item_size(ItemKind kind, uint64_t size) {
  if (kind == ItemKind::Directory && size != 0) {
    return util::fail("directory entry must have size 0");
  }
  return {};
}

util::Result<std::string> parse_manifest_path(std::string_view bytes, util::TextSet& seen) {
  if (bytes.empty() || bytes.size() > kReceiveMaxPathBytes) {
    return util::fail(fmt::format("invalid transfer path length {}", bytes.size()));
  }
  if (auto bad = utf8_error(bytes)) {
    return util::fail(std::move(*bad).context("transfer path is not UTF-8"));
  }
  KZ_TRY_VOID(storage::safe_relative_parts(bytes));
  // Recorded only after the length, UTF-8 and component checks have passed, so a rejected path
  // leaves nothing in the set.
  if (!seen.insert(bytes).second) {
    return util::fail("duplicate transfer path: " + std::string(bytes));
  }
  return std::string(bytes);
}

util::Result<SenderName> parse_sender_name_field(std::string_view field) {
  if (auto bad = utf8_error(field)) {
    return util::fail(std::move(*bad).context("sender device name is not UTF-8"));
  }
  SenderName name;
  if (!field.empty()) {
    // Taken from the raw field, before the trailing marks are stripped from the decoded text
    // below. An ending of 0x1F sets both flags, 0x1E only feedback, and another byte neither.
    uint8_t last = static_cast<uint8_t>(field.back());
    name.resume_capable = last == kReceiveResumeMark;
    name.feedback_capable = name.resume_capable || last == kReceiveFeedbackMark;
  }
  std::u32string chars = utf8::decode_lossy(field);
  while (!chars.empty() && (chars.back() == 0x1E || chars.back() == 0x1F)) chars.pop_back();
  size_t begin = 0;
  size_t end = chars.size();
  while (begin < end && utf8::is_white_space(chars[begin])) ++begin;
  while (end > begin && utf8::is_white_space(chars[end - 1])) --end;
  std::u32string kept;
  // The limit counts kept characters, so dropped control characters do not use it up: 66
  // characters with two controls among them still show the other 64.
  for (size_t i = begin; i < end && kept.size() < kMaxSenderDisplayNameChars; ++i) {
    if (!utf8::is_control(chars[i])) kept.push_back(chars[i]);
  }
  name.display_name = utf8::encode(kept);
  return name;
}

util::Result<void> check_batch_version(uint8_t version) {
  if (version < 1 || version > 3) {
    return util::fail(fmt::format("unsupported transfer batch version {}", version));
  }
  return {};
}

ManifestParser::ManifestParser(uint8_t version) {
  batch_.version = version;
  if (version >= 2) {
    expect(Field::NameLength, 4);
  } else {
    expect(Field::Count, 4);
  }
}

void ManifestParser::expect(Field field, size_t bytes) {
  field_ = field;
  wanted_ = bytes;
}

void ManifestParser::next_item() {
  // Reached only after an entry's last field. With three items announced, the third recorded entry
  // makes the counts equal and ends the manifest.
  if (batch_.kinds.size() == batch_.item_count) {
    done_ = true;
  } else {
    expect(Field::Kind, 1);
  }
}

size_t ManifestParser::certain() const {
  if (done_) return 0;
  // Kind, path length, a path of one byte and the size.
  constexpr size_t kLeastEntry = 1 + 4 + 1 + 8;
  // Entries not yet complete, the one being read included (an entry is recorded with its size).
  const size_t open = batch_.item_count - batch_.kinds.size();
  // From PathLength to Size the entry being read is itself open and is counted in detail, so only
  // the others take the minimum. Before the count is known nothing is open, and the guard keeps
  // the subtraction from wrapping.
  const size_t later = open > 0 ? open - 1 : 0;
  // Meaningful only once the current entry's kind has been read; the Kind and Hash cases therefore
  // do not use it.
  const size_t digest = batch_.version != 3 && kind_ != ItemKind::Directory ? 32 : 0;
  switch (field_) {
    case Field::NameLength:
    case Field::Name:
      // The four-byte item count follows the name, so a pending name of 5 bytes gives 9.
      return wanted_ + 4;
    case Field::Count:
      return wanted_;
    case Field::Kind:
      // Three open entries give 3 * 14 = 42 bytes. Hashes are left out because an entry may turn
      // out to be a directory.
      return kLeastEntry * open;
    case Field::PathLength:
      return 4 + 1 + 8 + digest + kLeastEntry * later;
    case Field::Path:
      return wanted_ + 8 + digest + kLeastEntry * later;
    case Field::Size:
      return 8 + digest + kLeastEntry * later;
    case Field::Hash:
      // The entry owning this hash was recorded with its size, so it is no longer among the open
      // ones.
      return 32 + kLeastEntry * open;
  }
  return wanted_;
}

const char* ManifestParser::read_context() const {
  switch (field_) {
    case Field::NameLength:
      return "read sender device name length";
    case Field::Name:
      return "read sender device name";
    case Field::Count:
      return "read item count";
    case Field::Kind:
      return "read item kind";
    case Field::PathLength:
      return "read path length";
    case Field::Path:
      return "read item path";
    case Field::Size:
      return "read item size";
    case Field::Hash:
      return "read item hash";
  }
  return "read manifest";
}

util::Result<void> ManifestParser::feed(std::span<const uint8_t> bytes) {
  // The exact length check keeps the fixed-size reads and the digest copy below within bounds.
  if (done_ || bytes.size() != wanted_) return util::fail("manifest field of the wrong length");
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  switch (field_) {
    case Field::NameLength: {
      const uint32_t length = static_cast<uint32_t>(big_endian(bytes));
      if (length > kReceiveMaxSenderNameBytes) {
        return util::fail(fmt::format("sender device name is too long ({} bytes)", length));
      }
      // An empty name has no Name step: the display name stays empty and both capability flags
      // stay false.
      if (length == 0) {
        expect(Field::Count, 4);
      } else {
        expect(Field::Name, length);
      }
      return {};
    }
    case Field::Name: {
      KZ_TRY(SenderName name, parse_sender_name_field(text));
      batch_.sender_display_name = std::move(name.display_name);
      batch_.resume_capable = name.resume_capable;
      batch_.feedback_capable = name.feedback_capable;
      expect(Field::Count, 4);
      return {};
    }
    case Field::Count: {
      const uint32_t count = static_cast<uint32_t>(big_endian(bytes));
      KZ_TRY_VOID(validate_manifest_item_count(count));
      batch_.item_count = count;
      batch_.kinds.reserve(count);
      batch_.paths.reserve(count);
      batch_.sizes.reserve(count);
      batch_.hashes.reserve(count);
      seen_.reserve(count);
      expect(Field::Kind, 1);
      return {};
    }
    case Field::Kind: {
      KZ_TRY(kind_, item_kind_from_wire(bytes[0]));
      expect(Field::PathLength, 4);
      return {};
    }
    case Field::PathLength: {
      const uint32_t length = static_cast<uint32_t>(big_endian(bytes));
      if (length == 0 || length > kReceiveMaxPathBytes) {
        return util::fail(fmt::format("invalid transfer path length {}", length));
      }
      expect(Field::Path, length);
      return {};
    }
    case Field::Path: {
      KZ_TRY(path_, parse_manifest_path(text, seen_));
      expect(Field::Size, 8);
      return {};
    }
    case Field::Size: {
      const uint64_t size = big_endian(bytes);
      KZ_TRY_VOID(validate_manifest_item_size(kind_, size));
      if (kind_ == ItemKind::File) ++batch_.file_count;
      batch_.total_bytes = saturating_add(batch_.total_bytes, size);
      // The four lists grow together so that one index describes one entry. The hash slot starts
      // empty and stays so for directories and for version 3.
      batch_.kinds.push_back(kind_);
      batch_.paths.push_back(std::move(path_));
      batch_.sizes.push_back(size);
      batch_.hashes.emplace_back();
      if (kind_ != ItemKind::Directory && batch_.version != 3) {
        expect(Field::Hash, 32);
      } else {
        next_item();
      }
      return {};
    }
    case Field::Hash: {
      util::Sha256 digest{};
      std::copy(bytes.begin(), bytes.end(), digest.begin());
      // Fills the slot added when this entry's size was read; no other entry can come in between.
      batch_.hashes.back() = digest;
      next_item();
      return {};
    }
  }
  return {};
}

}  // namespace engine
