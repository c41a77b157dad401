// Typed texts worded at publication.
#include "ui/localisation/wording.h"

#include <ostream>

#include "ui/localisation/localisation.h"

namespace ui {
namespace {

// The separator is itself a catalog key: `source_text` uses it as written, `in` looks up its
// translation first.
constexpr std::string_view kSeparator = "：";

}  // namespace

Wording Wording::sentence(std::string_view source, std::vector<Wording> values) {
  Wording wording;
  wording.form_ = Form::Sentence;
  wording.text_ = std::string(source);
  wording.values_ = std::move(values);
  return wording;
}

Wording Wording::sentence(std::string_view source, const std::vector<std::string>& values) {
  std::vector<Wording> shown;
  shown.reserve(values.size());
  // As labels, the values still follow the language: a stored "未知设备" is translated inside the
  // sentence, a device's own name is not.
  for (const auto& value : values) shown.push_back(label(value));
  return sentence(source, std::move(shown));
}

Wording Wording::verbatim(std::string text) {
  Wording wording;
  wording.text_ = std::move(text);
  return wording;
}

Wording Wording::label(std::string text) {
  Wording wording;
  wording.form_ = Form::Label;
  wording.text_ = std::move(text);
  return wording;
}

Wording Wording::joined(std::vector<Wording> parts) {
  // A single part is returned unwrapped, so it compares equal to the same text never joined. No
  // parts give an empty text.
  if (parts.size() == 1) return std::move(parts.front());
  Wording wording;
  wording.form_ = Form::Joined;
  wording.values_ = std::move(parts);
  return wording;
}

std::string Wording::source_text() const {
  switch (form_) {
    case Form::Verbatim:
    case Form::Label:
      return text_;
    case Form::Sentence: {
      if (values_.empty()) return text_;
      std::vector<std::string> values;
      for (const auto& value : values_) values.push_back(value.source_text());
      return format_translation(text_, values);
    }
    case Form::Joined:
      break;
  }
  std::string text;
  for (const auto& part : values_) {
    // Decided by the text built so far, not by the part: "" and "a" give "a", while "a" and ""
    // give "a：".
    if (!text.empty()) text += kSeparator;
    text += part.source_text();
  }
  return text;
}

std::string Wording::in(std::string_view language) const {
  switch (form_) {
    case Form::Verbatim:
      return text_;
    case Form::Label:
      return shown_label(language, text_);
    case Form::Sentence: {
      if (values_.empty()) return text_.empty() ? std::string() : ui_text(language, text_);
      std::vector<std::string> values;
      // The values are worded first, in the same language, then placed in the translated template.
      // `ui_format` also reads them to choose a singular form, so a count must arrive as plain
      // decimal digits, such as "1".
      for (const auto& value : values_) values.push_back(value.in(language));
      return ui_format(language, text_, values);
    }
    case Form::Joined:
      break;
  }
  const std::string separator = ui_text(language, kSeparator);
  std::string text;
  for (const auto& part : values_) {
    if (!text.empty()) text += separator;
    text += part.in(language);
  }
  return text;
}

bool Wording::empty() const {
  // A joined text keeps nothing in `text_`, and a sentence with values depends on them, so both
  // have to be built before they can be judged.
  if (form_ == Form::Verbatim || form_ == Form::Label || values_.empty()) return text_.empty();
  return source_text().empty();
}

// Streams the source form, so the output is the same in every UI language.
std::ostream& operator<<(std::ostream& out, const Wording& wording) {
  return out << wording.source_text();
}

}  // namespace ui
