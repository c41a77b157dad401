/*
 * Keeps digests of sent files between runs in one text file under the user's cache folder. An
 * update loads the whole store, edits the list in memory and replaces the file, so list order,
 * oldest first, is the only record of age. File stamps come from an open descriptor or from a
 * path, and both go through one converter, so that they can be compared field by field.
 */
#include "engine/send/remembered_digests.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "util/atomic_file.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// An unset, empty or relative value counts as absent; a relative one would make the store's place
// depend on the working folder.
std::optional<fs::path> absolute_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::optional<fs::path> cache_home() {
#if defined(__APPLE__)
  auto home = absolute_variable("HOME");
  if (!home) return std::nullopt;
  return *home / "Library" / "Caches";
#else
  if (auto cache = absolute_variable("XDG_CACHE_HOME")) return cache;
  auto home = absolute_variable("HOME");
  if (!home) return std::nullopt;
  return *home / ".cache";
#endif
}

bool same_file_as_any(const FileStamp& stamp, std::span<const FileStamp> files) {
  return std::any_of(files.begin(), files.end(),
                     [&](const FileStamp& f) { return f.same_file(stamp); });
}

}  // namespace

std::optional<fs::path> remembered_digests_path() {
  auto base = cache_home();
  if (!base) return std::nullopt;
  return *base / "RarorUvud" / "remembered-digests";
}

namespace {

std::optional<FileStamp> stamp_of_stat(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  // Tested before the casts below, since a time of -1 would turn into 18446744073709551615 as an
  // unsigned number.
  if (st.st_size < 0 || st.st_ctim.tv_sec < 0 || st.st_mtim.tv_sec < 0) return std::nullopt;
  FileStamp s;
  s.device = uint64_t(st.st_dev);
  s.inode = uint64_t(st.st_ino);
  s.size = uint64_t(st.st_size);
  s.change_seconds = uint64_t(st.st_ctim.tv_sec);
  s.change_nanoseconds = uint32_t(st.st_ctim.tv_nsec);
  s.modify_seconds = uint64_t(st.st_mtim.tv_sec);
  s.modify_nanoseconds = uint32_t(st.st_mtim.tv_nsec);
  return s;
}

}  // namespace

std::optional<FileStamp> stamp_of_open_file(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return stamp_of_stat(st);
}

std::optional<FileStamp> stamp_of_path(const std::string& path) {
  struct stat st {};
  // lstat describes a final symbolic link itself, which stamp_of_stat then refuses as not regular.
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return stamp_of_stat(st);
}

std::vector<RememberedDigest> load_remembered_digests(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      uint64_t(st.st_size) > kRememberedDigestsTextLimit) {
    ::close(fd);
    return {};
  }
  // One byte past the limit shows a store that grew after the check.
  std::string text(kRememberedDigestsTextLimit + 1, '\0');
  size_t filled = 0;
  // One read may return less than asked, so reading goes on until the end of the file or a full
  // buffer. A full buffer is one byte over the limit, and the parser refuses it.
  while (filled < text.size()) {
    ssize_t n = ::read(fd, text.data() + filled, text.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return {};
    }
    if (n == 0) break;
    filled += size_t(n);
  }
  ::close(fd);
  text.resize(filled);
  return parse_remembered_digests(text);
}

bool update_remembered_digests(const fs::path& path, std::span<const FileStamp> forget,
                               std::span<const RememberedDigest> remember) {
  if (forget.empty() && remember.empty()) return true;
  std::vector<RememberedDigest> entries = load_remembered_digests(path);
  const size_t before = entries.size();
  // Compares device and inode only, so an entry with an outdated size or time goes too, and a
  // remembered file moves to the newest end.
  std::erase_if(entries, [&](const RememberedDigest& e) {
    if (same_file_as_any(e.stamp, forget)) return true;
    return std::any_of(remember.begin(), remember.end(),
                       [&](const RememberedDigest& r) { return r.stamp.same_file(e.stamp); });
  });
  // Nothing was dropped and nothing is to be added, so the file need not be rewritten.
  if (remember.empty() && entries.size() == before) return true;
  for (const auto& r : remember) {
    // When `remember` names a file twice, the first digest wins; two lines for one file would make
    // the parser discard the whole store.
    if (std::none_of(entries.begin(), entries.end(),
                     [&](const RememberedDigest& e) { return e.stamp.same_file(r.stamp); })) {
      entries.push_back(r);
    }
  }
  if (entries.size() > kRememberedDigestLimit) {
    // The oldest stand in front: of 1003 entries the first 3 go.
    entries.erase(entries.begin(), entries.end() - kRememberedDigestLimit);
  }
  std::error_code ec;
  // Stops one level above the store's own folder, which is left to the mkdir below so that it is
  // created with mode 0700.
  fs::create_directories(path.parent_path().parent_path(), ec);
  if (ec) return false;
  // The store's own folder tells what this user sends: only this user may look into it.
  if (::mkdir(path.parent_path().c_str(), 0700) != 0 && errno != EEXIST) return false;
  return bool(util::replace_file_atomically(path, remembered_digests_text(entries), 0600));
}

}  // namespace engine
