// The user's relay servers: an ordered list of distinct normalised relay URLs, stored joined with
// LF under "customRelays" and, for older readers, the same text under "sendRelay" and "recvRelay".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ui/settings/settings_file.h"
#include "ui/values/row_records.h"

namespace ui {

// Each line of each text in order: trimmed, parsed as a relay URL, normalised; blank lines, lines
// that do not parse and repeats are left out.
std::vector<std::string> merge_relay_settings(std::initializer_list<std::string_view> texts);

std::string join_relay_list(const std::vector<std::string>& relays);

// One row per line that is not blank, holding the trimmed line.
std::vector<RelayRow> relay_rows(std::string_view text);

// Stores the list under "customRelays", "sendRelay" and "recvRelay".
void store_relay_list(SettingsMap& settings, const std::vector<std::string>& relays);

// At start-up: "customRelays" rewritten as its own merged list, or built from "sendRelay" and
// "recvRelay" when absent.
void repair_custom_relays(SettingsMap& settings);

// What editing the relay list on the Settings page came to.
enum class RelayEditResult {
  Added,
  Removed,
  EmptyInput,     // nothing left after trimming
  InvalidUrl,     // the trimmed text is no URL
  AlreadyListed,  // its normalised form is in the list
  Unchanged,      // an index outside the list: nothing to say
};

struct RelayEdit {
  RelayEditResult result = RelayEditResult::Unchanged;
  std::vector<std::string> relays;  // the list to store when it was Added or Removed
  std::string typed;                // the trimmed text that was typed
};

// The relay list after adding `typed` to the list in `settings`; the settings are not changed.
RelayEdit add_relay(const SettingsMap& settings, std::string_view typed);
// The relay list after removing the entry at `index` of the shown list.
RelayEdit remove_relay(const SettingsMap& settings, int32_t index);

// The source text of the notice (EmptyInput, InvalidUrl with "{0}" for the typed text,
// AlreadyListed) or of the Settings feedback (Added, Removed); empty for Unchanged.
std::string_view relay_edit_text(RelayEditResult result);

}  // namespace ui
