// A text of the window kept as what it says, not as words: a sentence of the window's own (its
// source text, the key of the translation catalogs) with its values, an engine failure's detail
// as its phrases, or a text shown as it is (a name, a path, the engine's own words). The state
// keeps these; the words are chosen only when a pass publishes them, in that pass's language.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Wording {
 public:
  // The empty text.
  Wording() = default;
  // A sentence of the window's own without values ("就绪").
  Wording(const char* source) : form_(Form::Sentence), text_(source) {}  // NOLINT: implicit

  // A sentence of the window's own whose placeholders ("{0}", "{}") take the values.
  static Wording sentence(std::string_view source, std::vector<Wording> values = {});
  // The same with values that are names or labels (`label`).
  static Wording sentence(std::string_view source, const std::vector<std::string>& values);
  // A text shown as it is, in every language.
  static Wording verbatim(std::string text);
  // A name as the glue stores it: a device's or a file's own name as it is, a label of the
  // window's own ("未知设备", "配对码 {}") in the language (`shown_label`).
  static Wording label(std::string text);
  // Parts joined by the window's separator "：" (an engine failure's detail, outermost first).
  static Wording joined(std::vector<Wording> parts);

  // The text in the window's source language (Simplified Chinese): what it stands for, and what
  // a record on disk keeps.
  std::string source_text() const;
  // The words in the language (a setting or a language code).
  std::string in(std::string_view language) const;

  bool empty() const;
  void clear() { *this = Wording(); }

  bool operator==(const Wording&) const = default;
  // Whether it stands for the source text.
  bool operator==(std::string_view source) const { return source_text() == source; }
  bool operator==(const char* source) const { return source_text() == std::string_view(source); }
  bool operator==(const std::string& source) const { return source_text() == source; }

 private:
  enum class Form : uint8_t { Verbatim, Label, Sentence, Joined };
  Form form_ = Form::Verbatim;
  std::string text_;
  std::vector<Wording> values_;
};

std::ostream& operator<<(std::ostream& out, const Wording& wording);

}  // namespace ui
