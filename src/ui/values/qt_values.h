// The glue's values as Qt takes them: texts as QString, counts as the int of Qt's models.
#pragma once

#include <QString>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string>

namespace ui {

inline QString qt(const std::string& text) {
  return QString::fromStdString(text);
}

inline int capped(size_t count) {
  return static_cast<int>(std::min<size_t>(count, INT_MAX));
}

}  // namespace ui
