// Engine failures as the window keeps them: the advice for a kind that has some, and the sentence
// that leads a failure of its kind with the engine's own words after it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/failure_detail.h"
#include "ui/localisation/wording.h"
#include "ui/values/failure_kind.h"

namespace ui {

// The source text of the advice for the kind ("" for a kind without advice).
std::string_view failure_advice_text(FailureKind kind);

// The source text of the sentence that leads a failure of the kind ("" for a kind without one).
std::string_view failure_kind_sentence(FailureKind kind);

// The engine's details (the phrases of its parts where it sent them) led by the sentence of their
// kind; the details alone for a kind without a sentence, nothing without details.
Wording failure_with_kind(FailureKind kind, std::string_view detail,
                          std::span<const engine::events::DetailPart> parts = {});

// A failure reason stored as text (a History record keeps its reason in the window's source
// words), in the language: a text of the window's own (a catalog entry or a template filled in,
// a worded detail in it) is translated; any other text is shown as it is.
std::string failure_for_display(std::string_view language, std::string_view reason);

}  // namespace ui
