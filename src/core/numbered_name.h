// The numbered variant of a name that is taken ("report(1).pdf", "Backup(1).TAR.GZ"): the one form
// that every writer of received entries and every sender that renames within a batch uses, so a
// receive folder never holds two styles of numbered names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::storage {

struct NameParts {
  std::string stem;
  // With its leading ".", or empty.
  std::string extension;
};

// A known compound extension (".tar.gz" and the like, in any letter case) when the name is longer
// than it; else from the last "." when that is neither the first nor the last byte; else none.
NameParts split_name_extension(std::string_view name);

// "(" counter ")", or nothing for counter 0.
std::string name_counter_text(uint64_t counter);

// Stem, counter text and extension; the name itself for counter 0.
std::string numbered_name(std::string_view name, uint64_t counter);

}  // namespace engine::storage
