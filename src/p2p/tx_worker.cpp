#include "p2p/tx_worker.h"

#include <poll.h>

#include <cerrno>

namespace p2p::detail {
namespace {

bool socket_full(int rc) {
  return rc == EAGAIN || rc == EWOULDBLOCK || rc == ENOBUFS;
}

// How long one wait for a full socket lasts before the thread looks whether it is asked to stop.
constexpr int kWritableWaitMs = 100;

}  // namespace

TxWorker::~TxWorker() {
  stop();
}

bool TxWorker::start(
    std::function<void()> freed,
    std::function<void(std::weak_ptr<ConnImpl>, uint64_t, SocketAddr)> fragmented) {
  {
    std::lock_guard lock(mutex_);
    freed_ = std::move(freed);
    fragmented_ = std::move(fragmented);
    running_ = true;
  }
  if (thread_.start("kavri-zori-tx", [this](std::stop_token token) { run(std::move(token)); }))
    return true;
  std::lock_guard lock(mutex_);
  running_ = false;
  return false;
}

std::unique_ptr<TxBatch> TxWorker::acquire(size_t size) {
  std::unique_ptr<TxBatch> batch;
  {
    std::lock_guard lock(mutex_);
    if (!free_.empty()) {
      batch = std::move(free_.back());
      free_.pop_back();
    } else if (allocated_ < kPoolSize) {
      ++allocated_;
      batch = std::make_unique<TxBatch>();
    } else {
      wanted_ = true;
      return nullptr;
    }
  }
  if (batch->data.size() < size) batch->data.resize(size);
  return batch;
}

void TxWorker::submit(std::unique_ptr<TxBatch> batch) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(batch));
  work_cv_.notify_one();
}

void TxWorker::release(std::unique_ptr<TxBatch> batch) {
  batch->trains.clear();
  batch->owner.reset();
  std::lock_guard lock(mutex_);
  free_.push_back(std::move(batch));
}

void TxWorker::drain() {
  std::unique_lock lock(mutex_);
  idle_cv_.wait(lock, [&] { return (queue_.empty() && !busy_) || !running_; });
}

void TxWorker::stop() {
  thread_.stop_and_join();
}

void TxWorker::run(std::stop_token token) {
  std::unique_lock lock(mutex_);
  while (work_cv_.wait(lock, token, [&] { return !queue_.empty(); })) {
    auto batch = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    send(*batch, token);
    batch->trains.clear();
    batch->owner.reset();
    lock.lock();
    busy_ = false;
    free_.push_back(std::move(batch));
    if (queue_.empty()) idle_cv_.notify_all();
    if (wanted_) {
      wanted_ = false;
      lock.unlock();
      freed_();
      lock.lock();
    }
  }
  running_ = false;
  queue_.clear();
  idle_cv_.notify_all();
}

void TxWorker::send(TxBatch& batch, const std::stop_token& token) {
  UdpSocket& socket = *batch.socket;
  for (const auto& t : batch.trains) {
    const uint64_t fragmented_before = socket.fragmented_datagrams();
    const uint8_t* data = batch.data.data() + t.offset;
    int rc = socket.send(t.to, data, t.len, t.segment, batch.fragment_limit);
    // A full socket buffer holds the batch back, and the ones behind it, until it has room: the
    // strand meanwhile stops writing once the pool is handed over.
    while (socket_full(rc)) {
      if (token.stop_requested()) return;
      pollfd p{socket.socket().native_handle(), POLLOUT, 0};
      ::poll(&p, 1, kWritableWaitMs);
      rc = socket.send(t.to, data, t.len, t.segment, batch.fragment_limit);
    }
    // Other send errors (unreachable network and the like) are losses for QUIC to recover from.
    if (uint64_t more = socket.fragmented_datagrams() - fragmented_before; more > 0)
      fragmented_(batch.owner, more, t.to);
  }
}

}  // namespace p2p::detail
