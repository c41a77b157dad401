#include "engine/receive/batch.h"

#include <vector>

#include "engine/send/stream_format.h"

namespace engine {

static_assert(kReceiveMaxSenderNameBytes == kMaxSenderNameBytes);
static_assert(kReceiveMaxPathBytes == kMaxTransferPathBytes);
static_assert(kReceiveResumeMark == kCapabilityResumeFeedback);
static_assert(kReceiveFeedbackMark == kCapabilityFeedbackOnly);

asio::awaitable<util::Result<uint8_t>> read_batch_version(RecvHalf& in) {
  co_return util::with_context(co_await read_u8(in), "read batch header");
}

asio::awaitable<util::Result<ReceivedBatch>> read_batch_manifest(RecvHalf& in, uint8_t version) {
  ManifestParser parser(version);
  std::vector<uint8_t> field;
  while (!parser.done()) {
    field.resize(parser.wanted());
    KZ_CO_TRY_VOID(util::with_context(co_await in.read_exact(field), parser.read_context()));
    KZ_CO_TRY_VOID(parser.feed(field));
  }
  co_return parser.take();
}

}  // namespace engine
