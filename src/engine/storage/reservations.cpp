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

// The forms of a stem (see ReceiveKeySet), one bit each.
constexpr uint8_t kStem = 1;
constexpr uint8_t kPart = 2;
constexpr uint8_t kMeta0 = 4;
constexpr uint8_t kMeta1 = 8;
// The keys of a partial file and its two checkpoints.
constexpr uint8_t kPartial = kPart | kMeta0 | kMeta1;

// A key as a form of a stem: its folder part, the rest without the form's ending, and the form.
struct Stemmed {
  std::string_view folder;
  std::string_view stem;
  uint8_t form = kStem;
};

// The endings of the forms other than the stem itself, the longer before the one they end in.
constexpr struct {
  uint8_t form;
  std::string_view ending;
} kFormEndings[] = {{kMeta0, ".part.meta0"}, {kMeta1, ".part.meta1"}, {kPart, kPartEnding}};

Stemmed stem_of(std::string_view key) {
  auto [folder, rest] = split_key(key);
  for (const auto& e : kFormEndings) {
    if (rest.ends_with(e.ending)) {
      return {folder, rest.substr(0, rest.size() - e.ending.size()), e.form};
    }
  }
  return {folder, rest, kStem};
}

std::string_view ending_of(uint8_t form) {
  for (const auto& e : kFormEndings) {
    if (e.form == form) return e.ending;
  }
  return {};
}

// The stored form of a stem, made in a buffer kept for the next look.
std::string_view entry_text(uint32_t folder, std::string_view stem) {
  thread_local std::string text;
  text.assign(sizeof folder, '\0');
  std::memcpy(text.data(), &folder, sizeof folder);
  text.append(stem);
  return text;
}

// The keys of a final path as forms of stems: its own key's, and its partial paths' three, which
// are nearly always of the same stem.
struct DestinationStems {
  Stemmed own;
  Stemmed partial;
  bool one_stem() const { return own.folder == partial.folder && own.stem == partial.stem; }
};

DestinationStems stems_of(const DestinationKeys& keys) {
  return {stem_of(keys.own), stem_of(keys.partial)};
}

}  // namespace

uint32_t ReceiveKeySet::folder_of(std::string_view folder) {
  return folders_.insert(folder).first;
}

uint32_t ReceiveKeySet::add_forms(uint32_t folder, std::string_view stem, uint8_t forms) {
  auto [entry, added] = entries_.insert(entry_text(folder, stem));
  if (added) forms_.push_back(0);
  forms_[entry] |= forms;
  return entry;
}

void ReceiveKeySet::add(std::string_view key) {
  const Stemmed key_stem = stem_of(key);
  const uint32_t entry = add_forms(folder_of(key_stem.folder), key_stem.stem, key_stem.form);
  singles_.push_back({entry, key_stem.form});
}

void ReceiveKeySet::add_destination(const fs::path& path) {
  add_destination(destination_keys(path));
}

void ReceiveKeySet::add_destination(const DestinationKeys& keys) {
  const DestinationStems stems = stems_of(keys);
  const uint32_t folder = folder_of(stems.own.folder);
  if (stems.one_stem()) {
    const uint32_t entry = add_forms(folder, stems.own.stem, stems.own.form | kPartial);
    destinations_.push_back({{entry, stems.own.form}, entry});
    return;
  }
  const uint32_t own = add_forms(folder, stems.own.stem, stems.own.form);
  const uint32_t partial_folder =
      stems.partial.folder == stems.own.folder ? folder : folder_of(stems.partial.folder);
  destinations_.push_back(
      {{own, stems.own.form}, add_forms(partial_folder, stems.partial.stem, kPartial)});
}

void ReceiveKeySet::reserve(size_t count) {
  entries_.reserve(count);
  forms_.reserve(count);
  destinations_.reserve(count);
}

bool ReceiveKeySet::holds(std::string_view folder, std::string_view stem, uint8_t forms) const {
  const auto folder_index = folders_.find(folder);
  if (!folder_index) return false;
  const auto entry = entries_.find(entry_text(*folder_index, stem));
  return entry && (forms_[*entry] & forms) != 0;
}

bool ReceiveKeySet::contains(std::string_view key) const {
  const Stemmed key_stem = stem_of(key);
  return holds(key_stem.folder, key_stem.stem, key_stem.form);
}

bool ReceiveKeySet::contains_destination(const DestinationKeys& keys) const {
  const DestinationStems stems = stems_of(keys);
  if (stems.one_stem()) return holds(stems.own.folder, stems.own.stem, stems.own.form | kPartial);
  return holds(stems.own.folder, stems.own.stem, stems.own.form) ||
         holds(stems.partial.folder, stems.partial.stem, kPartial);
}

std::string ReceiveKeySet::text(uint32_t entry, uint8_t form) const {
  const std::string_view stored = entries_[entry];
  uint32_t folder = 0;
  std::memcpy(&folder, stored.data(), sizeof folder);
  std::string out(folders_[folder]);
  out.append(stored.substr(sizeof folder)).append(ending_of(form));
  return out;
}

std::vector<std::string> ReceiveKeySet::keys() const {
  std::vector<std::string> out;
  out.reserve(destinations_.size() * 4 + singles_.size());
  for (const Destination& destination : destinations_) {
    out.push_back(text(destination.own.entry, destination.own.form));
    for (uint8_t form : {kPart, kMeta0, kMeta1}) out.push_back(text(destination.partial, form));
  }
  for (const Held& single : singles_) out.push_back(text(single.entry, single.form));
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
