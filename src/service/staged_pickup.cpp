#include "service/staged_pickup.h"

#include <atomic>
#include <mutex>

namespace service {
namespace {

std::mutex ops_mutex;
StagingOps installed_ops;
std::atomic<bool> pickup_running{false};

StagingOps current_ops() {
  std::lock_guard lock(ops_mutex);
  return installed_ops;
}

struct PickupLock {
  bool held = !pickup_running.exchange(true);
  ~PickupLock() {
    if (held) pickup_running.store(false);
  }
};

}  // namespace

void set_staging_ops(StagingOps ops) {
  std::lock_guard lock(ops_mutex);
  installed_ops = std::move(ops);
}

asio::awaitable<util::Result<uint64_t>> run_staged_pickup(StagedPickupRequest request,
                                                          const KeepAliveOutput& out) {
  PickupLock lock;
  if (!lock.held) co_return uint64_t(0);
  KZ_CO_TRY(ServiceClient client, ServiceClient::build(request.rendezvous_url));
  StagingOps ops = current_ops();
  if (!ops.pending_files || !ops.receive_pending) {
    co_return util::fail("staged-file retrieval is not available in this build");
  }
  KZ_CO_TRY(std::vector<PendingStagedFile> files,
            co_await ops.pending_files(client, request.identity_code, request.edit_token));
  uint64_t received = 0;
  for (PendingStagedFile& file : files) {
    std::string id = file.id;
    auto result =
        co_await ops.receive_pending(std::move(file), request.rendezvous_url, request.edit_token,
                                     request.secret_key_hex, request.receive_folder);
    if (result) {
      ++received;
    } else {
      out.log("STAGING_ERROR\t" + id + "\t" + result.error().chain());
    }
  }
  co_return received;
}

}  // namespace service
