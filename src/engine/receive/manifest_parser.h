// The receiver's reading of a transfer stream's header and manifest, without any I/O: every length
// bounded before anything is allocated, every path checked before it reaches receive storage.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/stream/transfer_item.h"
#include "util/encoding.h"
#include "util/error.h"
#include "util/saturating.h"
#include "util/text_set.h"

namespace engine {

// Batches larger than this in all are declined before approval.
inline constexpr uint64_t kReceiveBatchSizeLimit = 21474836480ull;
inline constexpr size_t kMaxSenderDisplayNameChars = 64;
// Bounds of the sender-name field and of a path (the stream format's own limits).
inline constexpr uint32_t kReceiveMaxSenderNameBytes = 1024;
inline constexpr uint32_t kReceiveMaxPathBytes = 4096;
// The capability marks that end a sender-name field: resume and feedback, or feedback only.
inline constexpr uint8_t kReceiveResumeMark = 0x1F;
inline constexpr uint8_t kReceiveFeedbackMark = 0x1E;

// One incoming batch as the manifest described it.
struct ReceivedBatch {
  uint8_t version = 0;
  std::string sender_display_name;
  bool resume_capable = false;
  bool feedback_capable = false;
  uint32_t item_count = 0;
  // Parallel lists in manifest order.
  std::vector<ItemKind> kinds;
  std::vector<std::string> paths;
  std::vector<uint64_t> sizes;
  std::vector<std::optional<util::Sha256>> hashes;
  // Entries of kind file only.
  uint64_t file_count = 0;
  // The sum of all sizes, saturating.
  uint64_t total_bytes = 0;
};

// Byte counts of a batch add up without wrapping.
using util::saturating_add;

// Fails with "directory entry must have size 0" for a directory with data.
util::Result<void> validate_manifest_item_size(ItemKind kind, uint64_t size);

// Checks one received path and records it in `seen`.
util::Result<std::string> parse_manifest_path(std::string_view bytes, util::TextSet& seen);

// What the sender's name field announces and how the name is shown.
struct SenderName {
  std::string display_name;
  bool resume_capable = false;
  bool feedback_capable = false;
};
// The field must be UTF-8 (context "sender device name is not UTF-8").
util::Result<SenderName> parse_sender_name_field(std::string_view field);

// Fails with "unsupported transfer batch version {}" unless the version is 1, 2 or 3.
util::Result<void> check_batch_version(uint8_t version);

// The manifest reader without any I/O: it asks for the next field's bytes, checks them as they
// come and allocates nothing before a length has passed its bound.
class ManifestParser {
 public:
  explicit ManifestParser(uint8_t version);
  // Bytes the next field needs; 0 once the manifest is complete.
  size_t wanted() const { return done_ ? 0 : wanted_; }
  // Bytes that a well-formed manifest certainly still holds from the start of the next field
  // (at least wanted()): the rest of the current entry and the least the entries still to come
  // can take. A reader may take that much at once without reaching past the manifest.
  size_t certain() const;
  // The phrase a failed read of the next field is reported under.
  const char* read_context() const;
  // Takes exactly wanted() bytes.
  util::Result<void> feed(std::span<const uint8_t> bytes);
  bool done() const { return done_; }
  ReceivedBatch take() { return std::move(batch_); }

 private:
  enum class Field { NameLength, Name, Count, Kind, PathLength, Path, Size, Hash };
  void expect(Field field, size_t bytes);
  void next_item();

  ReceivedBatch batch_;
  Field field_ = Field::Count;
  size_t wanted_ = 4;
  bool done_ = false;
  // The paths read so far, for the duplicate check: a set of strings beside the batch's own list
  // took some 200 bytes per item.
  util::TextSet seen_;
  ItemKind kind_ = ItemKind::File;
  std::string path_;
};

}  // namespace engine
