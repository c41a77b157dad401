// The check of a manifest path on its own, free of file-system access, so that the manifest reader
// builds without the storage layer's I/O (its fuzz target links only this).
#include "engine/storage/names.h"

namespace engine::storage {

namespace {
constexpr size_t kLargestManifestPath = 4096;
}  // namespace

util::Result<std::vector<std::string>> safe_relative_parts(std::string_view path) {
  if (path.empty() || path.size() > kLargestManifestPath ||
      path.find('\0') != std::string_view::npos) {
    return util::fail("invalid transfer path");
  }
  bool drive_letter = path.size() >= 3 &&
                      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                      path[1] == ':' && path[2] == '/';
  if (path.front() == '/' || drive_letter) {
    return util::fail("absolute paths are not allowed in transfers");
  }
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = path.find('/', start);
    std::string_view part =
        path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty() || part == "." || part == "..") {
      return util::fail("unsafe relative path in transfer");
    }
    parts.emplace_back(part);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

}  // namespace engine::storage
