/*
 * Converts between reply words and their four-byte texts, and encodes the header, manifest entries
 * and feedback messages as bytes. One table serves both directions, so a word that is sent is also
 * recognised when read. The functions work on memory only; reading and writing streams is left to
 * the callers.
 */
#include "engine/stream/stream_words.h"

#include <array>

#include <fmt/format.h>

namespace engine {
namespace {

struct WordEntry {
  ReplyWord word;
  std::string_view text;
};

// Each text must be exactly four characters, since reply_word_bytes takes characters 0 to 3
// without checking the length.
constexpr std::array<WordEntry, 9> kWords = {{
    {ReplyWord::Pend, "PEND"},
    {ReplyWord::Decl, "DECL"},
    {ReplyWord::Acpt, "ACPT"},
    {ReplyWord::Cap3, "CAP3"},
    {ReplyWord::Cap4, "CAP4"},
    {ReplyWord::Rsm3, "RSM3"},
    {ReplyWord::Prg3, "PRG3"},
    {ReplyWord::Okay, "OKAY"},
    {ReplyWord::Fail, "FAIL"},
}};

void append(util::Bytes& out, std::span<const uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}
void append_u32(util::Bytes& out, uint32_t v) {
  uint8_t b[4];
  put_u32(b, v);
  append(out, b);
}
void append_u64(util::Bytes& out, uint64_t v) {
  uint8_t b[8];
  put_u64(b, v);
  append(out, b);
}

// The layout read_receiver_feedback expects: 4 bytes of word, 4 of index and 8 of value, 16 in
// all.
util::Bytes word_with_fields(ReplyWord word, uint32_t index, uint64_t value) {
  util::Bytes out = encode_reply_word(word);
  append_u32(out, index);
  append_u64(out, value);
  return out;
}

}  // namespace

std::string_view reply_word_text(ReplyWord word) {
  for (const auto& e : kWords) {
    if (e.word == word) return e.text;
  }
  // Reached only by a value outside the table; it still gives callers four characters.
  return "FAIL";
}

Word reply_word_bytes(ReplyWord word) {
  const auto text = reply_word_text(word);
  return {uint8_t(text[0]), uint8_t(text[1]), uint8_t(text[2]), uint8_t(text[3])};
}

std::optional<ReplyWord> reply_word_from(const Word& bytes) {
  // The length is passed because the bytes have no terminator. The match is exact, so "okay" is
  // not OKAY.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (const auto& e : kWords) {
    if (e.text == text) return e.word;
  }
  return std::nullopt;
}

std::string word_debug(const Word& bytes) {
  return util::quoted(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

util::Bytes sender_name_field(std::string_view device_name) {
  util::Bytes out(device_name.begin(), device_name.end());
  // The capability byte is always last and is counted in the field's length: a 3-byte name gives a
  // field of 4, an empty name a field of 1.
  out.push_back(kCapabilityResumeFeedback);
  return out;
}

util::Bytes encode_header(uint8_t version, std::span<const uint8_t> name_field,
                          uint32_t item_count) {
  util::Bytes out;
  out.reserve(4 + 1 + 4 + name_field.size() + 4);
  append(out, kTransferMagic);
  out.push_back(version);
  append_u32(out, uint32_t(name_field.size()));
  append(out, name_field);
  append_u32(out, item_count);
  return out;
}

util::Result<void> append_manifest_entry(util::Bytes& out, const PreparedItem& item,
                                         uint8_t version) {
  // Tested before anything is appended, so on failure the buffer is unchanged and can still be
  // sent.
  if (item.path.empty() || item.path.size() > kMaxTransferPathBytes) {
    return util::fail(fmt::format("transfer path is too long: {}", item.path));
  }
  out.push_back(uint8_t(item.kind));
  append_u32(out, uint32_t(item.path.size()));
  out.insert(out.end(), item.path.begin(), item.path.end());
  append_u64(out, item.size);
  // Version 3 entries carry no hash, and directories have none in any version. A version 3 entry
  // with a 7-byte path therefore takes 1 + 4 + 7 + 8 = 20 bytes.
  if (version != 3 && item.kind != ItemKind::Directory) append(out, item.sha256);
  return {};
}

util::Bytes encode_reply_word(ReplyWord word) {
  const Word w = reply_word_bytes(word);
  return util::Bytes(w.begin(), w.end());
}

util::Bytes encode_resume(uint32_t index, uint64_t offset) {
  return word_with_fields(ReplyWord::Rsm3, index, offset);
}

util::Bytes encode_progress(uint32_t index, uint64_t bytes) {
  return word_with_fields(ReplyWord::Prg3, index, bytes);
}

// Accepts only the words that can answer a request for approval; a known word such as OKAY is
// refused here just like unknown bytes.
util::Result<ReplyWord> parse_approval_word(const Word& bytes) {
  auto word = reply_word_from(bytes);
  if (word && (*word == ReplyWord::Pend || *word == ReplyWord::Decl || *word == ReplyWord::Acpt ||
               *word == ReplyWord::Cap3 || *word == ReplyWord::Cap4)) {
    return *word;
  }
  return util::fail(fmt::format("invalid receiver approval response: {}", word_debug(bytes)));
}

}  // namespace engine
