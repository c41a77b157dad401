#include "engine/send/manifest_summary.h"

#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/engine_events.h"
#include "core/output.h"
#include "util/saturating.h"
#include "util/utf8.h"

namespace engine {
namespace {

using util::saturating_add;

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// JSON already escapes U+0000–U+001F; DEL, the C1 controls and the bidirectional and invisible
// format characters are left raw by the writer but rewritten by the log sanitiser, so they are
// escaped here. They can only occur inside strings, so the whole text can be rewritten.
std::string escape_sanitised(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  for (size_t i = 0; i < json.size();) {
    auto [c, len] = utf8::decode_at(json, i);
    if (utf8::is_control(c) || utf8::is_bidi_or_format(c)) {
      out += fmt::format("\\u{:04x}", uint32_t(c));
    } else {
      out.append(json.substr(i, len));
    }
    i += len;
  }
  return out;
}

}  // namespace

std::string sender_manifest_summary_line(std::span<const PreparedItem> items) {
  // nlohmann::json objects keep their keys sorted, which is the order the line needs.
  nlohmann::json folders = nlohmann::json::array();
  uint64_t folder_item_total = 0;
  std::vector<std::string> prefixes;
  for (const auto& item : items) {
    if (item.kind != ItemKind::Directory || item.path.find('/') != std::string::npos) continue;
    const std::string prefix = item.path + "/";
    uint64_t count = 0, bytes = 0;
    for (const auto& inner : items) {
      if (!starts_with(inner.path, prefix)) continue;
      ++count;
      if (inner.kind == ItemKind::File) bytes = saturating_add(bytes, inner.size);
    }
    folders.push_back({{"item_count", count}, {"name", item.path}, {"total_bytes", bytes}});
    folder_item_total = saturating_add(folder_item_total, count);
    prefixes.push_back(item.path);
  }
  uint64_t total_bytes = 0, total_files = 0, total_images = 0, total_text_bytes = 0;
  uint64_t loose = 0;
  for (const auto& item : items) {
    total_bytes = saturating_add(total_bytes, item.size);
    if (item.kind == ItemKind::File) ++total_files;
    if (item.kind == ItemKind::Image) ++total_images;
    if (item.kind == ItemKind::Text) total_text_bytes = saturating_add(total_text_bytes, item.size);
    if (item.kind == ItemKind::Directory) continue;
    const bool inside = std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) {
      return item.path == p || starts_with(item.path, p + "/");
    });
    if (!inside) ++loose;
  }
  const uint64_t total_projects =
      prefixes.empty() ? uint64_t(items.size()) : saturating_add(folder_item_total, loose);
  nlohmann::json summary = {
      {"folders", std::move(folders)},    {"total_bytes", total_bytes},
      {"total_files", total_files},       {"total_images", total_images},
      {"total_projects", total_projects}, {"total_text_bytes", total_text_bytes},
  };
  const std::string json = summary.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return "sender-manifest-summary\t" + escape_sanitised(json);
}

void log_sender_manifest_summary(std::span<const PreparedItem> items) {
  const std::string line = sender_manifest_summary_line(items);
  log_line(line);
  if (events::event_lines_wanted())
    events::print(events::send_summary_of(nlohmann::json::parse(line.substr(line.find('\t') + 1))));
}

}  // namespace engine
