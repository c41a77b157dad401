#include "core/logged_lines.h"

#include "core/output.h"

namespace engine {
namespace {

// The dispatcher reads a line with its blanks trimmed.
std::string_view after_blanks(std::string_view line) {
  // A loop, not find_first_not_of: that looks each character up in the set of blanks through a
  // call of its own, for every line of a busy child.
  size_t first = 0;
  while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
  return line.substr(first);
}

bool tagged(std::string_view line) {
  std::string_view text = after_blanks(line);
  return !text.empty() && text[0] >= 'A' && text[0] <= 'Z';
}

// The incoming request's description, which the desktop reads from the request's event instead:
// for a folder of 50,000 files it is megabytes, most of what a receive service would write
// before the items.
bool request_description(std::string_view line) {
  return after_blanks(line).starts_with("INCOMING_REQUEST\t");
}

}  // namespace

bool LoggedLineFilter::acted_on(std::string_view line) {
  if (!tagged(line)) return false;
  constexpr std::string_view prefix = kDesktopRequestPrefix;
  if (line.size() <= prefix.size() || !line.starts_with(prefix) || line[prefix.size()] != '\t')
    return !request_description(line);
  std::string_view rest = line.substr(prefix.size() + 1);
  size_t tab = rest.find('\t');
  if (tab == std::string_view::npos) return true;
  std::string_view request = rest.substr(0, tab);
  std::string_view inner = rest.substr(tab + 1);
  if ((tagged(inner) && !request_description(inner)) || request != last_request_) {
    last_request_.assign(request);
    return true;
  }
  return false;
}

}  // namespace engine
