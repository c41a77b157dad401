#include "engine/storage/reservations.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/concurrent_channel.hpp>

#include "engine/storage/collision.h"
#include "engine/storage/partial_paths.h"
#include "util/runtime.h"

namespace engine::storage {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPartEnding = ".part";
constexpr std::string_view kMetaEndings[] = {".meta0", ".meta1"};

struct ActiveReceivePaths {
  std::mutex mutex;
  // The key sets of the leases that hold them.
  std::vector<std::shared_ptr<const ReceiveKeySet>> sets;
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

// The folder part of a key (up to and including its last separator) and the rest.
std::pair<std::string_view, std::string_view> split_key(std::string_view key) {
  const size_t slash = key.rfind('/');
  const size_t cut = slash == std::string_view::npos ? 0 : slash + 1;
  return {key.substr(0, cut), key.substr(cut)};
}

// The key of a folder, kept from one call to the next: a batch's destinations come folder by
// folder, and the folder's key is most of the work of a destination's keys.
const FolderKeys& folder_keys(std::string_view folder) {
  thread_local std::string last;
  thread_local std::optional<FolderKeys> keys;
  if (!keys || last != folder) {
    keys.emplace(fs::path(folder));
    last = folder;
  }
  return *keys;
}

}  // namespace

// The partial paths are made as folder / name, so their keys come from one key of the folder; the
// path itself only when it reads the same way (not so with a doubled separator before its name).
DestinationKeys destination_keys(const fs::path& path) {
  const std::string& text = path.native();
  const size_t slash = text.rfind('/');
  if (slash != std::string::npos && slash > 0 && slash + 1 < text.size() &&
      text[slash - 1] != '/') {
    // folder / name spells such a path byte for byte, and the key of the folder with its
    // separator is the folder's key followed by one.
    const std::string_view folder(text.data(), slash + 1);
    const std::string_view name = std::string_view(text).substr(slash + 1);
    const FolderKeys& keys = folder_keys(folder);
    return {keys.of(name), keys.of(partial_file_name(name))};
  }
  const fs::path folder_path = path.parent_path();
  const FolderKeys& folder = folder_keys(folder_path.native());
  const std::string name = path.filename().native();
  std::string own =
      (folder_path / name).native() == path.native() ? folder.of(name) : destination_path_key(path);
  return {std::move(own), folder.of(partial_file_name(name))};
}

namespace {

// The stored form of a key, made in a buffer kept for the next look.
std::string_view entry_text(uint32_t folder, std::string_view rest) {
  thread_local std::string text;
  text.assign(sizeof folder, '\0');
  std::memcpy(text.data(), &folder, sizeof folder);
  text.append(rest);
  return text;
}

}  // namespace

uint32_t ReceiveKeySet::add_entry(std::string_view key, uint8_t form) {
  auto [folder, rest] = split_key(key);
  return add_in_folder(folders_.insert(folder).first, rest, form);
}

uint32_t ReceiveKeySet::add_in_folder(uint32_t folder, std::string_view rest, uint8_t form) {
  auto [entry, added] = entries_.insert(entry_text(folder, rest));
  if (added) forms_.push_back(0);
  forms_[entry] |= form;
  return entry;
}

void ReceiveKeySet::add(std::string_view key) {
  singles_.push_back(add_entry(key, kKey));
}

void ReceiveKeySet::add_destination(const fs::path& path) {
  add_destination(destination_keys(path));
}

void ReceiveKeySet::add_destination(const DestinationKeys& keys) {
  auto [folder, own_rest] = split_key(keys.own);
  auto [partial_folder, partial_rest] = split_key(keys.partial);
  if (folder != partial_folder) {
    const uint32_t own = add_entry(keys.own, kKey);
    destinations_.emplace_back(own, add_entry(keys.partial, kPartial));
    return;
  }
  // A final path and its partial file lie in one folder: its part is found once.
  const uint32_t folder_index = folders_.insert(folder).first;
  const uint32_t own = add_in_folder(folder_index, own_rest, kKey);
  destinations_.emplace_back(own, add_in_folder(folder_index, partial_rest, kPartial));
}

void ReceiveKeySet::reserve(size_t count) {
  entries_.reserve(2 * count);
  forms_.reserve(2 * count);
  destinations_.reserve(count);
}

bool ReceiveKeySet::holds(std::string_view key, uint8_t form) const {
  auto [folder, rest] = split_key(key);
  const auto folder_index = folders_.find(folder);
  return folder_index && holds_in_folder(*folder_index, rest, form);
}

bool ReceiveKeySet::holds_in_folder(uint32_t folder, std::string_view rest, uint8_t form) const {
  const auto entry = entries_.find(entry_text(folder, rest));
  return entry && (forms_[*entry] & form) != 0;
}

bool ReceiveKeySet::contains(std::string_view key) const {
  if (holds(key, kKey | kPartial)) return true;
  for (std::string_view ending : kMetaEndings) {
    if (key.ends_with(ending) && key.substr(0, key.size() - ending.size()).ends_with(kPartEnding) &&
        holds(key.substr(0, key.size() - ending.size()), kPartial)) {
      return true;
    }
  }
  return false;
}

// The same as contains() of each of the four keys, with the folder part of them looked up once.
bool ReceiveKeySet::contains_destination(const DestinationKeys& keys) const {
  auto [folder, own_rest] = split_key(keys.own);
  auto [partial_folder, partial_rest] = split_key(keys.partial);
  if (folder != partial_folder) {
    if (contains(keys.own) || contains(keys.partial)) return true;
    for (std::string_view ending : kMetaEndings) {
      if (contains(keys.partial + std::string(ending))) return true;
    }
    return false;
  }
  const auto folder_index = folders_.find(folder);
  if (!folder_index) return false;
  constexpr uint8_t kAny = kKey | kPartial;
  if (holds_in_folder(*folder_index, own_rest, kAny)) return true;
  // A final name that itself ends in ".part.meta0" or ".part.meta1" is held by the ".part" entry
  // it stands for.
  for (std::string_view ending : kMetaEndings) {
    if (!own_rest.ends_with(ending)) continue;
    const std::string_view stripped = own_rest.substr(0, own_rest.size() - ending.size());
    if (stripped.ends_with(kPartEnding) && holds_in_folder(*folder_index, stripped, kPartial)) {
      return true;
    }
  }
  // The ".part" key covers the partial's ".meta" keys held as partial entries; a ".meta" key held
  // as a key of its own (a final name ending so) is looked up by itself.
  if (holds_in_folder(*folder_index, partial_rest, kAny)) return true;
  std::string meta;
  for (std::string_view ending : kMetaEndings) {
    meta.assign(partial_rest).append(ending);
    if (holds_in_folder(*folder_index, meta, kAny)) return true;
  }
  return false;
}

std::string ReceiveKeySet::text(uint32_t entry) const {
  const std::string_view stored = entries_[entry];
  uint32_t folder = 0;
  std::memcpy(&folder, stored.data(), sizeof folder);
  return std::string(folders_[folder]) + std::string(stored.substr(sizeof folder));
}

std::vector<std::string> ReceiveKeySet::keys() const {
  std::vector<std::string> out;
  out.reserve(destinations_.size() * 4 + singles_.size());
  for (auto [own, partial] : destinations_) {
    out.push_back(text(own));
    const std::string part = text(partial);
    out.push_back(part);
    for (std::string_view ending : kMetaEndings) out.push_back(part + std::string(ending));
  }
  for (uint32_t single : singles_) out.push_back(text(single));
  return out;
}

bool ReservedKeys::contains(std::string_view key) const {
  if (own_.contains(key)) return true;
  for (const auto& set : held_) {
    if (set->contains(key)) return true;
  }
  return false;
}

bool ReservedKeys::contains_destination(const DestinationKeys& keys) const {
  if (own_.contains_destination(keys)) return true;
  for (const auto& set : held_) {
    if (set->contains_destination(keys)) return true;
  }
  return false;
}

bool ReservedKeys::empty() const {
  if (!own_.empty()) return false;
  for (const auto& set : held_) {
    if (!set->empty()) return false;
  }
  return true;
}

std::vector<std::string> receive_path_keys(const fs::path& path) {
  auto [own, partial] = destination_keys(path);
  std::vector<std::string> keys{std::move(own), partial};
  for (std::string_view ending : kMetaEndings) keys.push_back(partial + std::string(ending));
  return keys;
}

ReservedKeys active_receive_paths_snapshot() {
  auto& paths = active_receive_paths();
  ReservedKeys keys;
  std::lock_guard lock(paths.mutex);
  keys.held_ = paths.sets;
  return keys;
}

bool receive_path_is_reserved(const fs::path& path, const ReservedKeys& keys) {
  if (keys.empty()) return false;
  return receive_keys_are_reserved(destination_keys(path), keys);
}

bool receive_keys_are_reserved(const DestinationKeys& path_keys, const ReservedKeys& keys) {
  return keys.contains_destination(path_keys);
}

void ReceivePathLease::hold(std::shared_ptr<const ReceiveKeySet> keys) {
  auto& paths = active_receive_paths();
  {
    std::lock_guard lock(paths.mutex);
    paths.sets.push_back(keys);
  }
  sets_.push_back(std::move(keys));
}

ReceivePathLease ReceivePathLease::reserve(const DestinationPaths& final_paths) {
  auto keys = std::make_shared<ReceiveKeySet>();
  for (const auto& path : final_paths) keys->add_destination(path);
  ReceivePathLease lease;
  lease.hold(std::move(keys));
  return lease;
}

ReceivePathLease ReceivePathLease::reserve(std::shared_ptr<const ReceiveKeySet> final_path_keys) {
  ReceivePathLease lease;
  if (!final_path_keys) return lease;
  lease.hold(std::move(final_path_keys));
  return lease;
}

ReceivePathLease ReceivePathLease::reserve(const std::vector<fs::path>& final_paths) {
  auto keys = std::make_shared<ReceiveKeySet>();
  for (const auto& path : final_paths) keys->add_destination(path);
  ReceivePathLease lease;
  lease.hold(std::move(keys));
  return lease;
}

void ReceivePathLease::add(const fs::path& final_path) {
  auto keys = std::make_shared<ReceiveKeySet>();
  keys->add_destination(final_path);
  hold(std::move(keys));
}

std::vector<std::string> ReceivePathLease::keys() const {
  std::vector<std::string> out;
  for (const auto& set : sets_) {
    std::vector<std::string> keys = set->keys();
    out.insert(out.end(), keys.begin(), keys.end());
  }
  return out;
}

ReceivePathLease::~ReceivePathLease() {
  release();
}

ReceivePathLease::ReceivePathLease(ReceivePathLease&& other) noexcept
    : sets_(std::move(other.sets_)) {
  other.sets_.clear();
}

ReceivePathLease& ReceivePathLease::operator=(ReceivePathLease&& other) noexcept {
  if (this != &other) {
    release();
    sets_ = std::move(other.sets_);
    other.sets_.clear();
  }
  return *this;
}

void ReceivePathLease::release() {
  if (sets_.empty()) return;
  auto& paths = active_receive_paths();
  {
    std::lock_guard lock(paths.mutex);
    std::erase_if(paths.sets, [this](const auto& held) {
      return std::find(sets_.begin(), sets_.end(), held) != sets_.end();
    });
  }
  sets_.clear();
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
