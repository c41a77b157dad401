// The glue's translation catalogs as compiled into the program: (language code, JSON text) in the
// order en, fr, it, ja, es, de, ko. The definition is generated at build time from the JSON files
// beside this header.
#pragma once

#include <span>
#include <string_view>
#include <utility>

namespace ui {

std::span<const std::pair<std::string_view, std::string_view>> embedded_catalog_sources();

}  // namespace ui
