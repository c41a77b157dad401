#include "engine/send/item_reader.h"

#include <fmt/format.h>

#include "util/runtime.h"

namespace engine {

asio::awaitable<util::Result<memory_payload::PayloadReader>> open_prepared_item(
    const PreparedItem& item) {
  if (!item.source) co_return util::fail("transfer item has no file source");
  if (auto payload = memory_payload::get(*item.source)) {
    co_return memory_payload::PayloadReader::over_payload(std::move(payload));
  }
  auto open = [path = *item.source] { return memory_payload::PayloadReader::open_file(path); };
  auto reader = co_await rt::run_blocking(std::move(open));
  if (!reader) {
    co_return util::fail(
        std::move(reader.error()).context(fmt::format("input file unavailable: {}", *item.source)));
  }
  co_return std::move(*reader);
}

}  // namespace engine
