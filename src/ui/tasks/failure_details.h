// An engine failure's detail in the window's words: the engine's parts worded in the window's
// source language when the failure happens, and that wording shown in the window's language.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/failure_detail.h"

namespace ui {

// The source text of the phrase the engine names by the code, with "{0}", "{1}" for its values
// (nothing for a code this desktop does not know).
std::optional<std::string_view> detail_phrase_text(std::string_view code);

// The detail as the window keeps it: each part in its source words with its values, a part the
// engine did not know as written, joined by "："; the engine's chain itself when the failure came
// without parts or with a part this desktop cannot word.
std::string worded_detail(std::string_view chain,
                          std::span<const engine::events::DetailPart> parts);

// A detail the window keeps, in the language: each phrase it knows translated with its values as
// they are, any other part as it is; nothing when no phrase of it is known (a detail stored as the
// engine wrote it, before it came as parts), or, with `from_start`, when it does not begin with
// one (a text that may be the window's own, such as "接收失败：…").
std::optional<std::string> detail_for_display(std::string_view language, std::string_view detail,
                                              bool from_start = false);

}  // namespace ui
