#include "staging/names.h"

#include "core/numbered_name.h"
#include "util/utf8.h"

namespace staging {
std::string sanitize_file_name(std::string_view name) {
  size_t cut = name.find_last_of("/\\");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  std::u32string chars;
  for (char32_t c : utf8::decode_lossy(name)) {
    if (!utf8::is_control(c)) chars.push_back(c);
  }
  size_t begin = 0, end = chars.size();
  while (begin < end && utf8::is_white_space(chars[begin])) ++begin;
  while (end > begin && utf8::is_white_space(chars[end - 1])) --end;
  while (begin < end && chars[begin] == U'.') ++begin;
  while (end > begin && chars[end - 1] == U'.') --end;
  if (begin == end) return "staged-file";
  std::u32string kept = chars.substr(begin, std::min<size_t>(end - begin, 240));
  return utf8::encode(kept);
}

util::Result<std::string> normalize_archive_path(std::string_view name, bool is_folder) {
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (!path.empty() && path.front() == '/')
    return util::fail("staging package path must be relative");
  if (path.find(':') != std::string::npos) {
    return util::fail("staging package path must be relative");
  }
  std::string joined;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string_view part = std::string_view(path).substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return util::fail("staging package path contains a parent-directory segment");
    if (!joined.empty()) joined += '/';
    joined += sanitize_file_name(part);
  }
  if (joined.empty()) return util::fail("staging package entry has an empty name");
  if (is_folder) joined += '/';
  return joined;
}

std::string unique_archive_name(std::string_view name, uint32_t n) {
  return engine::storage::numbered_name(name, n);
}

std::filesystem::path staging_destination(const std::filesystem::path& folder,
                                          std::string_view name, uint64_t n) {
  std::string safe = sanitize_file_name(name);
  if (n == 0) return folder / safe;
  return folder / engine::storage::numbered_name(safe, n);
}

std::vector<std::string> archive_parts(std::string_view normalized) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < normalized.size()) {
    size_t slash = normalized.find('/', start);
    if (slash == std::string_view::npos) slash = normalized.size();
    if (slash > start) parts.emplace_back(normalized.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return out;
}

}  // namespace staging
