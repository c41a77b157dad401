#include "engine/send/send_sources.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "core/memory_payload.h"
#include "engine/send/hashing.h"
#include "util/runtime.h"
#include "util/utf8.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Paths in messages are shown as valid UTF-8, whatever bytes the file system holds.
std::string shown(const std::string& path) {
  return utf8::to_valid(path);
}

util::Error unavailable(const std::string& path, std::error_code ec) {
  return util::Error::from_os(ec)
      .context(fmt::format("input file unavailable: {}", shown(path)))
      .with_kind(util::ErrorKind::FileUnavailable, shown(path));
}

// The last component of a path the way a user means it: trailing separators and "." components do
// not count; none when only those are left.
std::optional<std::string_view> last_component(std::string_view path) {
  std::optional<std::string_view> last;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view part = path.substr(pos, slash - pos);
    if (!part.empty() && part != ".") last = part;
    pos = slash + 1;
  }
  return last;
}

// The name of what a path names: its last component, none for the root or a trailing "..".
std::optional<std::string> last_name(std::string_view path) {
  auto last = last_component(path);
  if (!last || *last == "..") return std::nullopt;
  return utf8::to_valid(*last);
}

// A source path for which last_name finds nothing may still name a folder with a name: "."
// however written ("./", "././") is the folder the command runs in, sent under that folder's own
// name. The root folder has none.
std::optional<std::string> source_name(const std::string& path) {
  if (auto name = last_name(path)) return name;
  if (path.empty() || path.front() == '/' || last_component(path)) return std::nullopt;
  std::error_code ec;
  const fs::path real = fs::canonical(path, ec);
  if (ec) return std::nullopt;
  return last_name(real.native());
}

std::string join(const std::string& prefix, const std::string& name) {
  return prefix.empty() ? name : fmt::format("{}/{}", prefix, name);
}

}  // namespace

namespace {

// The size of every item of a walk, as its folder listing found it; kUnmeasured where the walk
// did not look at it (sources named by the user, payloads). Kept apart from the items so that the
// walk's list stays what it is for everyone else.
constexpr uint64_t kUnmeasured = UINT64_MAX;
using WalkSizes = std::vector<uint64_t>;

// The items of an expansion as they are listed. Past the limit they are only counted, so that the
// refusal names the real count of what the user chose, and a huge tree holds no memory for items
// that are never sent.
struct Listing {
  std::vector<TransferItem>& items;
  WalkSizes* sizes = nullptr;
  uint64_t beyond = 0;  // items past the limit, counted only

  void add(TransferItem item, uint64_t size) {
    if (items.size() > kMaxTransferItems) {
      ++beyond;
      return;
    }
    items.push_back(std::move(item));
    if (sizes) sizes->push_back(size);
  }
  uint64_t count() const { return items.size() + beyond; }
};

std::string entry_path_of(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : fmt::format("{}/{}", dir, name);
}

util::Error last_unavailable(const std::string& path) {
  return unavailable(path, std::error_code(errno, std::system_category()));
}

// Each entry is looked at once, by its name within the open folder: one `fstatat` gives its type
// and size, where a look by its whole path would walk every folder above it again.
util::Result<void> walk_directory(const std::string& dir, const std::string& manifest_prefix,
                                  const std::string& relative_prefix, Listing& listing,
                                  const FolderFilter& filter) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return util::fail(last_unavailable(dir));
  DIR* stream = ::fdopendir(fd);
  if (!stream) {
    util::Error error = last_unavailable(dir);
    ::close(fd);
    return util::fail(std::move(error));
  }
  std::unique_ptr<DIR, int (*)(DIR*)> open_folder(stream, ::closedir);
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(stream);
    if (!entry) {
      if (errno != 0) return util::fail(last_unavailable(dir));
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  // std::string compares like memcmp: raw byte order, upper case before lower case.
  std::sort(names.begin(), names.end());
  for (const auto& raw_name : names) {
    const std::string entry_path = entry_path_of(dir, raw_name);
    struct stat st {};
    if (::fstatat(::dirfd(stream), raw_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return util::fail(last_unavailable(entry_path));
    }
    if (S_ISLNK(st.st_mode)) {
      return util::fail(
          fmt::format("folder transfer does not follow symbolic links: {}", shown(entry_path)));
    }
    const std::string name = utf8::to_valid(raw_name);
    const std::string manifest_path = fmt::format("{}/{}", manifest_prefix, name);
    const std::string relative_path = join(relative_prefix, name);
    if (S_ISREG(st.st_mode)) {
      if (filter.excludes_file(entry_path, relative_path)) continue;
      listing.add({manifest_path, entry_path, ItemKind::File}, uint64_t(st.st_size));
    } else if (S_ISDIR(st.st_mode)) {
      if (filter.excludes_directory(name, relative_path)) continue;
      listing.add({manifest_path, std::nullopt, ItemKind::Directory}, 0);
      KZ_TRY_VOID(walk_directory(entry_path, manifest_path, relative_path, listing, filter));
    } else {
      return util::fail(fmt::format("unsupported folder entry: {}", shown(entry_path)));
    }
  }
  return {};
}

util::Result<std::vector<TransferItem>> expand(std::span<const SendSource> sources,
                                               WalkSizes* sizes) {
  std::vector<TransferItem> items;
  Listing listing{items, sizes};
  ClaimedNames claimed;
  for (const auto& source : sources) {
    if (memory_payload::get(source.path)) {
      if (source.kind != ItemKind::Text && source.kind != ItemKind::Image) {
        return util::fail("only text and clipboard images may be memory payloads");
      }
      auto name = last_name(source.path);
      if (!name) return util::fail("memory payload name missing");
      listing.add({claim_unique_component(*name, claimed), source.path, source.kind}, kUnmeasured);
      continue;
    }
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(source.path, ec);
    if (ec) return util::fail(unavailable(source.path, ec));
    if (fs::is_symlink(status)) {
      return util::fail(fmt::format("symbolic links cannot be sent: {}", shown(source.path)));
    }
    auto name = source_name(source.path);
    if (!name) return util::fail("send path has no file name");
    // Claimed before any filter test, so an excluded folder still holds its name.
    std::string unique = claim_unique_component(*name, claimed);
    if (source.kind == ItemKind::Text || source.kind == ItemKind::Image) {
      if (!fs::is_regular_file(status)) {
        return util::fail(
            fmt::format("typed text/image inputs must be files: {}", shown(source.path)));
      }
      listing.add({std::move(unique), source.path, source.kind}, kUnmeasured);
    } else if (fs::is_directory(status)) {
      if (source.filter.excludes_root(*name)) continue;
      listing.add({unique, std::nullopt, ItemKind::Directory}, 0);
      KZ_TRY_VOID(walk_directory(source.path, unique, "", listing, source.filter));
    } else if (fs::is_regular_file(status)) {
      listing.add({std::move(unique), source.path, ItemKind::File}, kUnmeasured);
    } else {
      return util::fail(fmt::format("unsupported input: {}", shown(source.path)));
    }
  }
  KZ_TRY_VOID(validate_manifest_item_count(listing.count()));
  return items;
}

}  // namespace

util::Result<void> append_directory_items(const std::string& dir,
                                          const std::string& manifest_prefix,
                                          const std::string& relative_prefix,
                                          std::vector<TransferItem>& items,
                                          const FolderFilter& filter) {
  Listing listing{items};
  KZ_TRY_VOID(walk_directory(dir, manifest_prefix, relative_prefix, listing, filter));
  if (listing.count() > kMaxTransferItems) return validate_manifest_item_count(listing.count());
  return {};
}

util::Result<std::vector<TransferItem>> expand_send_sources(std::span<const SendSource> sources) {
  return expand(sources, nullptr);
}

namespace {

util::Result<uint64_t> measured_size(const TransferItem& item) {
  if (item.kind == ItemKind::Directory) return 0;
  if (!item.source) return util::fail("transfer item has no file source");
  if (auto payload = memory_payload::get(*item.source)) return payload->size();
  std::error_code ec;
  const uintmax_t size = fs::file_size(*item.source, ec);
  if (ec) return util::fail(unavailable(*item.source, ec));
  return uint64_t(size);
}

PreparedItem prepared_from(TransferItem item) {
  PreparedItem out;
  out.path = std::move(item.path);
  out.source = std::move(item.source);
  out.kind = item.kind;
  return out;
}

asio::awaitable<util::Result<std::vector<PreparedItem>>> hash_all(
    std::vector<TransferItem> expanded) {
  std::vector<PreparedItem> prepared;
  prepared.reserve(expanded.size());
  for (auto& item : expanded) {
    PreparedItem p = prepared_from(std::move(item));
    if (p.source) {
      auto job = [source = *p.source] { return hash_source_file(source); };
      auto hashed = co_await rt::run_blocking(std::move(job));
      if (!hashed) co_return util::fail(std::move(hashed.error()));
      p.size = hashed->size;
      p.sha256 = hashed->digest;
    }
    prepared.push_back(std::move(p));
  }
  co_return prepared;
}

// Opens a file source for reading and closes it again; a payload needs nothing.
util::Result<void> check_readable(const TransferItem& item) {
  if (!item.source || memory_payload::get(*item.source)) return {};
  int fd = ::open(item.source->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    return util::fail(util::Error::last_os_error()
                          .context(fmt::format("input file unavailable: {}", *item.source))
                          .with_kind(util::ErrorKind::FileUnavailable, *item.source));
  }
  ::close(fd);
  return {};
}

asio::awaitable<util::Result<PreparedBatch>> prepare(std::vector<SendSource> sources,
                                                     bool hash_loose_now) {
  WalkSizes sizes;
  auto expand_job = [&sources, &sizes] { return expand(sources, &sizes); };
  auto expanded = co_await rt::run_blocking(std::move(expand_job));
  if (!expanded) co_return util::fail(std::move(expanded.error()));
  const bool streamed = std::any_of(expanded->begin(), expanded->end(), [](const auto& item) {
    return item.kind == ItemKind::Directory;
  });
  PreparedBatch batch;
  batch.streamed_hashes = streamed;
  if (!streamed && hash_loose_now) {
    auto hashed = co_await hash_all(std::move(*expanded));
    if (!hashed) co_return util::fail(std::move(hashed.error()));
    batch.items = std::move(*hashed);
    co_return batch;
  }
  batch.digests_pending = !streamed;
  // One blocking job measures the whole list in order: a folder of many small files would
  // otherwise pay one hand-over to the pool per file. What the walk listed it has measured.
  auto measure = [items = std::move(*expanded), sizes = std::move(sizes),
                  open_each = !streamed]() mutable -> util::Result<std::vector<PreparedItem>> {
    std::vector<PreparedItem> out;
    out.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      auto& item = items[i];
      if (open_each) KZ_TRY_VOID(check_readable(item));
      uint64_t size = sizes[i];
      if (size == kUnmeasured) {
        KZ_TRY(size, measured_size(item));
      }
      PreparedItem p = prepared_from(std::move(item));
      p.size = size;
      out.push_back(std::move(p));
    }
    return out;
  };
  auto measured = co_await rt::run_blocking(std::move(measure));
  if (!measured) co_return util::fail(std::move(measured.error()));
  batch.items = std::move(*measured);
  co_return batch;
}

}  // namespace

asio::awaitable<util::Result<PreparedBatch>> prepare_send_items_for_transfer(
    std::vector<SendSource> sources) {
  co_return co_await prepare(std::move(sources), true);
}

asio::awaitable<util::Result<PreparedBatch>> prepare_send_items_hashing_later(
    std::vector<SendSource> sources) {
  co_return co_await prepare(std::move(sources), false);
}

}  // namespace engine
