// The JSON library's value type, parser, lexer and serializer are templates that every unit
// reading or writing JSON would generate anew (about half of a small unit's code and a third of
// its compile time). They are generated once, in json_instances.cpp, and every other unit that
// sees this header refers to that copy. The precompiled headers include it; a unit without them
// generates its own copy, which is only slower.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

// The iterator over a mutable value is left out: its conversions from the constant iterator do
// not compile for every member, and it is small.
#define KAVRI_JSON_INSTANCES(kind)                                                            \
  kind template class nlohmann::basic_json<>;                                                 \
  kind template class nlohmann::basic_json<nlohmann::ordered_map>;                            \
  kind template class std::vector<nlohmann::json>;                                            \
  kind template class nlohmann::detail::iter_impl<const nlohmann::json>;                      \
  kind template class nlohmann::detail::serializer<nlohmann::json>;                           \
  kind template class nlohmann::detail::serializer<nlohmann::ordered_json>;                   \
  kind template class nlohmann::detail::json_sax_dom_parser<nlohmann::json>;                  \
  kind template class nlohmann::detail::json_sax_dom_callback_parser<nlohmann::json>;         \
  kind template class nlohmann::detail::lexer<                                                \
      nlohmann::json, nlohmann::detail::iterator_input_adapter<std::string::const_iterator>>; \
  kind template class nlohmann::detail::lexer<                                                \
      nlohmann::json, nlohmann::detail::iterator_input_adapter<const char*>>;                 \
  kind template class nlohmann::detail::parser<                                               \
      nlohmann::json, nlohmann::detail::iterator_input_adapter<std::string::const_iterator>>; \
  kind template class nlohmann::detail::parser<                                               \
      nlohmann::json, nlohmann::detail::iterator_input_adapter<const char*>>;

KAVRI_JSON_INSTANCES(extern)
