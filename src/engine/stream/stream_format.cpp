/*
 * Sends the opening of a transfer, gathering encoded entries in one buffer that is flushed
 * whenever it reaches the data piece size, and reads back the receiver's messages one at a time.
 * The byte encoding is left to the helpers of stream_words; reading fields in their wire order is
 * done here.
 */
#include "engine/stream/stream_format.h"

#include <fmt/format.h>

namespace engine {

asio::awaitable<util::Result<void>> write_header_and_manifest(SendHalf& out, uint8_t version,
                                                              std::span<const uint8_t> name_field,
                                                              std::span<const PreparedItem> items) {
  // A manifest of 100000 entries is several megabytes; gather it in pieces of about the data
  // piece size rather than one write per field.
  util::Bytes pending = encode_header(version, name_field, uint32_t(items.size()));
  for (const auto& item : items) {
    // A refused entry appends nothing, so the buffer still ends on a whole entry when it is
    // flushed. If that flush fails, its error is returned instead.
    if (auto appended = append_manifest_entry(pending, item, version); !appended) {
      KZ_CO_TRY_VOID(co_await out.write_all(pending));
      co_return appended;
    }
    // Checked after the append, so a write may exceed the piece size by part of one entry.
    if (pending.size() >= kDataPieceBytes) {
      KZ_CO_TRY_VOID(co_await out.write_all(pending));
      pending.clear();
    }
  }
  if (!pending.empty()) {
    KZ_CO_TRY_VOID(co_await out.write_all(pending));
  }
  co_return util::Result<void>{};
}

asio::awaitable<util::Result<ReceiverFeedback>> read_receiver_feedback(RecvHalf& in) {
  auto tag = co_await read_word(in);
  if (!tag) co_return util::fail(std::move(tag.error()).context("read receiver feedback tag"));
  // An unknown tag gives no value, which equals none of the words below and so reaches the final
  // error, as do the approval words.
  const auto word = reply_word_from(*tag);
  if (word == ReplyWord::Rsm3 || word == ReplyWord::Prg3) {
    const bool resume = word == ReplyWord::Rsm3;
    auto index = co_await read_u32(in);
    if (!index) {
      co_return util::fail(
          std::move(index.error())
              .context(resume ? "read resume item index" : "read progress item index"));
    }
    auto value = co_await read_u64(in);
    if (!value) {
      co_return util::fail(std::move(value.error())
                               .context(resume ? "read resume offset" : "read receiver progress"));
    }
    if (resume) co_return ReceiverFeedback::resume(*index, *value);
    co_return ReceiverFeedback::progress(*index, *value);
  }
  // These two words carry no fields, so nothing after the tag is read.
  if (word == ReplyWord::Okay || word == ReplyWord::Fail) co_return ReceiverFeedback::verdict(*tag);
  co_return util::fail(fmt::format("invalid receiver feedback tag: {}", word_debug(*tag)));
}

}  // namespace engine
