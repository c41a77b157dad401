/*
 * Builds the approval request in two passes over the manifest: the first totals what lies below
 * each top-level name, the second emits the folder and item entries using those totals, and the
 * encoder wraps the resulting JSON in base64url.
 */
#include "engine/receive/request_description.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_map>

#include "util/encoding.h"

namespace engine {

std::string incoming_request_json(const ReceivedBatch& batch, std::string_view peer_id_hex,
                                  uint64_t request_id) {
  using nlohmann::ordered_json;
  // Entries below each top-level name, counted in one pass so a large manifest stays linear.
  struct Contents {
    uint64_t count = 0;
    uint64_t bytes = 0;
  };
  // The keys are views into `batch.paths`, so the batch must stay unchanged while this map is in
  // use.
  std::unordered_map<std::string_view, Contents> below;
  const size_t n = batch.paths.size();
  for (size_t i = 0; i < n; ++i) {
    std::string_view path = batch.paths[i];
    size_t slash = path.find('/');
    if (slash == std::string_view::npos) continue;
    // With directory "a/b" and a 5-byte file "a/b/c", "a" gets count 2 and bytes 5: nested
    // directories count as entries but add no size.
    Contents& c = below[path.substr(0, slash)];
    ++c.count;
    if (batch.kinds[i] == ItemKind::File) c.bytes = saturating_add(c.bytes, batch.sizes[i]);
  }
  ordered_json folders = ordered_json::array();
  ordered_json items = ordered_json::array();
  for (size_t i = 0; i < n; ++i) {
    const std::string& path = batch.paths[i];
    if (batch.kinds[i] == ItemKind::Directory) {
      // Nested directories get no entry of their own; the first pass has already counted them.
      if (path.find('/') != std::string::npos) continue;
      Contents c;
      // An empty folder has no entry in the map and keeps its zeros.
      if (auto it = below.find(path); it != below.end()) c = it->second;
      ordered_json folder;
      folder["item_count"] = c.count;
      folder["name"] = path;
      folder["total_bytes"] = c.bytes;
      folders.push_back(std::move(folder));
    } else {
      // Entries inside folders are listed here too, under their full path.
      ordered_json item;
      item["kind"] = std::string(item_kind_word(batch.kinds[i]));
      item["name"] = path;
      item["size"] = batch.sizes[i];
      items.push_back(std::move(item));
    }
  }
  // `ordered_json` keeps insertion order, so the order of these assignments is the output order.
  ordered_json description;
  description["folders"] = std::move(folders);
  description["items"] = std::move(items);
  description["peer"] =
      batch.sender_display_name.empty() ? std::string(peer_id_hex) : batch.sender_display_name;
  description["request_id"] = request_id;
  description["total_bytes"] = batch.total_bytes;
  description["total_files"] = batch.file_count;
  // Names may hold invalid UTF-8, on which a default dump throws; `replace` substitutes U+FFFD.
  // Indent -1 keeps everything on one line.
  return description.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::string encode_incoming_request(const ReceivedBatch& batch, std::string_view peer_id_hex,
                                    uint64_t request_id) {
  return util::base64url_encode(incoming_request_json(batch, peer_id_hex, request_id));
}

}  // namespace engine
