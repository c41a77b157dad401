/*
 * Opens, creates, inspects, removes and moves files below a receive root. The parent folder is
 * held by descriptor and the entry is named relative to it, so a folder renamed or swapped for a
 * link after the check cannot redirect the call. The way down starts in walk_to_parent, which
 * compares the paths as text and then resolves the folders without following links;
 * DestinationFolder keeps the result for further calls in the same folder. The free functions in
 * `blocking` repeat that walk on each call, and the awaitable ones run them through
 * rt::run_blocking. Moves try an exclusive rename, then a hard link, then a reserved name, and
 * share per device what they learn about missing support.
 */
#include "fs/safe_fs.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#ifdef __linux__
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include "fs/file_hash.h"
#include "fs/fs_traits.h"
#include "util/runtime.h"
#include "util/utf8.h"

namespace engine::storage {

using util::Error;
using util::Result;

// A Linux file name may hold arbitrary bytes, while messages need valid UTF-8. The result may
// differ from the real name, so it is for messages and must not be used to open anything.
std::string display_path(const fs::path& path) {
  return utf8::to_valid(path.native());
}

// An error without an OS code matches no `code`, so callers can ask this of any failure.
bool has_os_error(const Error& error, std::errc code) {
  auto os = error.os_error();
  return os && *os == std::make_error_code(code);
}

namespace {

// Bounds the loop in open_partial, where a round is repeated only when the entry appeared or
// vanished between inspecting and opening it.
constexpr int kPartialOpenAttempts = 8;

// The components of a path that carry a name; the root "/" and the empty element of a trailing
// separator carry none.
std::vector<std::string> named_components(const fs::path& path) {
  // Example: "/a//b/" gives {"a", "b"}. "." and ".." are kept as components, so that
  // is_plain_component can refuse them later.
  std::vector<std::string> out;
  for (const auto& part : path) {
    const std::string& text = part.native();
    if (text.empty() || text == "/") continue;
    out.push_back(text);
  }
  return out;
}

// A name passed to an *at call must stay in the held directory: ".." or a slash would lead out of
// it, and a NUL would cut the C string short, so that another name is used than the one checked.
bool is_plain_component(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// The components of `path` below `root`, compared component by component so that /a/bc does not
// count as lying below /a/b. None when `path` is not below (or at) `root`.
std::optional<std::vector<std::string>> components_below(const fs::path& root,
                                                         const fs::path& path) {
  // named_components drops the root "/", so /a and a would look alike without this test.
  if (root.is_absolute() != path.is_absolute()) return std::nullopt;
  auto root_parts = named_components(root);
  auto parts = named_components(path);
  // Besides ruling out shorter paths, this keeps parts[i] in range in the loop below.
  if (parts.size() < root_parts.size()) return std::nullopt;
  for (size_t i = 0; i < root_parts.size(); ++i) {
    if (parts[i] != root_parts[i]) return std::nullopt;
  }
  // Example: root /a/b and path /a/b/c/d give {"c", "d"}. A path equal to the root gives an empty
  // list, which walk_to_parent refuses and create_destination_directories_safely accepts.
  return std::vector<std::string>(parts.begin() + static_cast<std::ptrdiff_t>(root_parts.size()),
                                  parts.end());
}

// std::string can carry a NUL in the middle, but c_str() readers stop there and would act on a
// shorter path.
bool has_nul(const fs::path& path) {
  return path.native().find('\0') != std::string::npos;
}

Error nul_error() {
  return Error::from_errno(EINVAL).context("file name contained an unexpected NUL byte");
}

// Opens the storage root itself. The root's own ancestors are the user's configuration and are
// followed; the root must be a real directory.
Result<UniqueFd> open_storage_root(const fs::path& root) {
  if (has_nul(root)) return util::fail(nul_error());
  // O_PATH yields a handle that serves as the starting point of *at calls and needs no read
  // permission on the folder. O_NOFOLLOW judges the last component alone, which is why links among
  // the ancestors still work.
  int fd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return UniqueFd(fd);
  // Saved because the lstat below may overwrite errno.
  int open_error = errno;
  struct stat st {};
  // Runs only after a failed open, to find the reason: a missing root reports its OS error, a link
  // or file gets a message of its own, and a real directory that could not be opened reports the
  // saved error.
  if (::lstat(root.c_str(), &st) != 0) {
    return util::fail(Error::last_os_error().context("inspect receive root " + display_path(root)));
  }
  if (!S_ISDIR(st.st_mode)) {
    return util::fail("receive root is a symbolic link, junction, or non-directory: " +
                      display_path(root));
  }
  return util::fail(
      Error::from_errno(open_error).context("inspect receive root " + display_path(root)));
}

// Why a child could not be opened as a directory, in the words of the ancestor checks.
Error classify_non_directory(int parent, const std::string& name, const fs::path& shown,
                             int open_error) {
  // With O_DIRECTORY and O_NOFOLLOW together, a link and a plain file can fail with the same
  // errno, so the entry itself is inspected to tell them apart.
  struct stat st {};
  // The entry may have vanished since the open. The error then carries ENOENT, which
  // open_child_directory turns into "missing" instead of a failure.
  if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return Error::last_os_error();
  }
  if (S_ISLNK(st.st_mode)) {
    return Error("destination path contains a symbolic link or junction: " + display_path(shown));
  }
  if (!S_ISDIR(st.st_mode)) {
    return Error("destination parent is not a directory: " + display_path(shown))
        .with_kind(util::ErrorKind::FolderUnavailable);
  }
  // It is a real directory after all, so the open failed for another reason, such as missing
  // permission, and that errno is the one to report.
  return Error::from_errno(open_error);
}

// Opens one real child directory; none when nothing of that name exists.
Result<std::optional<UniqueFd>> open_child_directory(int parent, const std::string& name,
                                                     const fs::path& shown) {
  // Three outcomes must stay distinct for the callers: a descriptor, an empty optional for a
  // missing name, and an error for everything else. walk_to_parent stops at a missing folder,
  // while create_destination_directories_safely makes it.
  int fd = ::openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return std::optional<UniqueFd>(UniqueFd(fd));
  int open_error = errno;
  if (open_error == ENOENT) return std::optional<UniqueFd>();
  Error error = classify_non_directory(parent, name, shown, open_error);
  if (has_os_error(error, std::errc::no_such_file_or_directory)) return std::optional<UniqueFd>();
  return util::fail(std::move(error));
}

// Opens the directory `components` below `dir` in one resolution, where the kernel can refuse a
// link or a way out of `dir` anywhere on the way by itself: the same checks as opening one
// component after the other, for a fraction of the system calls. None whenever that does not
// succeed (a missing folder, a link, a non-directory, an older kernel); the caller then walks
// step by step, which finds out why and says so.
std::optional<UniqueFd> open_directory_beneath(int dir,
                                               const std::vector<std::string>& components) {
#if defined(__linux__) && defined(SYS_openat2)
  // One flag for the whole process. Relaxed order is enough because it guards no other data: a
  // thread that does not see it yet only makes one more failing call.
  static std::atomic<bool> unsupported{false};
  // An empty list would become an empty path, which the kernel refuses. The caller's own walk then
  // has no steps and ends at the directory it started from.
  if (components.empty() || unsupported.load(std::memory_order_relaxed)) return std::nullopt;
  std::string relative;
  for (const auto& component : components) {
    if (!relative.empty()) relative += '/';
    relative += component;
  }
  struct open_how how {};
  how.flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  // O_NOFOLLOW covers the last component only; RESOLVE_NO_SYMLINKS extends the refusal to each
  // folder on the way.
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  // The size tells the kernel which layout of open_how the caller uses.
  long fd = ::syscall(SYS_openat2, dir, relative.c_str(), &how, sizeof(how));
  if (fd >= 0) return UniqueFd(static_cast<int>(fd));
  // Only ENOSYS speaks about the kernel. Other errors, such as ENOENT or ELOOP, concern this one
  // path and must not switch the fast way off for later calls.
  if (errno == ENOSYS) unsupported.store(true, std::memory_order_relaxed);
#else
  (void)dir;
  (void)components;
#endif
  return std::nullopt;
}

// The held parent directory of an entry below a root, and the entry's name in it. `dir` is empty
// when a folder on the way does not exist.
struct Parent {
  std::optional<UniqueFd> dir;
  std::string name;
};

// A missing folder on the way is a success with an empty `dir`; each caller decides what that
// means. The last component is not inspected here: it may be missing, a link or a directory, and
// the calls that use the name have to deal with that.
Result<Parent> walk_to_parent(const fs::path& root, const fs::path& path) {
  KZ_TRY(UniqueFd root_fd, open_storage_root(root));
  if (!path.has_parent_path() || path.parent_path() == path) {
    return util::fail("destination path has no parent");
  }
  if (has_nul(path)) return util::fail(nul_error());
  auto below = components_below(root, path);
  // Example: root /r and path /r/sub/a.txt leave {"sub", "a.txt"}; a.txt becomes the name and only
  // "sub" is resolved. A path equal to the root leaves nothing to name and is refused as well.
  if (!below || below->empty()) return util::fail("destination path escaped its receive directory");
  std::string name = below->back();
  below->pop_back();
  if (!is_plain_component(name)) return util::fail("unsafe destination path component");
  // All components are checked before the first one is opened, so open_directory_beneath never
  // joins a ".." into its relative path.
  for (const auto& component : *below) {
    if (!is_plain_component(component)) return util::fail("unsafe destination path component");
  }
  // root_fd is only lent here, so it is still held for the walk below when this gives nothing.
  if (auto parent = open_directory_beneath(root_fd.get(), *below)) {
    return Parent{std::move(*parent), std::move(name)};
  }
  UniqueFd current = std::move(root_fd);
  fs::path shown = root;
  for (const auto& component : *below) {
    shown /= component;
    // Each child is opened relative to its held parent, never by the full path, so renaming a
    // folder higher up during the walk cannot divert it. `shown` serves the messages alone.
    KZ_TRY(auto child, open_child_directory(current.get(), component, shown));
    // Nothing below a missing folder can exist.
    if (!child) return Parent{std::nullopt, std::move(name)};
    current = std::move(*child);
  }
  return Parent{std::move(current), std::move(name)};
}

// Clears O_NONBLOCK, which every open here sets so that a FIFO swapped in cannot block the open.
Result<void> make_blocking(int fd) {
  // F_SETFL sets the status flags as a whole, so the current ones are read first and a single bit
  // is taken out.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return util::fail(Error::last_os_error());
  }
  return {};
}

// A failed open keeps its OS error without added checks, because open_partial tells ENOENT and
// EEXIST from the rest to decide on another round.
Result<File> open_in(int dir, const std::string& name, const fs::path& shown, int access,
                     bool create_exclusively) {
  int flags = access | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  // O_EXCL fails with EEXIST when anything holds the name, even a link whose target does not
  // exist.
  if (create_exclusively) flags |= O_CREAT | O_EXCL;
  // The mode is reduced by the umask and counts only when the file is created.
  int fd = ::openat(dir, name.c_str(), flags, 0666);
  if (fd < 0) return util::fail(Error::last_os_error());
  // Owned before the checks, so the early returns below close the descriptor.
  UniqueFd owned(fd);
  struct stat st {};
  // The type is read from the open descriptor and not from the name, so the object judged is the
  // one that will be read or written.
  if (::fstat(fd, &st) != 0) return util::fail(Error::last_os_error());
  if (!S_ISREG(st.st_mode)) {
    return util::fail("refusing to open a symbolic link, junction, or non-file: " +
                      display_path(shown));
  }
  KZ_TRY_VOID(make_blocking(fd));
  return File(std::move(owned));
}

// With neither flag set the result is read-only.
int access_mode(bool read, bool write) {
  if (read && write) return O_RDWR;
  return write ? O_WRONLY : O_RDONLY;
}

// The kinds of error by which a file system says it lacks a call.
bool lacks_call(int error) {
  // EINVAL belongs here because renameat2 answers with it when the file system does not know the
  // flag. EEXIST must stay out: it means the name is taken, and a fallback must not follow from
  // it.
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

// Where neither an exclusive rename nor a hard link exists: the final name is reserved by an
// exclusive create, which fails when anything holds the name, and only that reservation, still
// the empty file made here, is then replaced by a plain rename.
Result<void> rename_onto_reservation(int dir, const char* source, const char* destination) {
  // The mode hardly matters: after the rename the name leads to the source file, with the source's
  // own mode.
  int fd = ::openat(dir, destination, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return util::fail(Error::last_os_error());
  // Device and inode, taken from the descriptor, identify the file made here, whatever the name
  // leads to later.
  struct stat made {};
  const bool known = ::fstat(fd, &made) == 0;
  ::close(fd);
  // A name alone proves nothing, since another process may have replaced the entry. It counts as
  // the reservation only while it is a regular, empty file with the same device and inode.
  auto still_reservation = [&] {
    struct stat now {};
    return known && ::fstatat(dir, destination, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(now.st_mode) && now.st_size == 0 && now.st_ino == made.st_ino &&
           now.st_dev == made.st_dev;
  };
  // A plain rename replaces what it finds, so this test comes directly before it. A mismatch is
  // reported as EEXIST, the same answer an exclusive rename gives for a taken name.
  if (!still_reservation()) return util::fail(Error::from_errno(EEXIST));
  if (::renameat(dir, source, dir, destination) != 0) {
    // Taken before the clean-up, whose own calls may overwrite errno.
    Error why = Error::last_os_error();
    // The failed rename leaves the empty reservation behind. It is removed only while it is still
    // that file, so that an entry put there by someone else stays.
    if (still_reservation()) ::unlinkat(dir, destination, 0);
    return util::fail(std::move(why));
  }
  return {};
}

// Moves on to the next way only when the file system lacks the current one. Any other failure, a
// taken name above all, ends the move at once. Both names are relative to the same `dir`, so a
// move never crosses folders.
Result<void> rename_noreplace_at(int dir, const char* source, const char* destination) {
  const std::optional<dev_t> device = device_of_directory(dir);
  // When the device cannot be read, the default traits apply: each way is tried again and nothing
  // is recorded.
  const FileSystemTraits traits = device ? file_system_traits(*device) : FileSystemTraits{};
  if (traits.exclusive_rename) {
    if (::renameat2(dir, source, dir, destination, RENAME_NOREPLACE) == 0) return {};
    int err = errno;
    if (!lacks_call(err)) return util::fail(Error::from_errno(err));
    if (device) learn_no_exclusive_rename(*device);
  }
  if (traits.hard_links) {
    // A hard link is just as exclusive, then the old name goes.
    if (::linkat(dir, source, dir, destination, 0) == 0) {
      // At this point the file already stands under the new name. A failure here means that the
      // old name is left over too, which the added context tells apart from a move that did not
      // happen.
      if (::unlinkat(dir, source, 0) != 0) {
        return util::fail(Error::last_os_error().context("remove source name after linking"));
      }
      return {};
    }
    int err = errno;
    // EPERM is the usual Linux answer where the file system has no hard links, and EMLINK means
    // that the file can take no further name. In both cases the reservation can still work.
    if (err != EPERM && err != EMLINK && !lacks_call(err))
      return util::fail(Error::from_errno(err));
    if (device) learn_no_hard_links(*device);
  }
  return rename_onto_reservation(dir, source, destination);
}

// Compares text and does not look at the disk. /r/a and /r//b share a parent, and so do the bare
// names x and y; x and ./y do not, although they mean the same folder.
bool same_parent(const fs::path& a, const fs::path& b) {
  bool a_has = a.has_parent_path();
  bool b_has = b.has_parent_path();
  if (a_has != b_has) return false;
  if (!a_has) return true;
  return a.is_absolute() == b.is_absolute() &&
         named_components(a.parent_path()) == named_components(b.parent_path());
}

Error different_folder_error() {
  return Error::from_errno(EINVAL).context("receive commit must stay in the same directory");
}

}  // namespace

namespace blocking {

// `path` is kept as a sample entry, and later calls must name entries with the same parent. The
// held descriptor stays with the folder even if that is renamed. A folder that does not exist is
// no error here: `dir_` stays empty.
Result<DestinationFolder> DestinationFolder::of(const fs::path& root, const fs::path& path) {
  KZ_TRY(Parent parent, walk_to_parent(root, path));
  return DestinationFolder(path, std::move(parent.dir));
}

// The class's usual gate from a path to a directory and a name. An empty result means the folder
// is missing, which entry_type and remove_file take as "nothing there". The descriptor in the pair
// is borrowed from `dir_`: it must not be closed and must not outlive this object.
Result<std::optional<std::pair<int, std::string>>> DestinationFolder::maybe_entry(
    const fs::path& path) const {
  if (!same_parent(path, entry_in_folder_)) return util::fail(different_folder_error());
  if (has_nul(path)) return util::fail(nul_error());
  std::string name = path.filename().native();
  if (!is_plain_component(name)) return util::fail("unsafe destination path component");
  // Comes after the checks, so an unfit path is an error even when the folder does not exist.
  if (!dir_) return std::optional<std::pair<int, std::string>>();
  return std::optional<std::pair<int, std::string>>(std::pair(dir_->get(), std::move(name)));
}

// For calls that need a real folder: a missing one becomes ENOENT, as the kernel would answer for
// a path through it.
Result<std::pair<int, std::string>> DestinationFolder::entry(const fs::path& path) const {
  KZ_TRY(auto found, maybe_entry(path));
  if (!found) return util::fail(Error::from_errno(ENOENT));
  return std::move(*found);
}

Result<File> DestinationFolder::open(const fs::path& path, bool read, bool write,
                                     bool create_exclusively) const {
  KZ_TRY(auto at, entry(path));
  return open_in(at.first, at.second, path, access_mode(read, write), create_exclusively);
}

Result<File> DestinationFolder::open_existing(const fs::path& path) const {
  return open(path, true, false, false);
}

Result<File> DestinationFolder::create_new(const fs::path& path) const {
  // Write-only, so the content cannot be read back through this file; any entry already holding
  // the name makes the call fail.
  return open(path, false, true, true);
}

// Returns the partial open for reading and writing with an exclusive lock on it, whether it
// existed or was created here. Existing content is kept, since nothing truncates it.
Result<File> DestinationFolder::open_partial(const fs::path& path) const {
  KZ_TRY(auto at, entry(path));
  const int dir = at.first;
  // Points into `at`, which therefore must stay unchanged through the loop.
  const char* name = at.second.c_str();
  for (int attempt = 0; attempt < kPartialOpenAttempts; ++attempt) {
    struct stat st {};
    Result<File> opened;
    // The inspection picks between opening and exclusive creation, so a change in between shows up
    // as an error and not as a wrong file. Example: the name is missing, another process creates
    // it, the create fails with EEXIST, and the next round finds a regular file and opens it.
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!S_ISREG(st.st_mode)) {
        return util::fail("refusing unsafe resumable partial: " + display_path(path));
      }
      opened = open_in(dir, at.second, path, O_RDWR, false);
      if (!opened && has_os_error(opened.error(), std::errc::no_such_file_or_directory)) continue;
    } else if (errno == ENOENT) {
      opened = open_in(dir, at.second, path, O_RDWR, true);
      if (!opened && has_os_error(opened.error(), std::errc::file_exists)) continue;
    } else {
      return util::fail(Error::last_os_error());
    }
    if (!opened) return opened;
    // The lock belongs to this open file and lasts while it stays open. A second open of the same
    // partial, even in this process, gets an error at once instead of waiting. It is advisory:
    // only those who also call flock notice it.
    if (::flock(opened->fd(), LOCK_EX | LOCK_NB) != 0) {
      return util::fail(Error::last_os_error().context("receive partial is already in use"));
    }
    return opened;
  }
  return util::fail("resumable partial changed repeatedly while opening: " + display_path(path));
}

// Describes the entry itself and not what a link points to, so a link with a missing target is
// SymbolicLink and not Missing. A missing folder counts as a missing entry.
Result<EntryType> DestinationFolder::entry_type(const fs::path& path) const {
  KZ_TRY(auto at, maybe_entry(path));
  if (!at) return EntryType::Missing;
  struct stat st {};
  if (::fstatat(at->first, at->second.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return EntryType::Missing;
    return util::fail(Error::last_os_error());
  }
  if (S_ISREG(st.st_mode)) return EntryType::RegularFile;
  if (S_ISDIR(st.st_mode)) return EntryType::Directory;
  if (S_ISLNK(st.st_mode)) return EntryType::SymbolicLink;
  return EntryType::Other;
}

Result<bool> DestinationFolder::entry_exists(const fs::path& path) const {
  KZ_TRY(EntryType type, entry_type(path));
  return type != EntryType::Missing;
}

// A missing folder or entry counts as success, so a removal can be repeated.
Result<void> DestinationFolder::remove_file(const fs::path& path) const {
  KZ_TRY(auto at, maybe_entry(path));
  if (!at) return {};
  struct stat st {};
  if (::fstatat(at->first, at->second.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {};
    return util::fail(Error::last_os_error());
  }
  if (!S_ISREG(st.st_mode)) {
    return util::fail("refusing to remove a link or non-file from receive storage: " +
                      display_path(path));
  }
  // unlinkat never follows a link and refuses a directory, so an entry swapped in after the
  // inspection is at worst a link that gets removed instead of its target.
  if (::unlinkat(at->first, at->second.c_str(), 0) != 0) {
    return util::fail(Error::last_os_error());
  }
  return {};
}

// entry() ties the source to this folder and same_parent ties the destination to the source, so
// one descriptor serves both names.
Result<void> DestinationFolder::commit(const fs::path& source, const fs::path& destination) const {
  if (!same_parent(source, destination)) return util::fail(different_folder_error());
  if (has_nul(destination)) return util::fail(nul_error());
  KZ_TRY(auto at, entry(source));
  std::string destination_name = destination.filename().native();
  // The destination does not pass through entry(), so its name is checked here.
  if (!is_plain_component(destination_name)) {
    return util::fail("unsafe destination path component");
  }
  struct stat st {};
  if (::fstatat(at.first, at.second.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return util::fail(Error::last_os_error());
  }
  if (!S_ISREG(st.st_mode)) {
    return util::fail("refusing unsafe resumable file commit: " + display_path(source));
  }
  return rename_noreplace_at(at.first, at.second.c_str(), destination_name.c_str());
}

// An empty optional means that this file system or platform has no unnamed files and the caller
// needs a named one; an error means that the attempt itself failed. The file disappears when it is
// closed unless link_unnamed has given it a name.
Result<std::optional<File>> DestinationFolder::create_unnamed() const {
  if (!dir_) return util::fail(Error::from_errno(ENOENT));
#ifdef O_TMPFILE
  const std::optional<dev_t> device = device_of_directory(dir_->get());
  if (device && !file_system_traits(*device).unnamed_files) return std::optional<File>();
  // O_TMPFILE takes a folder, and "." relative to the descriptor is the held folder itself. O_EXCL
  // is left out because with O_TMPFILE it would forbid giving the file a name later.
  int fd = ::openat(dir_->get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd >= 0) return std::optional<File>(File(UniqueFd(fd)));
  // Kernels and file systems without unnamed files say so in one of these ways.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS) {
    // A full disk or a missing permission says nothing about support, so it must not be recorded
    // as a lack of it.
    return util::fail(Error::last_os_error());
  }
  if (device) learn_no_unnamed_files(*device);
#endif
  return std::optional<File>();
}

Result<void> DestinationFolder::link_unnamed(const File& file, const fs::path& destination) const {
  if (!same_parent(destination, entry_in_folder_)) return util::fail(different_folder_error());
  KZ_TRY(auto at, entry(destination));
  // linkat never replaces an entry and never follows a link at the new name. Naming a descriptor
  // directly needs a privilege most users lack; its /proc name works for anyone.
  if (::linkat(file.fd(), "", at.first, at.second.c_str(), AT_EMPTY_PATH) == 0) return {};
  // These two can stem from the missing privilege, so the second way is worth a try. EEXIST, for a
  // name already taken, is returned right away.
  if (errno != ENOENT && errno != EPERM) return util::fail(Error::last_os_error());
  const std::string by_name = "/proc/self/fd/" + std::to_string(file.fd());
  // The /proc entry is itself a link to the open file. AT_SYMLINK_FOLLOW makes linkat name that
  // file; without it the call would try to link the entry in /proc, which lies on another file
  // system.
  if (::linkat(AT_FDCWD, by_name.c_str(), at.first, at.second.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    return util::fail(Error::last_os_error());
  }
  return {};
}

// Makes the folder's entries durable, that is, names created, moved or removed in it. The content
// of the files needs a sync of its own.
Result<void> DestinationFolder::sync() const {
  if (!dir_) return util::fail(Error::from_errno(ENOENT));
  // The held descriptor may be a path-only one, which cannot be synced: the folder itself is
  // opened through it.
  int fd = ::openat(dir_->get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return util::fail(Error::last_os_error());
  UniqueFd folder(fd);
  while (::fsync(folder.get()) != 0) {
    if (errno != EINTR) return util::fail(Error::last_os_error());
  }
  return {};
}

Result<std::pair<uint64_t, uint64_t>> DestinationFolder::identity() const {
  if (!dir_) return util::fail(Error::from_errno(ENOENT));
  struct stat st {};
  if (::fstat(dir_->get(), &st) != 0) return util::fail(Error::last_os_error());
  // An inode number is unique only within its device, so both are needed. Two spellings of a path
  // to one folder give the same pair.
  return std::pair<uint64_t, uint64_t>{st.st_dev, st.st_ino};
}

// The folder is held for this one call only; the returned file has its own descriptor and does not
// depend on it.
Result<File> open_std_file_without_following_links(const fs::path& root, const fs::path& path,
                                                   bool read, bool write, bool create_exclusively) {
  KZ_TRY(DestinationFolder folder, DestinationFolder::of(root, path));
  return folder.open(path, read, write, create_exclusively);
}

Result<File> open_existing_file_without_following_links(const fs::path& root,
                                                        const fs::path& path) {
  return open_std_file_without_following_links(root, path, true, false, false);
}

Result<File> create_new_file_without_following_links(const fs::path& root, const fs::path& path) {
  return open_std_file_without_following_links(root, path, false, true, true);
}

Result<File> open_partial_file_without_following_links(const fs::path& root, const fs::path& path) {
  KZ_TRY(DestinationFolder folder, DestinationFolder::of(root, path));
  return folder.open_partial(path);
}

// Succeeds as well when a folder on the way is missing, since the walk stops there without an
// error. The descriptor is dropped, so the answer holds for the moment of the call.
Result<void> ensure_safe_destination_ancestors(const fs::path& root, const fs::path& path) {
  KZ_TRY_VOID(walk_to_parent(root, path));
  return {};
}

Result<void> create_destination_directories_safely(const fs::path& root,
                                                   const fs::path& directory) {
  KZ_TRY(UniqueFd current, open_storage_root(root));
  if (has_nul(directory)) return util::fail(nul_error());
  // A directory equal to the root gives an empty list and succeeds without creating anything.
  auto below = components_below(root, directory);
  if (!below) return util::fail("destination directory escaped its receive root");
  for (const auto& component : *below) {
    if (!is_plain_component(component)) {
      return util::fail("unsafe destination directory component");
    }
  }
  // Nearly always the folders exist already, or all but the last: the new folder of a chain of
  // new folders then costs two resolutions, not a walk from the root.
  if (open_directory_beneath(current.get(), *below)) return {};
  size_t existing = 0;
  fs::path shown = root;
  if (below->size() > 1) {
    // Example: for /r/a/b/c below /r, the whole chain is tried first, then {"a", "b"}. If that
    // opens, `existing` is 2 and the loop handles only "c"; otherwise the loop starts at "a" from
    // the root.
    const std::vector<std::string> outer(below->begin(), below->end() - 1);
    if (auto parent = open_directory_beneath(current.get(), outer)) {
      current = std::move(*parent);
      existing = outer.size();
      std::string relative;
      for (const auto& component : outer) relative += (relative.empty() ? "" : "/") + component;
      // Keeps the path in the messages in step with the component at which the loop begins.
      shown /= relative;
    }
  }
  for (size_t i = existing; i < below->size(); ++i) {
    const std::string& component = (*below)[i];
    shown /= component;
    KZ_TRY(auto child, open_child_directory(current.get(), component, shown));
    if (!child) {
      // EEXIST means that someone else made the entry after it was found missing. The open below
      // decides whether it is a usable folder.
      if (::mkdirat(current.get(), component.c_str(), 0777) != 0 && errno != EEXIST) {
        return util::fail(Error::last_os_error());
      }
      // mkdirat returns no descriptor, so the new folder has to be opened by name. O_NOFOLLOW
      // refuses a link that took its place in the meantime.
      int fd =
          ::openat(current.get(), component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) {
        Error why = classify_non_directory(current.get(), component, shown, errno);
        // An OS error is passed on as it is. An answer without one means that the entry has the
        // wrong type, which here can only have come about during this call, and the message below
        // says so.
        if (why.os_error()) return util::fail(std::move(why));
        return util::fail("destination directory was replaced by a link or non-directory: " +
                          display_path(shown));
      }
      child.emplace(fd);
    }
    current = std::move(*child);
  }
  return {};
}

Result<void> remove_destination_file_safely(const fs::path& root, const fs::path& path) {
  KZ_TRY(DestinationFolder folder, DestinationFolder::of(root, path));
  return folder.remove_file(path);
}

Result<EntryType> destination_entry_type(const fs::path& root, const fs::path& path) {
  KZ_TRY(DestinationFolder folder, DestinationFolder::of(root, path));
  return folder.entry_type(path);
}

Result<bool> destination_entry_exists(const fs::path& root, const fs::path& path) {
  KZ_TRY(EntryType type, destination_entry_type(root, path));
  return type != EntryType::Missing;
}

// A failed check gives false too, so false does not prove that the name is free or that it holds
// something else.
bool destination_is_directory(const fs::path& root, const fs::path& path) {
  auto type = destination_entry_type(root, path);
  return type && *type == EntryType::Directory;
}

// False stands for a mismatch as well as for a missing, unreadable or non-regular entry. The size
// is compared first because it spares reading and hashing the whole file.
bool destination_file_matches(const fs::path& root, const fs::path& path,
                              const util::Sha256& expected_sha256, uint64_t expected_size) {
  auto parent = walk_to_parent(root, path);
  if (!parent || !parent->dir) return false;
  struct stat st {};
  if (::fstatat(parent->dir->get(), parent->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != expected_size) {
    return false;
  }
  auto file = open_in(parent->dir->get(), parent->name, path, O_RDONLY, false);
  if (!file) return false;
  auto hashed = hash_open_file(file->fd(), display_path(path));
  // The size is compared again because the file may have grown or shrunk after it was inspected by
  // name.
  return hashed && hashed->size == expected_size && hashed->digest == expected_sha256;
}

// No value covers a missing entry, a non-regular one and a failed check alike; 0 means an existing
// empty file.
std::optional<uint64_t> destination_file_size(const fs::path& root, const fs::path& path) {
  auto parent = walk_to_parent(root, path);
  if (!parent || !parent->dir) return std::nullopt;
  struct stat st {};
  if (::fstatat(parent->dir->get(), parent->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  return static_cast<uint64_t>(st.st_size);
}

Result<void> commit_file_without_overwriting(const fs::path& root, const fs::path& source,
                                             const fs::path& destination) {
  if (!same_parent(source, destination)) return util::fail(different_folder_error());
  if (has_nul(destination)) return util::fail(nul_error());
  // Only the source is walked to: same_parent has already shown that the destination lies in the
  // same folder.
  KZ_TRY(DestinationFolder folder, DestinationFolder::of(root, source));
  return folder.commit(source, destination);
}

}  // namespace blocking

namespace receive_commit {

// Works without a receive root, so there is no check of where the folder lies, and a link given as
// the folder is followed. The exclusive move itself is the one that commit uses.
Result<void> rename_without_overwriting(const fs::path& source, const fs::path& destination) {
  if (!same_parent(source, destination)) return util::fail(different_folder_error());
  if (has_nul(source) || has_nul(destination)) return util::fail(nul_error());
  // Both names in the folder they share, held once: the fallbacks act on that one folder.
  const fs::path folder = source.has_parent_path() ? source.parent_path() : fs::path(".");
  int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return util::fail(Error::last_os_error());
  UniqueFd held(dir);
  return rename_noreplace_at(held.get(), source.filename().c_str(), destination.filename().c_str());
}

}  // namespace receive_commit

// Climbs from `path` towards the root until a folder exists. Example: with only /r present, /r/a/b
// tries /r/a/b and /r/a and returns /r; a relative x/y tries x/y, x and then ".". stat follows
// links, so a link to a folder counts.
std::optional<fs::path> nearest_existing_directory(const fs::path& path) {
  fs::path current = path.empty() ? fs::path(".") : path;
  for (;;) {
    // A path with a NUL is not looked up, but the climb goes on, since a parent may be free of it.
    if (!has_nul(current)) {
      struct stat st {};
      if (::stat(current.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return current;
    }
    if (!current.has_parent_path()) {
      // A relative path that runs out of parents still lies in the working directory. The test
      // against "." keeps this step from repeating forever.
      if (current.is_relative() && current != ".") {
        current = ".";
        continue;
      }
      return std::nullopt;
    }
    fs::path parent = current.parent_path();
    // The root is its own parent, so the climb would never end there without this test.
    if (named_components(parent) == named_components(current) &&
        parent.is_absolute() == current.is_absolute()) {
      return std::nullopt;
    }
    current = parent.empty() ? fs::path(".") : parent;
  }
}

// The paths are taken by value so that they live in the coroutine's frame. The lambda refers to
// them while the blocking call runs, and references to the caller's objects could dangle by then.
// The same holds for the wrappers below.
asio::awaitable<Result<File>> open_existing_file_without_following_links(fs::path root,
                                                                         fs::path path) {
  co_return co_await rt::run_blocking(
      [&] { return blocking::open_existing_file_without_following_links(root, path); });
}

asio::awaitable<Result<File>> create_new_file_without_following_links(fs::path root,
                                                                      fs::path path) {
  co_return co_await rt::run_blocking(
      [&] { return blocking::create_new_file_without_following_links(root, path); });
}

asio::awaitable<Result<File>> open_partial_file_without_following_links(fs::path root,
                                                                        fs::path path) {
  co_return co_await rt::run_blocking(
      [&] { return blocking::open_partial_file_without_following_links(root, path); });
}

asio::awaitable<Result<void>> ensure_safe_destination_ancestors(fs::path root, fs::path path) {
  co_return co_await rt::run_blocking(
      [&] { return blocking::ensure_safe_destination_ancestors(root, path); });
}

asio::awaitable<Result<void>> create_destination_directories_safely(fs::path root,
                                                                    fs::path directory) {
  co_return co_await rt::run_blocking(
      [&] { return blocking::create_destination_directories_safely(root, directory); });
}

asio::awaitable<Result<void>> remove_destination_file_safely(fs::path root, fs::path path) {
  co_return co_await rt::run_blocking(
      [&] { return blocking::remove_destination_file_safely(root, path); });
}

asio::awaitable<Result<bool>> destination_entry_exists(fs::path root, fs::path path) {
  co_return co_await rt::run_blocking(
      [&] { return blocking::destination_entry_exists(root, path); });
}

asio::awaitable<bool> destination_is_directory(fs::path root, fs::path path) {
  co_return co_await rt::run_blocking(
      [&] { return blocking::destination_is_directory(root, path); });
}

asio::awaitable<bool> destination_file_matches(fs::path root, fs::path path,
                                               util::Sha256 expected_sha256,
                                               uint64_t expected_size) {
  // The expected hash and size are the coroutine's own copies too, which matters here because
  // hashing a large file can take long.
  co_return co_await rt::run_blocking([&] {
    return blocking::destination_file_matches(root, path, expected_sha256, expected_size);
  });
}

asio::awaitable<Result<void>> commit_file_without_overwriting(fs::path root, fs::path source,
                                                              fs::path destination) {
  co_return co_await rt::run_blocking(
      [&] { return blocking::commit_file_without_overwriting(root, source, destination); });
}

}  // namespace engine::storage
