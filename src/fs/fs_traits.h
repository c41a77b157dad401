// What the file system under a receive folder can do. The calls that keep received files safe on
// the usual Linux file systems (files without a name, hard links, a rename that never replaces)
// are missing on FAT and exFAT and on several FUSE and network file systems, and some of those
// refuse characters in names. Each file system is learned once per process, by device.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine::storage {

struct FileSystemTraits {
  bool unnamed_files = true;     // a file can be made without a name and named later
  bool hard_links = true;        // a second name can be given to a file
  bool exclusive_rename = true;  // a rename can refuse to replace an entry
  // Characters (ASCII) that no name may hold there; empty where every character is allowed.
  std::string refused_name_characters;
  // Characters beyond ASCII that no name may hold there, as far as the names received so far
  // asked (probe_name_characters).
  std::u32string refused_letters;
  // Only ASCII names are taken there (a FUSE FAT without long names in Unicode).
  bool ascii_names_only = false;
  // The rules of FAT hold there: the names that Windows reserves for devices (AUX, CON, ...) and
  // names ending in a dot or a blank are refused where the medium is carried to, and control
  // characters are refused here.
  bool fat_name_rules = false;
  // Some name, or the name in some form, is refused at create time.
  bool refuses_some_names() const {
    return !refused_name_characters.empty() || !refused_letters.empty() || ascii_names_only ||
           fat_name_rules;
  }

  // Neither kind of exclusive move exists: a final name is first reserved by an exclusive
  // create and then taken over by a plain rename.
  bool needs_name_reservation() const { return !exclusive_rename && !hard_links; }
  bool operator==(const FileSystemTraits&) const = default;
};

// Whether a failed create or rename of a name says that the file system refuses the name itself
// (FAT says EINVAL or EPERM, exfat-fuse ENOENT) rather than that the disk is full, read-only or
// failing.
bool refuses_the_name(int error);

// The traits learned so far for the file system with device number `device`; the usual ones for
// a file system not met yet.
FileSystemTraits file_system_traits(dev_t device);
// The device of the directory behind `dir_fd`; none when it cannot be read.
std::optional<dev_t> device_of_directory(int dir_fd);

// A call that failed for want of support records it for the rest of the process, so the next
// file on that file system goes straight to the fallback.
void learn_no_unnamed_files(dev_t device);
void learn_no_hard_links(dev_t device);
void learn_no_exclusive_rename(dev_t device);

// Tries, once per file system, what `folder` (an existing directory) allows, with a few entries
// of its own that it removes again; blocking. Returns the traits and whether this call was the
// one that learned them (the caller then says what it learned, once).
struct ProbedFileSystem {
  FileSystemTraits traits;
  bool newly_learned = false;
};
ProbedFileSystem probe_file_system(const std::filesystem::path& folder);

// Tries, for the file system of `folder` (an existing directory), whether a name there may hold
// each of `characters`: once per file system and character, with hidden entries that it removes
// again, a few characters to an entry, so that a batch whose characters are all taken costs a few
// creates. What is refused joins the traits: a file system may refuse characters that the first
// probe did not try. Blocking.
void probe_name_characters(const std::filesystem::path& folder, const std::u32string& characters);

// Characters tried in one name by probe_name_characters: their UTF-8 stays well within any name
// limit.
inline constexpr size_t kCharactersPerName = 24;
// The characters of `chars` that `name_taken` refuses, when it is asked for names of up to
// kCharactersPerName of them: all of them at once, and the halves of a refused set in turn.
std::u32string refused_characters(std::u32string_view chars,
                                  const std::function<bool(std::u32string_view)>& name_taken);

// The line that tells the user what the folder's file system lacks and what the receiver does
// instead; empty when it lacks nothing.
std::string describe_file_system(const std::filesystem::path& folder,
                                 const FileSystemTraits& traits);

}  // namespace engine::storage
