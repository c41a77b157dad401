// Strict reading of the JSON records that staging receives: a key given twice is refused, a
// required member must be present, and every member must have its JSON type (integers unsigned,
// within their range); members not asked for are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/error.h"

namespace staging {

// The parsed text; duplicated keys and anything but white space after the value are errors.
util::Result<nlohmann::json> parse_strict_json(std::string_view text);

// Reads the members of one record; `record` names it in errors ("struct UploadLocation").
class RecordReader {
 public:
  static util::Result<RecordReader> of(const nlohmann::json& value, std::string_view record);

  util::Result<std::string> text(std::string_view key) const;
  util::Result<std::string> text_or(std::string_view key, std::string fallback) const;
  util::Result<uint64_t> integer(std::string_view key, uint64_t max = UINT64_MAX) const;
  util::Result<uint64_t> integer_or(std::string_view key, uint64_t fallback) const;
  util::Result<bool> boolean_or(std::string_view key, bool fallback) const;
  // The member, when present (null counts as present and is judged by the caller).
  const nlohmann::json* member(std::string_view key) const;

 private:
  explicit RecordReader(const nlohmann::json& value) : value_(&value) {}
  const nlohmann::json* value_;
};

}  // namespace staging
