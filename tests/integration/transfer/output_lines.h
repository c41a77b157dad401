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

// The lines of a child's output read so far that have ended: the last one may still be coming
// (a number of a progress line cut by a read), and is left out.
inline std::vector<std::string> complete_lines(const std::string& text) {
  size_t end = text.rfind('\n');
  return end == std::string::npos ? std::vector<std::string>{}
                                  : split_lines(text.substr(0, end + 1));
}

}  // namespace transfer_test
