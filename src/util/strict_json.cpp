/*
 * Parses JSON while a callback keeps the keys of each open object, since a repeated key no longer
 * shows in the finished value.
 */
#include "util/strict_json.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace util {

Result<nlohmann::json> parse_json_unique_keys(std::string_view text) {
  using nlohmann::json;
  // One key set per open object; arrays need none, so the stack only follows objects.
  std::vector<std::set<std::string>> open;
  std::optional<std::string> duplicate;
  json::parser_callback_t watch = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        open.emplace_back();
        break;
      case json::parse_event_t::object_end:
        if (!open.empty()) open.pop_back();
        break;
      case json::parse_event_t::key:
        // Only the innermost object's set is asked: `{"a":{"b":1},"b":2}` passes, `{"a":1,"a":2}`
        // does not.
        if (!open.empty() && !open.back().insert(parsed.get<std::string>()).second && !duplicate) {
          duplicate = parsed.get<std::string>();
        }
        break;
      default:
        break;
    }
    // Parsing goes on after a duplicate, so a syntax error further on is reported in its place.
    return true;
  };
  try {
    json value = json::parse(text.begin(), text.end(), watch);
    if (duplicate) return fail("duplicate field `" + *duplicate + "`");
    return value;
  } catch (const json::exception& e) {
    return fail(e.what());
  }
}

}  // namespace util
