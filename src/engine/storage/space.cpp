/*
 * Works out what a batch still has to write, split between the receive folder and the message
 * folder, and compares it with the free space of the volumes under them. Needs are grouped by
 * device, so two folders on one volume are added together before the comparison. Sums and products
 * stop at the largest 64-bit value instead of wrapping, because a wrapped need would look small
 * enough to fit. The coroutine at the end runs the blocking version on another thread.
 */
#include "engine/storage/space.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include "fs/safe_fs.h"
#include "util/runtime.h"
#include "util/saturating.h"

namespace engine::storage {

namespace {

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

using util::saturating_add;

// The division tests for overflow without causing it: for 2^32 times 2^32, kMax / a is 2^32 - 1, b
// is larger, and the result is kMax. The zero test keeps the division defined.
uint64_t saturating_mul(uint64_t a, uint64_t b) {
  if (a != 0 && b > kMax / a) return kMax;
  return a * b;
}

struct VolumeMeasure {
  std::string key;
  uint64_t available = 0;
};

util::Result<VolumeMeasure> measure_volume(const std::filesystem::path& folder) {
  // The destination folder may not have been created yet, while statvfs and stat need a path that
  // exists.
  auto existing = nearest_existing_directory(folder);
  if (!existing) {
    return util::fail(util::Error::from_errno(ENOENT).context("no existing destination directory"));
  }
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(*existing, ec);
  if (ec) return util::fail(util::Error::from_os(ec));
  // The calls below take a C string, which would end at the NUL and measure some other path.
  if (canonical.native().find('\0') != std::string::npos) {
    return util::fail(
        util::Error::from_errno(EINVAL).context("destination path contains a NUL byte"));
  }
  // f_bavail leaves out the blocks kept for privileged processes, and it counts in units of
  // f_frsize, hence the product below.
  struct statvfs vfs {};
  if (::statvfs(canonical.c_str(), &vfs) != 0) return util::fail(util::Error::last_os_error());
  struct stat st {};
  if (::stat(canonical.c_str(), &st) != 0) return util::fail(util::Error::last_os_error());
  // A volume of no blocks at all tells nothing about its space (several FUSE file systems answer
  // so): it is not taken for a full one, and a write that finds it full still says so.
  const uint64_t available = vfs.f_blocks == 0 ? kMax : saturating_mul(vfs.f_bavail, vfs.f_frsize);
  return VolumeMeasure{"unix:" + std::to_string(static_cast<uint64_t>(st.st_dev)), available};
}

struct VolumeNeed {
  uint64_t needed = 0;
  uint64_t available = 0;
};

util::Result<void> add_need(std::map<std::string, VolumeNeed>& table,
                            const std::filesystem::path& folder, uint64_t need) {
  KZ_TRY(VolumeMeasure measure, measure_volume(folder));
  // A second folder on the same device finds the entry of the first and adds to its need. Free
  // space may have changed between the two measures, so the lower one is kept.
  auto [it, inserted] = table.try_emplace(measure.key, VolumeNeed{0, measure.available});
  it->second.needed = saturating_add(it->second.needed, need);
  it->second.available = std::min(it->second.available, measure.available);
  return {};
}

}  // namespace

namespace blocking {

util::Result<std::optional<SpaceShortage>> destination_space_failure(
    const std::filesystem::path& receive_directory, const std::vector<ItemKind>& kinds,
    const std::vector<uint64_t>& sizes, const std::vector<bool>& identical,
    const std::vector<uint64_t>& partial_bytes) {
  size_t count = std::min({kinds.size(), sizes.size(), identical.size()});
  uint64_t receive_need = 0;
  uint64_t message_need = 0;
  for (size_t i = 0; i < count; ++i) {
    if (identical[i]) continue;
    // Capping at the item's size keeps the subtraction from wrapping: a size of 100 with 130 bytes
    // on disk needs 0.
    const uint64_t on_disk = i < partial_bytes.size() ? std::min(partial_bytes[i], sizes[i]) : 0;
    const uint64_t need = sizes[i] - on_disk;
    if (kinds[i] == ItemKind::File) receive_need = saturating_add(receive_need, need);
    if (kinds[i] == ItemKind::Text || kinds[i] == ItemKind::Image) {
      message_need = saturating_add(message_need, need);
    }
  }
  std::map<std::string, VolumeNeed> table;
  // A folder nothing will be written to is not measured, so it cannot fail the check of a batch
  // that does not use it.
  if (receive_need > 0) KZ_TRY_VOID(add_need(table, receive_directory, receive_need));
  if (message_need > 0) KZ_TRY_VOID(add_need(table, message_payload_directory(), message_need));
  // With 10 GB free on one shared volume, 6 GB of files and 5 GB of images each fit alone, but the
  // entry says 11 and is reported. Only the first short volume in key order is returned.
  for (const auto& [key, volume] : table) {
    if (volume.available < volume.needed) {
      return std::optional<SpaceShortage>(SpaceShortage{volume.needed, volume.available});
    }
  }
  return std::optional<SpaceShortage>();
}

}  // namespace blocking

asio::awaitable<util::Result<std::optional<SpaceShortage>>> destination_space_failure(
    std::filesystem::path receive_directory, std::vector<ItemKind> kinds,
    std::vector<uint64_t> sizes, std::vector<bool> identical, std::vector<uint64_t> partial_bytes) {
  // The lambda may refer to the parameters because they were taken by value and live in the
  // coroutine's frame until the awaited call ends.
  co_return co_await rt::run_blocking([&] {
    return blocking::destination_space_failure(receive_directory, kinds, sizes, identical,
                                               partial_bytes);
  });
}

}  // namespace engine::storage
