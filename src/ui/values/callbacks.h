// What the shell hands the desktop glue: its lifecycle-log writer and its translation of source
// texts into the user's language.
#pragma once

#include <QString>

#include <functional>
#include <string>

namespace ui {

using LogLine = std::function<void(const std::string&)>;
using Translate = std::function<QString(const QString&)>;

}  // namespace ui
