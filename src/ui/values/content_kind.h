// The kind of one transferred item, as the desktop keeps it on send-list items and task rows.
#pragma once

#include <cstdint>
#include <string_view>

namespace ui {

struct ContentKind {
  enum Value : uint8_t { File = 0, Folder = 1, Text = 2, Image = 3 };

  // An engine kind word, compared exactly: unknown words (also "file" and "") are files.
  static constexpr ContentKind from_wire(std::string_view word) {
    if (word == "text") return {Text};
    if (word == "image" || word == "clipboard-image") return {Image};
    if (word == "folder" || word == "directory") return {Folder};
    return {File};
  }

  constexpr ContentKind() = default;
  constexpr ContentKind(Value v) : value(v) {}
  constexpr operator Value() const { return value; }

  Value value = File;
};

// Where a kind's word goes: the history's records and items word an image "clipboard-image", as
// the engine words its item lines (their readers take "image" and "directory" as well,
// `ContentKind::from_wire`); a task card's item row words it "image", the key of its icon glyph
// and of the name the row shows.
enum class KindWordFor { History, ItemRow };

constexpr const char* kind_word(ContentKind kind, KindWordFor use) {
  switch (kind) {
    case ContentKind::Folder:
      return "folder";
    case ContentKind::Text:
      return "text";
    case ContentKind::Image:
      return use == KindWordFor::History ? "clipboard-image" : "image";
    case ContentKind::File:
      break;
  }
  return "file";
}

}  // namespace ui
