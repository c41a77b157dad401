/*
 * Runs one staged pickup pass through a replaceable operation: the installed one when it is set,
 * otherwise staging::receive_pending.
 */
#include "service/staged_pickup.h"

#include <mutex>

#include "staging/pickup.h"

namespace service {
namespace {

std::mutex ops_mutex;
StagingOps installed_ops;

StagingOps current_ops() {
  std::lock_guard lock(ops_mutex);
  if (installed_ops.receive_pending) return installed_ops;
  return StagingOps{staging::receive_pending};
}

}  // namespace

void set_staging_ops(StagingOps ops) {
  std::lock_guard lock(ops_mutex);
  installed_ops = std::move(ops);
}

asio::awaitable<util::Result<uint64_t>> run_staged_pickup(StagedPickupRequest request) {
  // The operation is copied out under the lock, so the mutex is not held while the pass is
  // suspended.
  StagingOps ops = current_ops();
  auto pass =
      ops.receive_pending(std::move(request.rendezvous_url), std::move(request.identity_code),
                          std::move(request.edit_token), std::move(request.secret_key_hex),
                          std::move(request.receive_folder));
  auto received = co_await std::move(pass);
  co_return received;
}

}  // namespace service
