// The window layer's language: the markup's compiled-in translation of a UI language code,
// installed on the application and applied to every window at once.
#pragma once

#include <string>
#include <string_view>

#include "util/error.h"

namespace ui {

// Installs the translation of the code ("en", "fr", ..., "zh-CN") in place of the previous one,
// together with the toolkit's own translation of that language where the system has it, and
// re-evaluates every translated text of the windows. Fails when the code has no compiled-in
// translation or no GUI application exists; the previous translation then stays.
util::Result<void> select_window_language(std::string_view code);
// The code of the translation installed last; "zh-CN" before the first selection.
const std::string& window_language();

}  // namespace ui
