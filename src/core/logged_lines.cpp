#include "core/logged_lines.h"

#include "core/output.h"

namespace engine {
namespace {

// The dispatcher reads a line with its blanks trimmed.
bool tagged(std::string_view line) {
  // A loop, not find_first_not_of: that looks each character up in the set of blanks through a
  // call of its own, for every line of a busy child.
  size_t first = 0;
  while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
  return first < line.size() && line[first] >= 'A' && line[first] <= 'Z';
}

}  // namespace

bool LoggedLineFilter::acted_on(std::string_view line) {
  if (!tagged(line)) return false;
  constexpr std::string_view prefix = kDesktopRequestPrefix;
  if (line.size() <= prefix.size() || !line.starts_with(prefix) || line[prefix.size()] != '\t')
    return true;
  std::string_view rest = line.substr(prefix.size() + 1);
  size_t tab = rest.find('\t');
  if (tab == std::string_view::npos) return true;
  std::string_view request = rest.substr(0, tab);
  if (tagged(rest.substr(tab + 1)) || request != last_request_) {
    last_request_.assign(request);
    return true;
  }
  return false;
}

}  // namespace engine
