// Decimal numbers written by people and settings files: digits only, no blanks, no overflow.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace util {

// An optional "+", then one or more digits; nothing when the value does not fit.
std::optional<uint64_t> parse_unsigned_decimal(std::string_view text);
// An optional "+" or "-", then one or more digits; nothing when the value does not fit.
std::optional<int64_t> parse_signed_decimal(std::string_view text);

}  // namespace util
