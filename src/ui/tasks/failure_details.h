// An engine failure's detail as the window keeps it (the phrases of the window's own that the
// engine's parts name, worded only when shown), and a detail stored as text shown in a language.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/failure_detail.h"
#include "ui/localisation/wording.h"

namespace ui {

// The source text of the phrase the engine names by the code, with "{0}", "{1}" for its values
// (nothing for a code this desktop does not know).
std::optional<std::string_view> detail_phrase_text(std::string_view code);

// The detail as the window keeps it: each part the phrase it names with its values, a part the
// engine did not know as written, joined by "："; the engine's chain itself when the failure came
// without parts or with a part this desktop cannot word.
Wording worded_detail(std::string_view chain, std::span<const engine::events::DetailPart> parts);

// A detail stored as text (a History record's reason, in the window's source words), in the
// language: each phrase it knows translated with its values as they are, any other part as it
// is; nothing when no phrase of it is known (a detail stored as the engine wrote it, before it
// came as parts), or, with `from_start`, when it does not begin with one (a text that may be the
// window's own, such as "接收失败：…").
std::optional<std::string> detail_for_display(std::string_view language, std::string_view detail,
                                              bool from_start = false);

}  // namespace ui
