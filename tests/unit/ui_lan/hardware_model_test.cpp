// The model text read from the firmware's files: the device tree's before the DMI name, with the
// terminators the kernel adds taken off.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/hardware_model.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

// The directories come first, as a stream does not create them. Binary mode keeps NULs and line
// ends as given, and the temporary stream closes at the end of the statement, before the file is
// read.
void put(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

TEST(HardwareModel, DeviceTreeFirstThenDmi) {
  struct Case {
    std::string what;
    std::optional<std::string> device_tree;
    std::optional<std::string> dmi;
    std::optional<std::string> model;
  };
  // Lengths are given because a plain literal would end at its first NUL: 23 is the 22 characters
  // of the name and one NUL. Only the end is stripped, so a, NUL, b, NUL keeps its first three
  // bytes.
  const std::vector<Case> cases = {
      {"nothing", std::nullopt, std::nullopt, std::nullopt},
      {"device tree", std::string("Raspberry Pi 4 Model B\0", 23), "PC", "Raspberry Pi 4 Model B"},
      {"dmi", std::nullopt, "ThinkPad X1\n", "ThinkPad X1"},
      {"empty device tree", std::string("\0\0", 2), "PC\n", "PC"},
      {"device tree not UTF-8", "Board \xff", "PC\n", "PC"},
      {"only NULs and line ends", std::nullopt, std::string("\n\0\n", 3), std::nullopt},
      {"inner NUL kept", std::string("a\0b\0", 4), std::nullopt, std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    // A new root for each case, so no file remains from the last one. nullopt means the file is
    // absent, not empty.
    test_support::TempDir root;
    if (c.device_tree) put(fs::path(root.path()) / "proc/device-tree/model", *c.device_tree);
    if (c.dmi) put(fs::path(root.path()) / "sys/class/dmi/id/product_name", *c.dmi);
    EXPECT_EQ(platform::hardware_model(root.path()), c.model) << c.what;
  }
}

}  // namespace
