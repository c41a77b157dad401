/*
 * Splits a file name into stem and extension and puts a counter between them, matching compound
 * extensions on a lower-cased copy but cutting the original, so letter case survives.
 */
#include "core/numbered_name.h"

#include <array>

#include "util/encoding.h"

namespace engine::storage {

namespace {

constexpr std::array<std::string_view, 7> kCompoundExtensions = {
    ".tar.bz2", ".tar.lzma", ".tar.zst", ".tar.gz", ".tar.xz", ".tar.lz", ".tar.br"};

}  // namespace

NameParts split_name_extension(std::string_view name) {
  const std::string lowered = util::lower_ascii(name);
  for (auto compound : kCompoundExtensions) {
    // The name must be longer than the extension: ".tar.gz" alone falls through to the last dot
    // and becomes ".tar(1).gz".
    if (lowered.size() > compound.size() && lowered.ends_with(compound)) {
      size_t at = name.size() - compound.size();
      return {std::string(name.substr(0, at)), std::string(name.substr(at))};
    }
  }
  size_t dot = name.rfind('.');
  // ".bashrc" and "name." count as all stem, giving ".bashrc(1)" and "name.(1)".
  if (dot != std::string_view::npos && dot != 0 && dot != name.size() - 1) {
    return {std::string(name.substr(0, dot)), std::string(name.substr(dot))};
  }
  return {std::string(name), std::string()};
}

std::string name_counter_text(uint64_t counter) {
  return counter == 0 ? std::string() : "(" + std::to_string(counter) + ")";
}

std::string numbered_name(std::string_view name, uint64_t counter) {
  if (counter == 0) return std::string(name);
  NameParts parts = split_name_extension(name);
  return parts.stem + name_counter_text(counter) + parts.extension;
}

}  // namespace engine::storage
