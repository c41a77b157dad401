#include "util/decimal.h"

namespace util {

namespace {

std::optional<uint64_t> parse_digits(std::string_view text, uint64_t limit) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    uint64_t digit = uint64_t(c - '0');
    if (value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

std::optional<uint64_t> parse_unsigned_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return parse_digits(text, UINT64_MAX);
}

std::optional<int64_t> parse_signed_decimal(std::string_view text) {
  bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || negative)) text.remove_prefix(1);
  auto magnitude = parse_digits(text, negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX));
  if (!magnitude) return std::nullopt;
  return negative ? int64_t(0 - *magnitude) : int64_t(*magnitude);
}

}  // namespace util
