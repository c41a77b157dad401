// One include for the asio facilities the program uses (1.22 keeps several under experimental).
#pragma once

#include <asio.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/experimental/channel.hpp>
#include <asio/experimental/concurrent_channel.hpp>
#include <asio/experimental/parallel_group.hpp>

namespace rt {
// `co_await op(rt::use_tuple)` yields (error_code, values...) instead of throwing.
constexpr auto use_tuple = asio::experimental::as_tuple(asio::use_awaitable);
}  // namespace rt
