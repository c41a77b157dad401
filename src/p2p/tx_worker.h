// The endpoint's sending thread: the connections fill datagram batches on the endpoint's strand
// and hand them over; this thread puts them on the wire in the order they were handed over, so
// the strand goes on with ngtcp2's next packets while the kernel takes the last ones.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

#include "p2p/addr.h"
#include "p2p/udp_socket.h"
#include "util/thread_group.h"

namespace p2p::detail {

struct ConnImpl;

// Datagrams of one connection for one or two destinations, each sent as one GSO train.
struct TxBatch {
  struct Train {
    size_t offset = 0;
    size_t len = 0;
    size_t segment = 0;
    SocketAddr to;
  };
  std::vector<uint8_t> data;
  std::vector<Train> trains;
  UdpSocket* socket = nullptr;
  // Datagrams up to this size may leave in IP fragments (see UdpSocket::send).
  size_t fragment_limit = 0;
  std::weak_ptr<ConnImpl> owner;
};

class TxWorker {
 public:
  // Batches in use at once: enough for the strand to fill the next while the thread sends.
  static constexpr size_t kPoolSize = 8;

  TxWorker() = default;
  ~TxWorker();
  TxWorker(const TxWorker&) = delete;
  TxWorker& operator=(const TxWorker&) = delete;

  // `freed` runs on the sending thread when a batch came free after acquire() found none;
  // `fragmented` when a batch's datagrams went out in IP fragments (their number and where to).
  // False when the thread could not be started.
  bool start(std::function<void()> freed,
             std::function<void(std::weak_ptr<ConnImpl>, uint64_t, SocketAddr)> fragmented);
  // A batch with room for `size` bytes, or null when all of the pool is handed over.
  std::unique_ptr<TxBatch> acquire(size_t size);
  // Hands a batch over to be sent after the ones before it.
  void submit(std::unique_ptr<TxBatch> batch);
  // Gives back a batch that is not to be sent.
  void release(std::unique_ptr<TxBatch> batch);
  // Returns once everything handed over has been sent (or the thread has ended).
  void drain();
  // Stops the thread; batches not yet sent are dropped.
  void stop();

 private:
  void run(std::stop_token token);
  void send(TxBatch& batch, const std::stop_token& token);

  std::mutex mutex_;
  std::condition_variable_any work_cv_;
  std::condition_variable_any idle_cv_;
  std::deque<std::unique_ptr<TxBatch>> queue_;
  std::vector<std::unique_ptr<TxBatch>> free_;
  size_t allocated_ = 0;
  bool busy_ = false;
  bool wanted_ = false;  // acquire() found none since the last `freed_`
  bool running_ = false;
  std::function<void()> freed_;
  std::function<void(std::weak_ptr<ConnImpl>, uint64_t, SocketAddr)> fragmented_;
  util::ThreadGroup thread_;
};

}  // namespace p2p::detail
