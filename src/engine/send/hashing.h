// Item digests: the SHA-256 of one source (an in-memory payload or a file read in 256 KiB pieces),
// and the producer that hashes a streamed batch on the blocking pool ahead of its data and sees
// every remembered digest it lent confirmed by the file's bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/send/remembered_digests_text.h"
#include "engine/stream/transfer_item.h"
#include "fs/file_hash.h"
#include "util/asio.h"
#include "util/encoding.h"
#include "util/error.h"
#include "util/runtime.h"

namespace engine {

// Hashes the payload registered under `source`, else the file at `source` (never following a
// final symbolic link). Blocking.
util::Result<HashedContent> hash_source_file(const std::string& source);

// Hashes the items of a streamed batch in a background task and hands their digests over in item
// order, in batches of at most 64 digests of small files (8 of other files) or 64 MiB of content,
// at most one batch ahead of the consumer. Dropping it stops the task: no further file is opened.
class HashProducer {
 public:
  using Digests = std::vector<std::pair<size_t, util::Sha256>>;

  // Starts hashing every item that has a source; indexes are positions in `items`. With
  // `remember`, a large file whose stamp matches a remembered digest takes that digest at once;
  // its bytes confirm it later (see needs_confirmation).
  static HashProducer start(std::span<const PreparedItem> items, bool remember = false);

  HashProducer(HashProducer&&) noexcept = default;
  HashProducer& operator=(HashProducer&&) = delete;
  ~HashProducer();

  // The next batch; an error (after which nothing follows); or nothing once every batch was
  // handed over or the task ended.
  asio::awaitable<std::optional<util::Result<Digests>>> receive();
  // Waits for the task to end, then for the check of every remembered digest: a file that no
  // longer hashes to its remembered digest fails with "source file changed while sending: {}", a
  // task that did not run to its end with the context "file hash producer task failed". A digest
  // confirmed under the stamp it was remembered with is remembered again.
  asio::awaitable<util::Result<void>> finish();

  // Whether item `index` took a remembered digest, known once its digest came. Each such item
  // is confirmed by the latest of these two calls for it in the sending attempt that succeeds,
  // and by a separate whole read at finish when it got neither.
  bool needs_confirmation(size_t index) const;
  // The item's bytes as they were read for the stream, every one of them from the first and its
  // end seen, with the open file's stamp after that end.
  void confirm_streamed(size_t index, HashedContent content, std::optional<FileStamp> after);
  // The item is not read whole for the stream (skipped, resumed): its file is hashed again now,
  // on the blocking pool.
  void confirm_separately(size_t index);
  // The bytes of item `index` as they were hashed, when it is a small file (read whole for its
  // digest, so that sending it needs no second open and read); call it once per item, in item
  // order, after its digest came: what is kept of earlier items goes.
  std::optional<std::vector<uint8_t>> take_contents(size_t index);

  struct Shared;

 private:
  HashProducer() = default;
  std::shared_ptr<Shared> shared_;
};

}  // namespace engine
