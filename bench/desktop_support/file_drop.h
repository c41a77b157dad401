// Drops files onto a window the way a file manager does over X: the XDND protocol from a source
// window of its own, the paths handed over as "text/uri-list" when the target asks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace desktop_bench {

// Drags `paths` over `target` to the root position (x, y) and drops them there; empty when the
// target took the drop, else why not.
std::string drop_files(const std::string& display, uint32_t target, int x, int y,
                       const std::vector<std::filesystem::path>& paths);

}  // namespace desktop_bench
