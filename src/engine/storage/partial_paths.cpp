#include "engine/storage/partial_paths.h"

#include <string>

#include "util/encoding.h"
#include "util/utf8.h"

namespace engine::storage {

namespace {
constexpr size_t kLongestPartialBase = 200;
}

PartialFilePaths partial_file_paths(const std::filesystem::path& final_path) {
  std::string base = utf8::to_valid(final_path.filename().native());
  if (base.size() > kLongestPartialBase) base = ".raroruvud-" + util::hex(util::sha256(base));
  std::filesystem::path folder = final_path.parent_path();
  return PartialFilePaths{folder / (base + ".part"), folder / (base + ".part.meta0"),
                          folder / (base + ".part.meta1")};
}

}  // namespace engine::storage
