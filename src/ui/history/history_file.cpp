/*
 * Converts history records to and from the file's text and repairs received ones while loading.
 * Each field is base64url encoded, so a "|" or line feed inside a value cannot split a line.
 * Loading splits and decodes a line, builds the record, makes its id unique and repairs it if it
 * was received; the list is cut to the limit last. Fields are known by position alone, so
 * history_line and record_of_fields must keep the same order.
 */
#include "ui/history/history_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <system_error>
#include <unordered_set>

#include "ui/values/format.h"
#include "util/encoding.h"
#include "util/utf8.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

// Must match the values listed in history_line: with fewer values the array would still compile
// and end in empty fields. A new field belongs at the end, read behind a size check, so that
// shorter lines still load.
constexpr size_t kFieldCount = 17;

std::string bool_text(bool value) {
  return value ? "true" : "false";
}

// Unsigned decimal with an optional "+"; anything else, or a value past 64 bits, is 0.
uint64_t parse_count(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return 0;
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters: "12x" parses as 12 but stops early, so it counts as
  // 0.
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

std::string names_json(const std::vector<std::string>& names) {
  try {
    // dump throws on invalid UTF-8. The names are then given up for this record, so that the rest
    // of the history can still be written.
    return nlohmann::json(names).dump();
  } catch (const nlohmann::json::exception&) {
    return "[]";
  }
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  for (size_t start = 0;;) {
    size_t at = text.find(separator, start);
    // At the last piece `at` is npos and the oversized length is clamped by substr. There is
    // always at least one piece: "" gives one empty string and "a||b" gives three.
    pieces.emplace_back(text.substr(start, at - start));
    if (at == std::string_view::npos) return pieces;
    start = at + 1;
  }
}

// The pieces of a line that decode, as text; a piece that does not decode leaves no gap.
std::vector<std::string> decoded_fields(std::string_view line) {
  std::vector<std::string> fields;
  for (const std::string& piece : split(line, '|')) {
    auto bytes = util::base64url_decode(piece);
    if (!bytes) continue;
    fields.push_back(utf8::to_valid(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
  }
  return fields;
}

std::vector<std::string> parse_names(const std::string& text) {
  // With exceptions off, broken JSON gives a discarded value, which is not an array and so ends as
  // an empty list.
  auto value = nlohmann::json::parse(text, nullptr, false);
  if (!value.is_array()) return {};
  std::vector<std::string> names;
  for (const auto& entry : value) {
    // One entry that is no string drops the whole list, whereas parse_items skips only the bad
    // entry.
    if (!entry.is_string()) return {};
    names.push_back(entry.get<std::string>());
  }
  return names;
}

std::vector<HistoryItemRecord> parse_items(const std::string& text) {
  auto value = nlohmann::json::parse(text, nullptr, false);
  std::vector<HistoryItemRecord> items;
  if (!value.is_array()) return items;
  for (const auto& entry : value)
    if (auto item = parse_history_item_details(entry)) items.push_back(std::move(*item));
  return items;
}

std::optional<TransferRecord> record_of_fields(const std::vector<std::string>& f, size_t number) {
  // The first eight fields are required. Each later one has a default, so a line that ends sooner
  // still becomes a record.
  if (f.size() < 8) return std::nullopt;
  TransferRecord r;
  r.time_ms = parse_count(f[0]);
  r.direction = direction_from_word(f[1]);
  // Other alone would lose the word that was read, so it is kept beside it.
  if (r.direction == TransferDirection::Other) r.other_direction_word = f[1];
  r.kind = f[2];
  r.title = f[3];
  r.status = f[4];
  r.location = f[5];
  r.success = f[6] == "true";
  r.target = f[7];
  r.bytes = f.size() > 8 ? parse_count(f[8]) : 0;
  r.peer = f.size() > 9 ? f[9] : "未知";
  if (f.size() > 10) r.item_names = parse_names(f[10]);
  // A record of one item named it only in its title; a batch's title ("3 个项目", the receive
  // that failed before any name came) is no item.
  if (r.item_names.empty() && r.kind != "batch") r.item_names = {r.title};
  if (f.size() > 11) r.items = parse_items(f[11]);
  r.cancelled = f.size() > 12 && f[12] == "true";
  r.declined = f.size() > 13 && f[13] == "true";
  // The number is the line's index from 0, so a record without an id on the third line becomes
  // "legacy-2".
  r.id = f.size() > 14 && !f[14].empty() ? f[14] : fmt::format("legacy-{}", number);
  if (f.size() > 15) r.peer_endpoint_id = f[15];
  if (f.size() > 16) r.cancelling_side = f[16];
  return r;
}

// An item's name in the record and the name found on disk that replaces it.
struct Rename {
  std::string old_name;
  std::string new_name;
};

}  // namespace

std::string serialize_history_item_details(const std::vector<HistoryItemRecord>& items) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& item : items)
    list.push_back({{"kind", item.kind},
                    {"name", item.name},
                    {"originalName", item.original_name},
                    {"path", item.path},
                    {"text", item.text}});
  // Invalid UTF-8 is replaced instead of throwing, so one bad name does not lose the item list.
  // The ordered JSON type keeps the keys as inserted.
  return list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<HistoryItemRecord> parse_history_item_details(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  auto text_of = [&](const char* key) -> std::optional<std::string> {
    auto it = value.find(key);
    if (it == value.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto name = text_of("name");
  auto kind = text_of("kind");
  // Without a name or kind the entry is no item; the other three values become "" when absent or
  // not strings.
  if (!name || !kind) return std::nullopt;
  HistoryItemRecord item;
  item.name = *name;
  item.kind = *kind;
  item.original_name = text_of("originalName").value_or("");
  item.path = text_of("path").value_or("");
  item.text = text_of("text").value_or("");
  return item;
}

std::optional<std::string> saved_received_filename(const std::string& path) {
  fs::path p(path);
  // A relative path would be looked up from the current folder and could find an unrelated file.
  if (!p.is_absolute()) return std::nullopt;
  std::error_code error;
  if (!fs::exists(fs::symlink_status(p, error))) return std::nullopt;
  std::string last = p.filename().string();
  // A path ending in a separator has an empty last component and gives no name.
  if (last.empty()) return std::nullopt;
  return safe_display_filename(utf8::to_valid(last));
}

std::string history_line(const TransferRecord& r) {
  const std::string values[kFieldCount] = {std::to_string(r.time_ms),
                                           stored_direction_word(r),
                                           r.kind,
                                           r.title,
                                           r.status,
                                           r.location,
                                           bool_text(r.success),
                                           r.target,
                                           std::to_string(r.bytes),
                                           r.peer,
                                           names_json(r.item_names),
                                           serialize_history_item_details(r.items),
                                           bool_text(r.cancelled),
                                           bool_text(r.declined),
                                           r.id,
                                           r.peer_endpoint_id,
                                           r.cancelling_side};
  std::string line;
  for (size_t i = 0; i < kFieldCount; ++i) {
    if (i) line += '|';
    line += util::base64url_encode(values[i]);
  }
  return line;
}

std::string history_file_text(const std::vector<TransferRecord>& records) {
  std::string text;
  for (size_t i = 0; i < records.size(); ++i) {
    if (i) text += '\n';
    text += history_line(records[i]);
  }
  return text;
}

bool repair_received_record(TransferRecord& r) {
  // The old values are copied before anything changes. Title and status are matched against these
  // copies later, and the return value comes from comparing them with the end state.
  const std::string title = r.title;
  const std::string detail = r.status;
  const std::vector<std::string> names = r.item_names;
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& item : r.items) pairs.emplace_back(item.name, item.original_name);

  // Runs parallel to r.items; an empty slot means that item keeps its name.
  std::vector<std::optional<Rename>> renames(r.items.size());
  bool renamed = false;
  for (size_t i = 0; i < r.items.size(); ++i) {
    HistoryItemRecord& item = r.items[i];
    auto saved = saved_received_filename(item.path);
    // If nothing is at the path, there is no evidence of another name and the item stays as it is.
    if (!saved || *saved == item.name) continue;
    renames[i] = Rename{item.name, *saved};
    renamed = true;
    // An item "a.txt" saved at "/in/a (1).txt" becomes "a (1).txt" with the original name "a.txt".
    // An original name already present is kept, so a second rename does not overwrite the first
    // one.
    if (item.original_name.empty()) item.original_name = safe_display_filename(item.name);
    item.name = *saved;
  }

  bool location_applied = false;
  if (renamed) {
    for (size_t i = 0; i < r.item_names.size(); ++i) {
      std::string& name = r.item_names[i];
      // The same position is tried first. Two items "a.txt" saved as "a (1).txt" and "a (2).txt"
      // therefore each pass on their own new name.
      if (i < renames.size() && renames[i] && renames[i]->old_name == name) {
        name = renames[i]->new_name;
        continue;
      }
      const Rename* only = nullptr;
      int matches = 0;
      for (const auto& rename : renames)
        if (rename && rename->old_name == name) {
          ++matches;
          only = &*rename;
        }
      // Away from its position a name is replaced only if exactly one rename started from it; with
      // two, the right one cannot be told and the name stays.
      if (matches == 1) name = only->new_name;
    }
    // Only with a single listed name can title and status repeat that item's name; any other
    // wording there matches no rename and stays.
    if (r.item_names.size() == 1) {
      auto first_of = [&](const std::string& old) -> const Rename* {
        for (const auto& rename : renames)
          if (rename && rename->old_name == old) return &*rename;
        return nullptr;
      };
      if (const Rename* match = first_of(title)) r.title = match->new_name;
      if (const Rename* match = first_of(detail)) r.status = match->new_name;
    }
  } else if (r.item_names.size() == 1 && r.items.empty()) {
    // Only records from before item details knew no better place for their item than the
    // location; a record with items says where each went.
    auto saved = saved_received_filename(r.location);
    const std::string single = r.item_names.front();
    if (saved && *saved != single) {
      location_applied = true;
      // The text is taken from the status here, before the lines below may replace the status with
      // the saved name.
      r.items.push_back({*saved, safe_display_filename(single), r.kind, r.location,
                         r.kind == "text" ? r.status : std::string()});
      if (r.title == single) r.title = *saved;
      if (r.status == single) r.status = *saved;
      r.item_names.front() = *saved;
    }
  }

  // This runs for each received record, renamed or not. A name altered only here also makes the
  // result true, and load_history then saves the file.
  for (auto& item : r.items) {
    item.name = safe_display_filename(item.name);
    item.original_name = safe_display_filename(item.original_name);
  }
  for (auto& name : r.item_names) name = safe_display_filename(name);
  r.title = safe_display_filename(r.title);
  r.status = safe_display_filename(r.status);

  std::vector<std::pair<std::string, std::string>> after;
  for (const auto& item : r.items) after.emplace_back(item.name, item.original_name);
  return renamed || location_applied || r.title != title || r.status != detail ||
         r.item_names != names || after != pairs;
}

LoadedHistory parse_history_text(std::string_view text) {
  LoadedHistory loaded;
  std::vector<std::string> lines = split(text, '\n');
  // A text ending in a line feed leaves an empty last piece, which is no line.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::unordered_set<std::string> ids;
  for (size_t number = 0; number < lines.size(); ++number) {
    std::string_view line = lines[number];
    // Only a CR that stood before an LF goes; the last line had none after it.
    bool had_line_feed = number + 1 < lines.size() || text.ends_with('\n');
    if (had_line_feed && line.ends_with('\r')) line.remove_suffix(1);
    auto record = record_of_fields(decoded_fields(line), number);
    if (!record) continue;
    std::string chosen = record->id;
    // Three records with the id "x" become "x", "x-1" and "x-2". The loop goes on past a suffixed
    // id that is already taken.
    for (uint64_t n = 1; ids.contains(record->id); ++n)
      record->id = fmt::format("{}-{}", chosen, n);
    ids.insert(record->id);
    // The repair looks at the disk, so loading depends on which received files are still there.
    if (record->direction == TransferDirection::Received && repair_received_record(*record))
      loaded.repaired = true;
    loaded.records.push_back(std::move(*record));
  }
  // Lines run from oldest to newest, so the surplus goes from the front: with a limit of 500, 503
  // records lose the first three.
  if (loaded.records.size() > kHistoryLimit)
    loaded.records.erase(loaded.records.begin(),
                         loaded.records.end() - static_cast<std::ptrdiff_t>(kHistoryLimit));
  return loaded;
}

}  // namespace ui
