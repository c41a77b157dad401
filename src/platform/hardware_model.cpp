#include "platform/hardware_model.h"

#include <array>
#include <fstream>
#include <iterator>

#include "util/utf8.h"

namespace platform {
namespace {

// The device tree ends its strings with NUL bytes, sysfs attributes with a line feed.
std::optional<std::string> read_value(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string value((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  while (!value.empty() && (value.back() == '\0' || value.back() == '\n')) value.pop_back();
  if (value.empty() || !utf8::is_valid(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> hardware_model(const std::filesystem::path& root) {
  static const std::array<const char*, 3> kSources = {
      "proc/device-tree/model",
      "sys/firmware/devicetree/base/model",
      "sys/class/dmi/id/product_name",
  };
  for (const char* source : kSources)
    if (auto value = read_value(root / source)) return value;
  return std::nullopt;
}

}  // namespace platform
