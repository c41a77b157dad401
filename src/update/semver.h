// Semantic versions (MAJOR.MINOR.PATCH with optional pre-release and build parts) for comparing an
// update's version with the running one.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"

namespace update {

struct SemVer {
  uint64_t major = 0;
  uint64_t minor = 0;
  uint64_t patch = 0;
  std::vector<std::string> pre;    // dot-separated identifiers after "-"
  std::vector<std::string> build;  // dot-separated identifiers after "+"
};

// Strict: no leading "v", no blanks, no leading zeros in numbers, non-empty identifiers of
// ASCII letters, digits and "-".
util::Result<SemVer> parse_semver(std::string_view text);

// Precedence of semantic versioning, then build metadata as a last step (so that the order is
// total): numeric identifiers numerically and below alphanumeric ones, a shorter list of equal
// identifiers lower, a version without pre-release above one with.
std::strong_ordering compare_semver(const SemVer& a, const SemVer& b);

}  // namespace update
