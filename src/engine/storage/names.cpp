#include "engine/storage/names.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

#include "core/numbered_name.h"
#include "fs/safe_fs.h"
#include "util/utf8.h"

namespace engine::storage {

namespace {

// The longest name a received entry gets, whatever the file system allows: the partial file and
// the checkpoints beside it add their suffixes to it and must still fit in a name.
constexpr uint64_t kLargestName = 240;
// Budgets when the file system does not tell its path limit.
constexpr uint64_t kFallbackPathMax = 1023;

struct Char {
  size_t start;
  size_t bytes;
  int64_t utf16;
};

std::vector<Char> characters(std::string_view text) {
  std::vector<Char> out;
  for (size_t pos = 0; pos < text.size();) {
    auto [c, len] = utf8::decode_at(text, pos);
    out.push_back({pos, len, c >= 0x10000 ? 2 : 1});
    pos += len;
  }
  return out;
}

// The longest head of whole characters within both limits.
std::string longest_head(std::string_view text, int64_t max_bytes, int64_t max_utf16) {
  int64_t bytes = 0;
  int64_t units = 0;
  size_t end = 0;
  for (const auto& c : characters(text)) {
    if (bytes + static_cast<int64_t>(c.bytes) > max_bytes || units + c.utf16 > max_utf16) break;
    bytes += static_cast<int64_t>(c.bytes);
    units += c.utf16;
    end = c.start + c.bytes;
  }
  return std::string(text.substr(0, end));
}

// The longest tail of whole characters within both limits.
std::string longest_tail(std::string_view text, int64_t max_bytes, int64_t max_utf16) {
  auto chars = characters(text);
  int64_t bytes = 0;
  int64_t units = 0;
  size_t start = text.size();
  for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
    if (bytes + static_cast<int64_t>(it->bytes) > max_bytes || units + it->utf16 > max_utf16) {
      break;
    }
    bytes += static_cast<int64_t>(it->bytes);
    units += it->utf16;
    start = it->start;
  }
  return std::string(text.substr(start));
}

uint64_t name_limit_from(long value) {
  if (value > 0 && static_cast<uint64_t>(value) < kLargestName) return static_cast<uint64_t>(value);
  return kLargestName;
}

// The limit the file system reports counts the terminating NUL.
uint64_t path_limit_from(long value) {
  if (value > 1) return static_cast<uint64_t>(value) - 1;
  return kFallbackPathMax;
}

}  // namespace

util::Result<std::string> unique_destination_component(std::string_view name, uint64_t counter,
                                                       uint64_t name_budget, uint64_t path_budget) {
  auto [stem, extension] = split_name_extension(name);
  std::string counter_text = name_counter_text(counter);
  if (name_budget == 0 || path_budget == 0) {
    return util::fail("destination path is too long for another filename component");
  }
  const int64_t n = static_cast<int64_t>(std::min(name_budget, kLargestName));
  const int64_t p = static_cast<int64_t>(std::min<uint64_t>(path_budget, INT64_MAX / 4));
  std::string plain = stem + counter_text + extension;
  if (static_cast<int64_t>(plain.size()) <= n && static_cast<int64_t>(plain.size()) <= p) {
    return plain;
  }
  const int64_t h = static_cast<int64_t>(counter_text.size()) + 1;
  if (n <= h || p <= h) return util::fail("destination path is too long for a unique filename");

  std::string_view tail_source =
      extension.empty() ? std::string_view() : std::string_view(extension).substr(1);
  std::string tail = longest_tail(tail_source, std::max<int64_t>(0, std::min(n - h, n / 2) - 1),
                                  std::max<int64_t>(0, std::min(p - h, p / 2) - 1));
  std::string new_extension = tail.empty() ? std::string() : "." + tail;
  const int64_t reserved = static_cast<int64_t>(new_extension.size()) + h;
  std::string head =
      longest_head(stem, std::max<int64_t>(0, n - reserved), std::max<int64_t>(0, p - reserved));
  std::string shortened = head + "~" + counter_text + new_extension;
  const auto length = static_cast<int64_t>(shortened.size());
  if (length > p || length > n) {
    return util::fail("destination path is too long for a filename");
  }
  return shortened;
}

PathLimits destination_path_limits(const std::filesystem::path& folder) {
  std::filesystem::path probe = nearest_existing_directory(folder).value_or("/");
  uint64_t name_max = kLargestName;
  uint64_t path_max = kFallbackPathMax;
  if (probe.native().find('\0') == std::string::npos) {
    name_max = name_limit_from(::pathconf(probe.c_str(), _PC_NAME_MAX));
    path_max = path_limit_from(::pathconf(probe.c_str(), _PC_PATH_MAX));
  }
  uint64_t used = static_cast<uint64_t>(folder.native().size()) + 1;
  PathLimits limits;
  limits.path_budget = path_max > used ? path_max - used : 0;
  limits.name_budget = std::min(name_max, limits.path_budget);
  return limits;
}

PathLimits nested_path_limits(const PathLimits& outer, uint64_t added_bytes) {
  PathLimits limits;
  limits.path_budget = outer.path_budget > added_bytes ? outer.path_budget - added_bytes : 0;
  // The outer name budget is the name limit unless the path budget cut it, and then the nested
  // path budget is the smaller one anyway.
  limits.name_budget = std::min(outer.name_budget, limits.path_budget);
  return limits;
}

}  // namespace engine::storage
