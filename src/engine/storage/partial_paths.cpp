#include "engine/storage/partial_paths.h"

#include <string>

#include "util/encoding.h"
#include "util/utf8.h"

namespace engine::storage {

namespace {
constexpr size_t kLongestPartialBase = 200;
}

std::string partial_file_name(std::string_view final_name) {
  std::string base = utf8::to_valid(final_name);
  if (base.size() > kLongestPartialBase) base = ".raroruvud-" + util::hex(util::sha256(base));
  return base + ".part";
}

PartialFilePaths partial_file_paths(const std::filesystem::path& final_path) {
  const std::string partial = partial_file_name(final_path.filename().native());
  std::filesystem::path folder = final_path.parent_path();
  return PartialFilePaths{folder / partial, folder / (partial + ".meta0"),
                          folder / (partial + ".meta1")};
}

}  // namespace engine::storage
