#include "engine/send/item_reader.h"

#include <fmt/format.h>

#include "util/runtime.h"

namespace engine {

namespace {

util::Error unavailable_source(const std::string& path, util::Error cause) {
  return std::move(cause)
      .context(fmt::format("input file unavailable: {}", path))
      .with_kind(util::ErrorKind::FileUnavailable, path);
}

// Opens an item's source here and now: a blocking call for a file on disk.
util::Result<memory_payload::PayloadReader> open_source(const std::string& path,
                                                        memory_payload::Payload payload) {
  if (payload) return memory_payload::PayloadReader::over_payload(std::move(payload));
  auto reader = memory_payload::PayloadReader::open_file(path);
  if (!reader) return util::fail(unavailable_source(path, std::move(reader.error())));
  return reader;
}

}  // namespace

asio::awaitable<util::Result<memory_payload::PayloadReader>> open_prepared_item(
    const PreparedItem& item) {
  if (!item.source) co_return util::fail("transfer item has no file source");
  auto payload = memory_payload::get(*item.source);
  if (payload) co_return open_source(*item.source, std::move(payload));
  auto open = [path = *item.source] { return open_source(path, nullptr); };
  auto reader = co_await rt::run_blocking(std::move(open));
  co_return reader;
}

asio::awaitable<util::Result<OpenedItem>> open_and_read_prepared_item(const PreparedItem& item,
                                                                      std::span<uint8_t> buffer) {
  if (!item.source) co_return util::fail("transfer item has no file source");
  const size_t want = size_t(std::min<uint64_t>(item.size, buffer.size()));
  auto job = [path = *item.source, payload = memory_payload::get(*item.source), buffer, want,
              size = item.size]() -> util::Result<OpenedItem> {
    auto reader = open_source(path, payload);
    if (!reader) return util::fail(std::move(reader.error()));
    OpenedItem out{std::move(*reader)};
    while (out.filled < want) {
      auto n = out.reader.read_blocking(buffer.subspan(out.filled, want - out.filled));
      if (!n) return util::fail(unavailable_source(path, std::move(n.error())));
      if (*n == 0) return out;
      out.filled += *n;
    }
    if (out.filled == size) {
      // A source must end exactly at its declared size.
      uint8_t extra = 0;
      auto n = out.reader.read_blocking(std::span<uint8_t>(&extra, 1));
      if (!n) return util::fail(unavailable_source(path, std::move(n.error())));
      out.ended = *n == 0;
      out.longer = *n != 0;
    }
    return out;
  };
  auto opened = co_await rt::run_blocking(std::move(job));
  co_return opened;
}

}  // namespace engine
