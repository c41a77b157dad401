// Feeds arbitrary bytes to the readers of both directions of the transfer stream. From the
// receiver: the approval words and then the feedback messages, as the sender judges them; every
// word taken must be the very bytes the receiver writes for it. From the sender: the header and
// manifest, as the receiver reads them; a batch it takes must write again (with the sender's
// writer) to a header and manifest that read back to the same items.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "engine/receive/manifest_parser.h"
#include "engine/stream/stream_words.h"

namespace {

using engine::ReplyWord;

bool same_bytes(const util::Bytes& written, std::span<const uint8_t> read) {
  return written.size() == read.size() &&
         std::memcmp(written.data(), read.data(), read.size()) == 0;
}

// The receiver's answer: approval words until one that is not "PEND", then feedback messages.
void receiver_replies(std::span<const uint8_t> in) {
  auto word_at = [&](size_t pos) {
    engine::Word w{};
    std::memcpy(w.data(), in.data() + pos, w.size());
    return w;
  };
  size_t pos = 0;
  for (;; pos += 4) {
    if (in.size() - pos < 4) return;
    const engine::Word w = word_at(pos);
    auto approval = engine::parse_approval_word(w);
    if (!approval) {
      (void)engine::word_debug(w);
      return;
    }
    if (!same_bytes(engine::encode_reply_word(*approval), in.subspan(pos, 4))) std::abort();
    if (*approval == ReplyWord::Decl) return;
    if (*approval != ReplyWord::Pend) break;
  }
  for (pos += 4; in.size() - pos >= 4;) {
    const engine::Word tag = word_at(pos);
    const auto word = engine::reply_word_from(tag);
    if (word == ReplyWord::Rsm3 || word == ReplyWord::Prg3) {
      if (in.size() - pos < 16) return;
      const uint32_t index = engine::get_u32(in.data() + pos + 4);
      const uint64_t value = engine::get_u64(in.data() + pos + 8);
      const util::Bytes again = word == ReplyWord::Rsm3 ? engine::encode_resume(index, value)
                                                        : engine::encode_progress(index, value);
      if (!same_bytes(again, in.subspan(pos, 16))) std::abort();
      pos += 16;
    } else if (word == ReplyWord::Okay || word == ReplyWord::Fail) {
      if (!same_bytes(engine::encode_reply_word(*word), in.subspan(pos, 4))) std::abort();
      return;
    } else {
      (void)engine::word_debug(tag);
      return;
    }
  }
}

// The manifest after the version byte, fed in the field sizes the parser asks for.
std::optional<engine::ReceivedBatch> read_batch(uint8_t version, std::span<const uint8_t> in) {
  if (!engine::check_batch_version(version)) return std::nullopt;
  engine::ManifestParser parser(version);
  size_t pos = 0;
  while (!parser.done()) {
    const size_t want = parser.wanted();
    if (in.size() - pos < want) return std::nullopt;
    if (!parser.feed(in.subspan(pos, want))) return std::nullopt;
    pos += want;
  }
  return parser.take();
}

void sender_header(std::span<const uint8_t> in) {
  if (in.empty()) return;
  const uint8_t version = in[0];
  auto batch = read_batch(version, in.subspan(1));
  if (!batch || (version != 2 && version != 3)) return;
  const size_t n = batch->item_count;
  if (batch->kinds.size() != n || batch->paths.size() != n || batch->sizes.size() != n ||
      batch->hashes.size() != n)
    std::abort();
  util::Bytes written = engine::encode_header(
      version, engine::sender_name_field(batch->sender_display_name), uint32_t(n));
  for (size_t i = 0; i < n; ++i) {
    engine::PreparedItem item;
    item.path = batch->paths[i];
    item.kind = batch->kinds[i];
    item.size = batch->sizes[i];
    if (batch->hashes[i]) item.sha256 = *batch->hashes[i];
    if (!engine::append_manifest_entry(written, item, version)) std::abort();
  }
  // "KAVR" and the version come before what the manifest reader takes.
  if (written.size() < 5 || std::memcmp(written.data(), engine::kTransferMagic.data(), 4) != 0 ||
      written[4] != version)
    std::abort();
  auto again = read_batch(version, std::span<const uint8_t>(written).subspan(5));
  if (!again || again->kinds != batch->kinds || again->paths != batch->paths ||
      again->sizes != batch->sizes || again->hashes != batch->hashes || !again->resume_capable ||
      !again->feedback_capable)
    std::abort();
}

}  // namespace

// The first byte picks the direction: even for the receiver's replies, odd for the sender's
// header.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::span<const uint8_t> rest(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    receiver_replies(rest);
  } else {
    sender_header(rest);
  }
  return 0;
}
