// A failure's detail as parts a reader can word in its own language: each context phrase of an
// error chain this engine knows is named by a code with its variable parts (paths, numbers), and
// any other part (the system's own error text, a peer's words) is kept as written.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/error.h"

namespace engine::events {

// One phrase of a chain: a known phrase's code and values, or, without a code, text as written.
struct DetailPart {
  std::string code{};
  std::vector<std::string> values{};
  std::string text{};
  bool operator==(const DetailPart&) const = default;
};

// A phrase this engine puts into its error chains, in its English form with "{}" for each value.
struct DetailPhrase {
  std::string_view code;
  std::string_view english;
};

// Every known phrase.
std::span<const DetailPhrase> detail_phrases();

// The parts of the error's chain, outermost first.
std::vector<DetailPart> detail_parts(const util::Error& error);
// The parts of one phrase of a chain: a known phrase, a known phrase followed by ": " and more
// phrases, or text as written.
void append_detail_parts(std::string_view phrase, std::vector<DetailPart>& parts);
// The values that fill the English template to give the text, nothing when it does not; every
// value holds at least one character.
std::optional<std::vector<std::string>> phrase_values(std::string_view english,
                                                      std::string_view text);

void to_json(nlohmann::json& j, const DetailPart& part);
void from_json(const nlohmann::json& j, DetailPart& part);

}  // namespace engine::events
