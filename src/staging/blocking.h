// Blocking staging work (disk, hashing, HTTP) on the runtime's blocking pool, awaited as a named
// operation.
#pragma once

#include <type_traits>
#include <utility>

#include "util/runtime.h"

namespace staging::detail {

template <typename F>
auto blocking(F f) -> asio::awaitable<std::invoke_result_t<F&>> {
  auto op = rt::run_blocking(std::move(f));
  auto result = co_await std::move(op);
  co_return result;
}

}  // namespace staging::detail
