/*
 * Reads and edits relay lists, which the settings hold as text with one URL per line.
 * `merge_relay_settings` turns such text into a list of valid, distinct URLs and `join_relay_list`
 * turns a list back into text. `add_relay` and `remove_relay` only compute a new list; the
 * settings change when it is passed to `store_relay_list`.
 */
#include "ui/settings/relay_settings.h"

#include <algorithm>

#include "p2p/relay_url.h"
#include "util/encoding.h"

namespace ui {

namespace {

// "a\nb" gives "a" and "b". Because of `<=`, empty text or a trailing newline still gives one
// empty line, which both visitors skip.
template <typename Visit>
void for_each_line(std::string_view text, Visit&& visit) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    visit(text.substr(start, end - start));
    start = end + 1;
  }
}

// The view points into the map and holds only until that entry changes. A missing key reads as
// empty.
std::string_view setting_or_empty(const SettingsMap& settings, const std::string& key) {
  auto found = settings.find(key);
  return found == settings.end() ? std::string_view() : std::string_view(found->second);
}

}  // namespace

std::vector<std::string> merge_relay_settings(std::initializer_list<std::string_view> texts) {
  std::vector<std::string> relays;
  for (std::string_view text : texts) {
    for_each_line(text, [&](std::string_view line) {
      std::string_view trimmed = util::trim(line);
      if (trimmed.empty()) return;
      auto url = p2p::RelayUrl::parse(trimmed);
      if (!url) return;
      // Compares the parsed form, so spellings that parse to the same text count once; the first
      // one keeps its place.
      if (std::find(relays.begin(), relays.end(), url->str()) == relays.end()) {
        relays.push_back(url->str());
      }
    });
  }
  return relays;
}

std::string join_relay_list(const std::vector<std::string>& relays) {
  std::string text;
  for (size_t i = 0; i < relays.size(); ++i) {
    if (i > 0) text += '\n';
    text += relays[i];
  }
  return text;
}

// Neither validates nor removes duplicates, so row positions match those `remove_relay` counts
// only when the text is already in merged form.
std::vector<RelayRow> relay_rows(std::string_view text) {
  std::vector<RelayRow> rows;
  for_each_line(text, [&](std::string_view line) {
    std::string_view trimmed = util::trim(line);
    if (trimmed.empty()) return;
    RelayRow row;
    row.url = QString::fromUtf8(trimmed.data(), qsizetype(trimmed.size()));
    rows.push_back(std::move(row));
  });
  return rows;
}

void store_relay_list(SettingsMap& settings, const std::vector<std::string>& relays) {
  std::string text = join_relay_list(relays);
  settings["customRelays"] = text;
  settings["sendRelay"] = text;
  settings["recvRelay"] = std::move(text);
}

void repair_custom_relays(SettingsMap& settings) {
  auto custom = settings.find("customRelays");
  // A present key wins even when its text is empty, so a cleared list is not refilled from the
  // send and receive relays.
  std::vector<std::string> relays =
      custom != settings.end() ? merge_relay_settings({custom->second})
                               : merge_relay_settings({setting_or_empty(settings, "sendRelay"),
                                                       setting_or_empty(settings, "recvRelay")});
  settings["customRelays"] = join_relay_list(relays);
}

RelayEdit add_relay(const SettingsMap& settings, std::string_view typed) {
  RelayEdit edit;
  // Kept on failure too, so the caller still has the rejected text.
  edit.typed = std::string(util::trim(typed));
  if (edit.typed.empty()) {
    edit.result = RelayEditResult::EmptyInput;
    return edit;
  }
  auto url = p2p::RelayUrl::parse(edit.typed);
  if (!url) {
    edit.result = RelayEditResult::InvalidUrl;
    return edit;
  }
  // From here on the edit carries the current list, also when the URL turns out to be listed
  // already.
  edit.relays = merge_relay_settings({setting_or_empty(settings, "customRelays")});
  if (std::find(edit.relays.begin(), edit.relays.end(), url->str()) != edit.relays.end()) {
    edit.result = RelayEditResult::AlreadyListed;
    return edit;
  }
  edit.relays.push_back(url->str());
  edit.result = RelayEditResult::Added;
  return edit;
}

// The index counts entries of the merged list, not raw lines. With two relays, 0 and 1 remove one;
// 2 or -1 returns with the result untouched.
RelayEdit remove_relay(const SettingsMap& settings, int32_t index) {
  RelayEdit edit;
  if (index < 0) return edit;
  edit.relays = merge_relay_settings({setting_or_empty(settings, "customRelays")});
  if (size_t(index) >= edit.relays.size()) return edit;
  edit.relays.erase(edit.relays.begin() + index);
  edit.result = RelayEditResult::Removed;
  return edit;
}

std::string_view relay_edit_text(RelayEditResult result) {
  switch (result) {
    case RelayEditResult::Added:
      return "中继服务器已添加。";
    case RelayEditResult::Removed:
      return "中继服务器已删除。";
    case RelayEditResult::EmptyInput:
      return "请输入中继服务器 URL。";
    case RelayEditResult::InvalidUrl:
      // The placeholder is returned as it stands; filling it in is left to the caller.
      return "中继服务器地址无效：{0}";
    case RelayEditResult::AlreadyListed:
      return "该中继服务器已添加。";
    case RelayEditResult::Unchanged:
      break;
  }
  return {};
}

}  // namespace ui
