// The transfer stream's byte layout without any I/O: the sender's header and manifest entries, the
// receiver's 4-byte words and feedback messages.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/stream_bytes.h"
#include "engine/stream/transfer_item.h"
#include "util/encoding.h"
#include "util/error.h"

namespace engine {

inline constexpr Word kTransferMagic = {'K', 'A', 'V', 'R'};
// The first stream of a connection dialled by `pull`, which waits to be sent to: a receiver that
// gets it closes at once with "receiver-not-a-sender", so that the puller learns straight away
// that the code it was given leads to another receiver. A sender never reads it.
inline constexpr Word kPullMagic = {'K', 'P', 'U', 'L'};
// The last byte of the sender-name field: resume and feedback, or feedback only.
inline constexpr uint8_t kCapabilityResumeFeedback = 0x1F;
inline constexpr uint8_t kCapabilityFeedbackOnly = 0x1E;
inline constexpr uint32_t kMaxSenderNameBytes = 1024;
inline constexpr uint32_t kMaxTransferPathBytes = 4096;
// Item data are written in pieces of at most this many bytes.
inline constexpr size_t kDataPieceBytes = 262144;

// Version 2 carries digests in the manifest; version 3 sends each digest right before its item's
// data and needs a feedback-mode receiver.
inline uint8_t transfer_version(bool streamed_hashes) {
  return streamed_hashes ? 3 : 2;
}

enum class ReplyWord { Pend, Decl, Acpt, Cap3, Cap4, Rsm3, Prg3, Okay, Fail };

Word reply_word_bytes(ReplyWord word);
std::string_view reply_word_text(ReplyWord word);
std::optional<ReplyWord> reply_word_from(const Word& bytes);
// A received word as error messages show it: lossy UTF-8 in double quotes with escapes.
std::string word_debug(const Word& bytes);

// The sender-name field: the device name's UTF-8 bytes and the capability mark 0x1F.
util::Bytes sender_name_field(std::string_view device_name);
// The sender-name field of this device (local_device_name).
util::Bytes resumable_sender_name_bytes();

// "KAVR", the version, the u32 name length and the name field, the u32 item count.
util::Bytes encode_header(uint8_t version, std::span<const uint8_t> sender_name_field,
                          uint32_t item_count);
// Appends one manifest entry: kind, u32 path length, path, u64 size and, unless the version is 3
// or the item a directory, its 32-byte digest. A path outside 1..4096 bytes fails with "transfer
// path is too long: {}" and appends nothing.
util::Result<void> append_manifest_entry(util::Bytes& out, const PreparedItem& item,
                                         uint8_t version);

// The receiver's fixed-size messages.
util::Bytes encode_reply_word(ReplyWord word);
util::Bytes encode_resume(uint32_t index, uint64_t offset);
util::Bytes encode_progress(uint32_t index, uint64_t bytes);

// Judges a word read while waiting for approval: "PEND", "DECL", "ACPT", "CAP3" or "CAP4";
// anything else fails with "invalid receiver approval response: {:?}".
util::Result<ReplyWord> parse_approval_word(const Word& bytes);

// One feedback message of a receiver in feedback mode.
struct ReceiverFeedback {
  enum class Kind { Resume, Progress, Verdict };
  Kind kind = Kind::Verdict;
  uint32_t index = 0;
  // The start offset (Resume) or the bytes written at the receiver (Progress).
  uint64_t value = 0;
  // "OKAY" or "FAIL" (Verdict).
  Word word{};

  static ReceiverFeedback resume(uint32_t i, uint64_t o) { return {Kind::Resume, i, o, {}}; }
  static ReceiverFeedback progress(uint32_t i, uint64_t b) { return {Kind::Progress, i, b, {}}; }
  static ReceiverFeedback verdict(Word w) { return {Kind::Verdict, 0, 0, w}; }
  friend bool operator==(const ReceiverFeedback&, const ReceiverFeedback&) = default;
};

}  // namespace engine
