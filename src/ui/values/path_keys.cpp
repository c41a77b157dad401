#include "ui/values/path_keys.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "util/utf8.h"

namespace ui {

std::string canonical_or_given(const std::string& path) {
  std::error_code error;
  auto canonical = std::filesystem::canonical(path, error);
  return error ? path : canonical.string();
}

std::string normalized_path_key(const std::string& path) {
  std::string text = utf8::to_valid(canonical_or_given(path));
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

}  // namespace ui
