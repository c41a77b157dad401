#include "engine/storage/reservations.h"

#include <mutex>

#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/concurrent_channel.hpp>

#include "engine/storage/collision.h"
#include "engine/storage/partial_paths.h"
#include "util/runtime.h"

namespace engine::storage {

namespace {

struct ActiveReceivePaths {
  std::mutex mutex;
  ReservedKeys keys;
};

// ACTIVE_RECEIVE_PATHS: created on first use and never destroyed, so leases dropped while the
// process ends still find it.
ActiveReceivePaths& active_receive_paths() {
  static auto* paths = new ActiveReceivePaths();
  return *paths;
}

// RECEIVE_ALLOCATION_LOCK: a channel with room for one value; holding the lock is having a value
// in it. (A signature with a value besides the error code avoids an ambiguity of this Asio
// version's channel traits.)
using LockChannel = asio::experimental::concurrent_channel<void(asio::error_code, bool)>;

LockChannel& receive_allocation_lock() {
  static auto* channel = new LockChannel(rt::Runtime::get().executor(), 1);
  return *channel;
}

void insert_keys(const std::vector<std::string>& keys) {
  auto& paths = active_receive_paths();
  std::lock_guard lock(paths.mutex);
  paths.keys.reserve(paths.keys.size() + keys.size());
  for (const auto& key : keys) paths.keys.insert(key);
}

}  // namespace

// The partial paths are made as folder / name, so their keys come from one key of the folder; the
// path itself only when it reads the same way (not so with a doubled separator before its name).
std::vector<std::string> receive_path_keys(const std::filesystem::path& path) {
  PartialFilePaths partial = partial_file_paths(path);
  const std::filesystem::path folder_path = path.parent_path();
  const FolderKeys folder(folder_path);
  const std::string name = path.filename().native();
  return {
      (folder_path / name).native() == path.native() ? folder.of(name) : destination_path_key(path),
      folder.of(partial.partial.filename().native()), folder.of(partial.meta0.filename().native()),
      folder.of(partial.meta1.filename().native())};
}

ReservedKeys active_receive_paths_snapshot() {
  auto& paths = active_receive_paths();
  std::lock_guard lock(paths.mutex);
  return paths.keys;
}

bool receive_path_is_reserved(const std::filesystem::path& path, const ReservedKeys& keys) {
  if (keys.empty()) return false;
  for (const auto& key : receive_path_keys(path)) {
    if (keys.contains(key)) return true;
  }
  return false;
}

ReceivePathLease ReceivePathLease::reserve(const std::vector<std::filesystem::path>& final_paths) {
  std::vector<std::string> keys;
  keys.reserve(final_paths.size() * 4);
  for (const auto& path : final_paths) {
    for (auto& key : receive_path_keys(path)) keys.push_back(std::move(key));
  }
  insert_keys(keys);
  return ReceivePathLease(std::move(keys));
}

void ReceivePathLease::add(const std::filesystem::path& final_path) {
  std::vector<std::string> keys = receive_path_keys(final_path);
  insert_keys(keys);
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

ReceivePathLease::~ReceivePathLease() {
  release();
}

ReceivePathLease::ReceivePathLease(ReceivePathLease&& other) noexcept
    : keys_(std::move(other.keys_)) {
  other.keys_.clear();
}

ReceivePathLease& ReceivePathLease::operator=(ReceivePathLease&& other) noexcept {
  if (this != &other) {
    release();
    keys_ = std::move(other.keys_);
    other.keys_.clear();
  }
  return *this;
}

void ReceivePathLease::release() {
  if (keys_.empty()) return;
  auto& paths = active_receive_paths();
  std::lock_guard lock(paths.mutex);
  for (const auto& key : keys_) paths.keys.erase(key);
  keys_.clear();
}

ReceiveAllocationGuard::~ReceiveAllocationGuard() {
  unlock();
}

ReceiveAllocationGuard::ReceiveAllocationGuard(ReceiveAllocationGuard&& other) noexcept
    : held_(std::exchange(other.held_, false)) {}

ReceiveAllocationGuard& ReceiveAllocationGuard::operator=(ReceiveAllocationGuard&& other) noexcept {
  if (this != &other) {
    unlock();
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

void ReceiveAllocationGuard::unlock() {
  if (!held_) return;
  held_ = false;
  receive_allocation_lock().try_receive([](asio::error_code, bool) {});
}

asio::awaitable<util::Result<ReceiveAllocationGuard>> lock_receive_allocation() {
  auto [ec] = co_await receive_allocation_lock().async_send(
      asio::error_code{}, true, asio::experimental::as_tuple(asio::use_awaitable));
  if (ec) co_return util::fail(util::Error(ec.message()).context("receive allocation lock"));
  co_return ReceiveAllocationGuard(true);
}

}  // namespace engine::storage
