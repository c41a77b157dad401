// The lines of a child's captured output.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace transfer_test {

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

}  // namespace transfer_test
