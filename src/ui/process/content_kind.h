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

}  // namespace ui
