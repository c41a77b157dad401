#include "engine/storage/shared_sync.h"

#include <algorithm>

namespace engine::storage {

util::Result<void> SharedSyncs::sync(Key key, uint64_t rank, const Sync& sync) {
  auto me = std::make_shared<Waiter>();
  me->rank = rank;
  me->sync = &sync;
  auto told = me->told.get_future();
  std::unique_lock lock(mutex_);
  State& state = states_[key];  // stays put while it has callers
  ++state.callers;
  state.queued.push_back(me);
  const bool leads = !state.running;
  state.running = true;
  lock.unlock();
  // Each waiter sleeps once: until the round that covers it has ended, or until it is its turn
  // to run the next round.
  std::optional<util::Result<void>> result;
  if (!leads) result = told.get();
  if (!result) result = lead(state, me);
  lock.lock();
  if (--state.callers == 0) states_.erase(key);
  return std::move(*result);
}

util::Result<void> SharedSyncs::lead(State& state, const WaiterRef& me) {
  std::unique_lock lock(mutex_);
  // Every caller queued now arrived after the last sync began: this one covers them all.
  std::vector<WaiterRef> round = std::move(state.queued);
  state.queued.clear();
  lock.unlock();
  const WaiterRef& first = *std::ranges::min_element(round, {}, &Waiter::rank);
  util::Result<void> result = (*first->sync)();
  for (const auto& waiter : round) {
    if (waiter != me) waiter->told.set_value(result);
  }
  lock.lock();
  WaiterRef next;
  if (state.queued.empty()) {
    state.running = false;
  } else {
    next = state.queued.front();
  }
  lock.unlock();
  if (next) next->told.set_value(std::nullopt);
  return result;
}

uint64_t SharedSyncs::next_rank() {
  std::lock_guard lock(mutex_);
  return ranks_++;
}

SharedSyncs& file_system_syncs() {
  static auto* syncs = new SharedSyncs;
  return *syncs;
}

SharedSyncs& folder_syncs() {
  static auto* syncs = new SharedSyncs;
  return *syncs;
}

}  // namespace engine::storage
