/*
 * Learns what each file system can do and which names it refuses, mostly by creating, linking and
 * renaming short-lived entries in a folder and reading the errors. What is learned lives in one
 * process-wide table keyed by device number and guarded by a mutex; file calls run outside that
 * lock and their findings are merged under it. Operations that fail elsewhere can add facts
 * through the learn functions, and the probe never overturns a lack recorded that way. Probing of
 * single characters skips what the table already answers.
 */
#include "fs/fs_traits.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "util/utf8.h"

namespace engine::storage {

namespace {

struct Learned {
  std::mutex mutex;
  std::map<dev_t, FileSystemTraits> traits;
  std::set<dev_t> probed;
  // Per file system, the characters probe_name_characters has tried.
  std::map<dev_t, std::set<char32_t>> tried;
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive together.
Learned& learned() {
  static Learned state;
  return state;
}

// Runs f on the device's entry with the mutex held, creating a default entry for a device not seen
// before. The mutex is not recursive, so f must not call anything that takes it again.
template <typename F>
void change(dev_t device, F&& f) {
  auto& state = learned();
  std::lock_guard lock(state.mutex);
  f(state.traits[device]);
}

// The characters that FAT and the file systems that follow its rules refuse in a name, besides
// "/" and the control characters that no received name keeps anyway.
constexpr std::string_view kCharactersToTry = "\\:*?\"<>|";

// How a file system says it lacks a call, as opposed to a failure of this one attempt.
bool unsupported(int error) {
  // EISDIR is what a kernel that doesn't know O_TMPFILE answers when a directory is opened for
  // writing, and EPERM is what link gives where hard links don't exist. A full disk (ENOSPC) is
  // not in the list, so it leaves a trait unchanged.
  return error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EINVAL ||
         error == EPERM || error == EISDIR;
}

// Remembers the trial entries that exist and unlinks them on destruction, on early returns too.
// The directory descriptor is borrowed and must stay open until then.
class ProbeEntries {
 public:
  ProbeEntries(int dir, std::string base) : dir_(dir), base_(std::move(base)) {}
  ~ProbeEntries() {
    for (const auto& name : made_) ::unlinkat(dir_, name.c_str(), 0);
  }
  ProbeEntries(const ProbeEntries&) = delete;
  ProbeEntries& operator=(const ProbeEntries&) = delete;

  std::string name(std::string_view suffix) const { return base_ + std::string(suffix); }
  // Creates the entry exclusively; the error number when that fails.
  int create(const std::string& name) {
    // O_EXCL makes an existing file fail with EEXIST instead of being opened. Only names created
    // here are recorded, so the destructor doesn't remove a file that was there before.
    int fd =
        ::openat(dir_, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    ::close(fd);
    made_.push_back(name);
    return 0;
  }
  // For an entry that came into being by another call than create, such as the hard link.
  void made(const std::string& name) { made_.push_back(name); }
  // The destructor has to unlink the entry under its new name, as the old one no longer exists.
  void moved(const std::string& from, const std::string& to) {
    std::erase(made_, from);
    made_.push_back(to);
  }

 private:
  int dir_;
  std::string base_;
  std::vector<std::string> made_;
};

// Each capability is cleared only by an error that unsupported recognises; after other failures it
// keeps its default. If even the plain file can't be created, nothing can be concluded and the
// defaults are returned.
FileSystemTraits try_calls(int dir, ProbeEntries& entries) {
  FileSystemTraits traits;
  const std::string file = entries.name("");
  if (entries.create(file) != 0) return traits;
#ifdef O_TMPFILE
  // Such a file has no directory entry and vanishes when closed, so there is nothing to record for
  // removal.
  int unnamed = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (unnamed >= 0) {
    ::close(unnamed);
  } else if (unsupported(errno)) {
    traits.unnamed_files = false;
  }
#else
  traits.unnamed_files = false;
#endif
  const std::string link = entries.name("-link");
  if (::linkat(dir, file.c_str(), dir, link.c_str(), 0) == 0) {
    entries.made(link);
  } else if (unsupported(errno)) {
    traits.hard_links = false;
  }
  const std::string moved = entries.name("-moved");
  // From here on the plain file exists only under the moved name; the trials below create new
  // names and don't depend on it.
  if (::renameat2(dir, file.c_str(), dir, moved.c_str(), RENAME_NOREPLACE) == 0) {
    entries.moved(file, moved);
  } else if (unsupported(errno)) {
    traits.exclusive_rename = false;
  }
  // The plain name was made a moment ago, so a name refused now is refused for what it holds.
  auto refused_whole = [&](const std::string& name) {
    return refuses_the_name(entries.create(name));
  };
  // Most trials append a suffix to the base name. The device name has to come first instead: the
  // base starts with a dot, so "AUX" in front of it leaves exactly AUX before the first dot.
  auto refused = [&](std::string_view suffix) { return refused_whole(entries.name(suffix)); };
  // One name with a colon decides whether the single characters are tried at all, so a file system
  // that takes it is spared eight more creates.
  if (refused("-a:b")) {
    for (char c : kCharactersToTry) {
      // Each name holds one suspect character, so a refusal points to that character alone.
      if (refused(std::string("-c") + c)) traits.refused_name_characters += c;
    }
  }
  // The rules of Windows names: a dot or blank at the end, a device name before the first dot.
  traits.fat_name_rules = !traits.refused_name_characters.empty() || refused("-end.") ||
                          refused("-end ") || refused_whole("AUX" + entries.name(""));
  // The suffix is one accented letter in UTF-8 (U+00E9), which stands in for all names beyond
  // ASCII.
  traits.ascii_names_only = refused("-\xC3\xA9");
  return traits;
}

// Joins with commas and a final "or": three words give "a, b or c", two give "a or b", and an
// empty list gives an empty string.
std::string and_list(const std::vector<std::string>& words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += i + 1 == words.size() ? " or " : ", ";
    out += words[i];
  }
  return out;
}

}  // namespace

// Success (0) is not in the set, nor are EEXIST and ENOSPC, so the result of create can be passed
// in directly.
bool refuses_the_name(int error) {
  return error == EINVAL || error == EILSEQ || error == EPERM || error == ENOENT ||
         error == ENAMETOOLONG;
}

FileSystemTraits file_system_traits(dev_t device) {
  auto& state = learned();
  std::lock_guard lock(state.mutex);
  // Uses find, not operator[], so asking about an unknown device adds no entry. The caller gets a
  // copy that later learning doesn't change.
  auto known = state.traits.find(device);
  return known == state.traits.end() ? FileSystemTraits{} : known->second;
}

std::optional<dev_t> device_of_directory(int dir_fd) {
  struct stat st {};
  if (::fstat(dir_fd, &st) != 0) return std::nullopt;
  return st.st_dev;
}

void learn_no_unnamed_files(dev_t device) {
  change(device, [](FileSystemTraits& t) { t.unnamed_files = false; });
}
void learn_no_hard_links(dev_t device) {
  change(device, [](FileSystemTraits& t) { t.hard_links = false; });
}
void learn_no_exclusive_rename(dev_t device) {
  change(device, [](FileSystemTraits& t) { t.exclusive_rename = false; });
}

ProbedFileSystem probe_file_system(const std::filesystem::path& folder) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return {};
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{dir};
  auto device = device_of_directory(dir);
  if (!device) return {};
  {
    auto& state = learned();
    std::lock_guard lock(state.mutex);
    // The device is marked before the trials start, so a file system is probed once per process
    // even when two calls come together. A later call gets what is known at that moment, and false
    // to say that it did no probing.
    if (!state.probed.insert(*device).second) return {state.traits[*device], false};
  }
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  FileSystemTraits found;
  {
    // The inner block ends the life of the entries, and so removes them, before the result is
    // merged and while the directory is still open.
    ProbeEntries entries(
        dir, ".raroruvud-probe-" + std::to_string(::getpid()) + "-" + std::to_string(ns));
    found = try_calls(dir, entries);
  }
  FileSystemTraits merged;
  change(*device, [&](FileSystemTraits& t) {
    // A capability survives only if both sides still have it: if a transfer learned during the
    // probe that hard links fail, a successful trial does not bring them back.
    t.unnamed_files = t.unnamed_files && found.unnamed_files;
    t.hard_links = t.hard_links && found.hard_links;
    t.exclusive_rename = t.exclusive_rename && found.exclusive_rename;
    // What a failed create taught before the probe stays learned.
    if (!t.refuses_some_names()) {
      t.refused_name_characters = found.refused_name_characters;
      t.ascii_names_only = found.ascii_names_only;
      t.fat_name_rules = found.fat_name_rules;
    }
    merged = t;
  });
  return {merged, true};
}

namespace {

// Finds the refused characters by halving: a name that is taken clears all its characters at once,
// and a refused one is split until single characters remain. With only c refused out of "abcd",
// the names tried are abcd, ab, cd, c and d. The order of the input is kept.
void find_refused(std::u32string_view chars,
                  const std::function<bool(std::u32string_view)>& name_taken,
                  std::u32string& refused) {
  if (chars.empty() || name_taken(chars)) return;
  if (chars.size() == 1) {
    refused += chars;
    return;
  }
  const size_t half = chars.size() / 2;
  find_refused(chars.substr(0, half), name_taken, refused);
  find_refused(chars.substr(half), name_taken, refused);
}

}  // namespace

std::u32string refused_characters(std::u32string_view chars,
                                  const std::function<bool(std::u32string_view)>& name_taken) {
  std::u32string refused;
  // Batches keep each trial name short; substr cuts the last one to what is left.
  for (size_t at = 0; at < chars.size(); at += kCharactersPerName) {
    find_refused(chars.substr(at, kCharactersPerName), name_taken, refused);
  }
  return refused;
}

void probe_name_characters(const std::filesystem::path& folder, const std::u32string& characters) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{dir};
  auto device = device_of_directory(dir);
  if (!device) return;
  std::u32string untried;
  {
    auto& state = learned();
    std::lock_guard lock(state.mutex);
    const FileSystemTraits& known = state.traits[*device];
    std::set<char32_t>& tried = state.tried[*device];
    for (char32_t c : characters) {
      // "/" and NUL end a name; what is mapped anyway needs no try.
      if (c == 0 || c == '/' || (c >= 0x80 && known.ascii_names_only)) continue;
      if (c < 0x80 && known.refused_name_characters.find(char(c)) != std::string::npos) continue;
      // Marking happens under the lock before the trial, so a parallel call skips these
      // characters, and one that occurs twice in the input is tried once.
      if (tried.insert(c).second) untried += c;
    }
  }
  if (untried.empty()) return;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  std::u32string refused;
  {
    ProbeEntries entries(
        dir, ".raroruvud-probe-" + std::to_string(::getpid()) + "-" + std::to_string(ns));
    int made = 0;
    bool inconclusive = false;
    // The number in each name keeps trials apart on file systems that ignore case, where names
    // differing only in the case of a letter would otherwise collide.
    refused = refused_characters(untried, [&](std::u32string_view chars) {
      // After an inconclusive error each further name is reported as taken, which ends the halving
      // without more creates.
      if (inconclusive) return true;
      std::string name = entries.name("-" + std::to_string(made++) + "-");
      for (char32_t c : chars) utf8::append(name, c);
      const int error = entries.create(name);
      // A full, read-only or failing disk tells nothing of names: tried again with a later batch.
      inconclusive = error != 0 && error != EEXIST && !refuses_the_name(error);
      return !refuses_the_name(error);
    });
    if (inconclusive) {
      // The marks are taken back for the whole batch and its findings dropped, so a later call
      // tries all of these characters again.
      auto& state = learned();
      std::lock_guard lock(state.mutex);
      for (char32_t c : untried) state.tried[*device].erase(c);
      return;
    }
  }
  if (refused.empty()) return;
  change(*device, [&](FileSystemTraits& t) {
    for (char32_t c : refused) {
      // ASCII characters fit a plain char and join the set that the probe fills; the others are
      // kept as whole code points.
      if (c < 0x80) {
        t.refused_name_characters += char(c);
      } else {
        t.refused_letters += c;
      }
    }
  });
}

// Builds one line from the parts that apply, and an empty string when the traits show nothing
// unusual.
std::string describe_file_system(const std::filesystem::path& folder,
                                 const FileSystemTraits& traits) {
  std::vector<std::string> lacks;
  if (!traits.unnamed_files) lacks.push_back("files without a name");
  if (!traits.hard_links) lacks.push_back("hard links");
  if (!traits.exclusive_rename) lacks.push_back("a rename that never replaces");
  std::string line;
  if (!lacks.empty()) {
    // A path may hold bytes that are not UTF-8, so it is made valid before it enters the text.
    line = "receive folder " + utf8::to_valid(folder.native()) + " is on a file system without " +
           and_list(lacks) + "; ";
    line += traits.needs_name_reservation()
                ? "each received file first reserves its final name with an exclusive create "
                  "and is then moved onto that reservation"
                : "received files are written under a partial name first";
  }
  if (!traits.refused_name_characters.empty()) {
    if (!line.empty()) line += "; ";
    std::string shown;
    for (char c : traits.refused_name_characters) {
      if (!shown.empty()) shown += ' ';
      shown += c;
    }
    // The folder is named only if the part about missing calls hasn't done so already; otherwise
    // "it" refers back to it.
    line += (lacks.empty() ? "receive folder " + utf8::to_valid(folder.native()) + " " : "it ") +
            "refuses these characters in names: " + shown + "; each is received as \"_\"";
  }
  if (traits.fat_name_rules) {
    line +=
        "; names that Windows reserves (such as AUX or CON) get \"_\" after their stem, and "
        "a dot or blank at the end of a name or a control character becomes \"_\"";
  }
  if (traits.ascii_names_only) {
    line += (line.empty() ? "receive folder " + utf8::to_valid(folder.native()) + " takes"
                          : "; it takes") +
            std::string(
                " only ASCII names; other names are received in Latin letters, with \"_\" "
                "for what has none");
  }
  return line;
}

}  // namespace engine::storage
