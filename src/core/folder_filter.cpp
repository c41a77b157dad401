#include "core/folder_filter.h"

#include <array>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "util/encoding.h"
#include "util/utf8.h"

namespace engine {
namespace {

char32_t ascii_lower(char32_t c) {
  return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(char32_t(uint8_t(a[i]))) != ascii_lower(char32_t(uint8_t(b[i])))) return false;
  }
  return true;
}

// The last '/'-separated component of a path, as valid UTF-8.
std::string last_component(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return utf8::to_valid(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool folder_name_listed(const std::vector<std::string>& folders, std::string_view name) {
  for (const auto& entry : folders) {
    if (ascii_iequal(util::trim(entry), name)) return true;
  }
  return false;
}

// Patterns are tried on the relative path (and its extra forms) first; a pattern without '/' also
// names entries by their own name at any depth.
bool patterns_exclude(const std::vector<std::string>& patterns, std::string_view name,
                      std::initializer_list<std::string_view> paths) {
  for (const auto& pattern : patterns) {
    for (auto path : paths) {
      if (filter_pattern_matches(pattern, path)) return true;
    }
    if (pattern.find('/') == std::string::npos && filter_pattern_matches(pattern, name)) {
      return true;
    }
  }
  return false;
}

std::u32string slashed(std::string_view text) {
  std::u32string out = utf8::decode_lossy(text);
  for (auto& c : out) {
    if (c == U'\\') c = U'/';
  }
  return out;
}

}  // namespace

bool FolderFilter::excludes_root(std::string_view name) const {
  return folder_name_listed(folders, name);
}

bool FolderFilter::excludes_directory(std::string_view name, std::string_view relative_path) const {
  if (folder_name_listed(folders, name)) return true;
  std::string slash_form(relative_path);
  while (!slash_form.empty() && slash_form.back() == '/') slash_form.pop_back();
  slash_form.push_back('/');
  return patterns_exclude(patterns, name, {relative_path, slash_form});
}

bool FolderFilter::excludes_file(std::string_view path, std::string_view relative_path) const {
  const std::string name = last_component(path);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot != 0) {
    const std::string test_form = name.substr(dot);
    for (const auto& entry : extensions) {
      std::string wanted(util::trim(entry));
      if (wanted.empty() || wanted.front() != '.') wanted.insert(wanted.begin(), '.');
      if (ascii_iequal(wanted, test_form)) return true;
    }
  }
  return patterns_exclude(patterns, name, {relative_path});
}

bool filter_pattern_matches(std::string_view pattern, std::string_view text) {
  const std::u32string p = slashed(util::trim(pattern));
  if (p.empty()) return false;
  const std::u32string t = slashed(text);
  const size_t np = p.size(), nt = t.size();
  // Bottom-up over pattern positions: row p answers "does p[p..] match t[t..]" for every t. A star
  // pair looks two rows ahead, so three rows suffice; the work is bounded by np * nt.
  std::array<std::vector<uint8_t>, 3> rows;
  for (auto& row : rows) row.assign(nt + 1, 0);
  auto row_of = [&](size_t pi) -> std::vector<uint8_t>& { return rows[pi % 3]; };
  for (size_t ti = 0; ti <= nt; ++ti) row_of(np)[ti] = ti == nt;
  for (size_t pi = np; pi-- > 0;) {
    auto& row = row_of(pi);
    const char32_t pc = p[pi];
    const bool star = pc == U'*';
    const bool double_star = star && pi + 1 < np && p[pi + 1] == U'*';
    const auto& after = row_of(pi + (double_star ? 2 : 1));
    for (size_t ti = nt + 1; ti-- > 0;) {
      const bool has_char = ti < nt;
      bool m = false;
      if (star) {
        m = after[ti] || (has_char && (double_star || t[ti] != U'/') && row[ti + 1]);
      } else if (pc == U'?') {
        m = has_char && t[ti] != U'/' && after[ti + 1];
      } else {
        m = has_char && ascii_lower(pc) == ascii_lower(t[ti]) && after[ti + 1];
      }
      row[ti] = m;
    }
  }
  return row_of(0)[0];
}

namespace {

using nlohmann::json;

// Finds a key given twice in the top-level object; nested values are only skipped.
class DuplicateKeyFinder : public nlohmann::json_sax<json> {
 public:
  std::optional<std::string> duplicate;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    if (depth_++ == 0) root_is_object_ = true;
    return true;
  }
  bool key(string_t& key) override {
    if (depth_ == 1 && root_is_object_ && !seen_.insert(key).second) {
      duplicate = key;
      return false;
    }
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  int depth_ = 0;
  bool root_is_object_ = false;
  std::set<std::string> seen_;
};

std::string describe_type(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return fmt::format("boolean `{}`", value.get<bool>());
    case json::value_t::string:
      return "string " + util::quoted(value.get<std::string>());
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.dump());
    case json::value_t::number_float:
      return fmt::format("floating point `{}`", value.dump());
    case json::value_t::object:
      return "map";
    case json::value_t::array:
      return "sequence";
    default:
      return "value";
  }
}

util::Result<std::vector<std::string>> string_list(const json& value) {
  if (!value.is_array()) {
    return util::fail(fmt::format("invalid type: {}, expected a sequence", describe_type(value)));
  }
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const auto& element : value) {
    if (!element.is_string()) {
      return util::fail(fmt::format("invalid type: {}, expected a string", describe_type(element)));
    }
    out.push_back(element.get<std::string>());
  }
  return out;
}

}  // namespace

util::Result<FolderFilter> folder_filter_from_json(std::string_view text) {
  DuplicateKeyFinder finder;
  json::sax_parse(text, &finder);
  if (finder.duplicate) return util::fail(fmt::format("duplicate field `{}`", *finder.duplicate));

  json value = json::parse(text, nullptr, false);
  if (value.is_discarded()) {
    try {
      value = json::parse(text);
    } catch (const json::exception& e) {
      return util::fail(e.what());
    }
  }
  FolderFilter filter;
  std::vector<std::string>* lists[] = {&filter.folders, &filter.extensions, &filter.patterns};
  if (value.is_object()) {
    const char* keys[] = {"folders", "extensions", "patterns"};
    for (size_t i = 0; i < 3; ++i) {
      auto it = value.find(keys[i]);
      if (it == value.end()) continue;
      KZ_TRY(*lists[i], string_list(*it));
    }
    return filter;
  }
  if (value.is_array()) {
    if (value.size() > 3) {
      return util::fail(fmt::format(
          "invalid length {}, expected struct FolderFilter with 3 elements", value.size()));
    }
    for (size_t i = 0; i < value.size(); ++i) {
      KZ_TRY(*lists[i], string_list(value[i]));
    }
    return filter;
  }
  return util::fail(
      fmt::format("invalid type: {}, expected struct FolderFilter", describe_type(value)));
}

std::string folder_filter_to_json(const FolderFilter& filter) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["folders"] = filter.folders;
  out["extensions"] = filter.extensions;
  out["patterns"] = filter.patterns;
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace engine
