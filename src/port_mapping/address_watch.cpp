#include "port_mapping/address_watch.h"

namespace port_mapping {

asio::awaitable<bool> AddressWatch::Watcher::changed() {
  for (;;) {
    {
      std::lock_guard lock(state_->mutex);
      if (state_->version != seen_) {
        seen_ = state_->version;
        co_return true;
      }
      if (state_->closed) co_return false;
    }
    auto [ec, token] = co_await notify_->async_receive(rt::use_tuple);
    (void)token;
    if (ec == asio::error::operation_aborted) co_return false;
  }
}

AddressWatch::Watcher AddressWatch::watch(asio::any_io_executor executor) const {
  auto notify = std::make_shared<Notify>(executor, 1);
  std::lock_guard lock(state_->mutex);
  std::erase_if(state_->watchers, [](const auto& w) { return w.expired(); });
  state_->watchers.push_back(notify);
  if (state_->closed) notify->try_send(asio::error_code{}, true);
  return Watcher(state_, std::move(notify), state_->version);
}

bool AddressWatch::set(std::optional<ExternalAddress> value) {
  std::lock_guard lock(state_->mutex);
  if (state_->closed || state_->value == value) return false;
  state_->value = value;
  ++state_->version;
  wake_locked();
  return true;
}

void AddressWatch::close() {
  std::lock_guard lock(state_->mutex);
  if (state_->closed) return;
  state_->closed = true;
  wake_locked();
}

void AddressWatch::wake_locked() {
  for (auto& w : state_->watchers) {
    if (auto n = w.lock()) n->try_send(asio::error_code{}, true);
  }
}

}  // namespace port_mapping
