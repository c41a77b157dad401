// One item of a history record: what was sent or received under which name.
#pragma once

#include <string>

namespace ui {

struct HistoryItemRecord {
  std::string name;
  std::string original_name;  // the name before renaming; empty when it was not renamed
  std::string kind;
  std::string path;
  std::string text;  // content of a text item
  bool operator==(const HistoryItemRecord&) const = default;
};

}  // namespace ui
