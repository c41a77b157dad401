#include "engine/receive/batch.h"

#include <vector>

#include "engine/stream/stream_format.h"

namespace engine {

static_assert(kReceiveMaxSenderNameBytes == kMaxSenderNameBytes);
static_assert(kReceiveMaxPathBytes == kMaxTransferPathBytes);
static_assert(kReceiveResumeMark == kCapabilityResumeFeedback);
static_assert(kReceiveFeedbackMark == kCapabilityFeedbackOnly);

asio::awaitable<util::Result<uint8_t>> read_batch_version(RecvHalf& in) {
  co_return util::with_context(co_await read_u8(in), "read batch header");
}

// The manifest is read in pieces of what it certainly still holds, not field by field: a field
// read is a trip to the connection's thread, and 10,000 entries took some 40,000 of them. A piece
// never reaches past the manifest (what follows is not this reader's), and every field is checked
// as soon as its bytes are in, so a bad length still fails before the bytes it announces.
asio::awaitable<util::Result<ReceivedBatch>> read_batch_manifest(RecvHalf& in, uint8_t version) {
  constexpr size_t kPiece = 64 * 1024;
  ManifestParser parser(version);
  std::vector<uint8_t> piece(kPiece);
  size_t begin = 0, end = 0;
  std::vector<uint8_t> field;
  while (!parser.done()) {
    field.resize(parser.wanted());
    size_t have = 0;
    while (have < field.size()) {
      if (begin == end) {
        const size_t ask = std::min(parser.certain() - have, kPiece);
        auto got = co_await in.read_some(std::span(piece).first(ask));
        KZ_CO_TRY(end, util::with_context(std::move(got), parser.read_context()));
        begin = 0;
      }
      const size_t n = std::min(field.size() - have, end - begin);
      std::copy_n(piece.begin() + ptrdiff_t(begin), n, field.begin() + ptrdiff_t(have));
      begin += n;
      have += n;
    }
    KZ_CO_TRY_VOID(parser.feed(field));
  }
  co_return parser.take();
}

}  // namespace engine
