#include "engine/receive/close_watch.h"

#include "util/runtime.h"

namespace engine {

CloseWatch::CloseWatch(const p2p::Connection& connection) : state_(std::make_shared<State>()) {
  rt::spawn_scoped([](p2p::Connection c, std::shared_ptr<State> s) -> asio::awaitable<void> {
    p2p::CloseError error = co_await c.closed();
    {
      std::lock_guard lock(s->mutex);
      s->error = std::move(error);
    }
    s->wake.notify();
  }(connection, state_))
      .detach();
}

asio::awaitable<p2p::CloseError> CloseWatch::wait() {
  for (;;) {
    {
      std::lock_guard lock(state_->mutex);
      if (state_->error) co_return *state_->error;
    }
    const bool woken = co_await state_->wake.wait();
    if (!woken) co_return p2p::CloseError{};
  }
}

}  // namespace engine
