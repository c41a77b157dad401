// One service task run to its end on a single-threaded async runtime that belongs to the calling
// worker thread alone, so that the UI thread never waits for the network.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "util/asio.h"
#include "util/error.h"

namespace ui {

// The task's result; a runtime that cannot be built gives `runtime_failure` followed by the
// system's text.
template <class T>
util::Result<T> run_on_private_runtime(asio::awaitable<util::Result<T>> task,
                                       const std::string& runtime_failure) {
  try {
    asio::io_context io(1);
    std::optional<util::Result<T>> result;
    std::string escaped = "the task ended without a result";
    asio::co_spawn(io, std::move(task), [&](std::exception_ptr error, util::Result<T> value) {
      if (!error) {
        result = std::move(value);
        return;
      }
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        escaped = e.what();
      } catch (...) {
      }
    });
    io.run();
    if (!result) return util::fail(std::move(escaped));
    return std::move(*result);
  } catch (const std::system_error& e) {
    return util::fail(runtime_failure + e.what());
  }
}

}  // namespace ui
