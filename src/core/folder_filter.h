// The folder filter of a send: folder names, file extensions and wildcard patterns whose entries a
// folder walk leaves out, with its JSON form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"

namespace engine {

struct FolderFilter {
  // Folder names left out at any depth (trimmed, ASCII case-insensitive).
  std::vector<std::string> folders;
  // File extensions left out, with or without the leading dot.
  std::vector<std::string> extensions;
  // Wildcard patterns ("*", "**", "?") tested on relative paths and names.
  std::vector<std::string> patterns;

  // Whether a selected top-level folder named `name` is left out.
  bool excludes_root(std::string_view name) const;
  // Whether a folder met inside a selected folder is left out, with everything below it.
  bool excludes_directory(std::string_view name, std::string_view relative_path) const;
  // Whether a regular file met inside a selected folder is left out; name and extension come from
  // `path`.
  bool excludes_file(std::string_view path, std::string_view relative_path) const;

  bool empty() const { return folders.empty() && extensions.empty() && patterns.empty(); }
  friend bool operator==(const FolderFilter&, const FolderFilter&) = default;
};

// Whether `pattern` matches the whole of `text`: "**" any run, "*" any run without '/', "?" one
// character other than '/', anything else itself ASCII case-insensitively; '\' counts as '/'.
bool filter_pattern_matches(std::string_view pattern, std::string_view text);

// Reads the JSON object {"folders":[..],"extensions":[..],"patterns":[..]} (each key optional,
// others ignored, none twice), or an array of up to three string arrays.
util::Result<FolderFilter> folder_filter_from_json(std::string_view json);
// Compact JSON with the keys in the order folders, extensions, patterns.
std::string folder_filter_to_json(const FolderFilter& filter);

}  // namespace engine
