#include "staging/json_read.h"

#include <set>
#include <stdexcept>
#include <vector>

namespace staging {
namespace {

struct DuplicateKey : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string quoted_key(std::string_view key) {
  return "`" + std::string(key) + "`";
}

util::Error missing(std::string_view key) {
  return util::Error("missing field " + quoted_key(key));
}

util::Error wrong_type(std::string_view key, std::string_view expected) {
  return util::Error("invalid type for field " + quoted_key(key) + ": expected " +
                     std::string(expected));
}

}  // namespace

util::Result<nlohmann::json> parse_strict_json(std::string_view text) {
  std::vector<std::set<std::string>> open_objects;
  nlohmann::json::parser_callback_t check = [&](int, nlohmann::json::parse_event_t event,
                                                nlohmann::json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    if (event == Event::object_start) {
      open_objects.emplace_back();
    } else if (event == Event::object_end) {
      if (!open_objects.empty()) open_objects.pop_back();
    } else if (event == Event::key && !open_objects.empty()) {
      std::string key = parsed.get<std::string>();
      if (!open_objects.back().insert(key).second) {
        throw DuplicateKey("duplicate field " + quoted_key(key));
      }
    }
    return true;
  };
  try {
    return nlohmann::json::parse(text, check);
  } catch (const DuplicateKey& e) {
    return util::fail(e.what());
  } catch (const nlohmann::json::exception& e) {
    return util::fail(e.what());
  }
}

util::Result<RecordReader> RecordReader::of(const nlohmann::json& value, std::string_view record) {
  if (!value.is_object()) {
    return util::fail("invalid type: " + std::string(value.type_name()) + ", expected " +
                      std::string(record));
  }
  return RecordReader(value);
}

const nlohmann::json* RecordReader::member(std::string_view key) const {
  auto it = value_->find(key);
  return it == value_->end() ? nullptr : &*it;
}

util::Result<std::string> RecordReader::text(std::string_view key) const {
  const nlohmann::json* m = member(key);
  if (!m) return util::fail(missing(key));
  if (!m->is_string()) return util::fail(wrong_type(key, "a string"));
  return m->get<std::string>();
}

util::Result<std::string> RecordReader::text_or(std::string_view key, std::string fallback) const {
  if (!member(key)) return fallback;
  return text(key);
}

util::Result<uint64_t> RecordReader::integer(std::string_view key, uint64_t max) const {
  const nlohmann::json* m = member(key);
  if (!m) return util::fail(missing(key));
  uint64_t value = 0;
  if (m->is_number_unsigned()) {
    value = m->get<uint64_t>();
  } else if (m->is_number_integer()) {
    return util::fail("invalid value for field " + quoted_key(key) + ": negative integer");
  } else {
    return util::fail(wrong_type(key, "an unsigned integer"));
  }
  if (value > max) {
    return util::fail("invalid value for field " + quoted_key(key) + ": " + std::to_string(value) +
                      " is larger than " + std::to_string(max));
  }
  return value;
}

util::Result<uint64_t> RecordReader::integer_or(std::string_view key, uint64_t fallback) const {
  if (!member(key)) return fallback;
  return integer(key);
}

util::Result<bool> RecordReader::boolean_or(std::string_view key, bool fallback) const {
  const nlohmann::json* m = member(key);
  if (!m) return fallback;
  if (!m->is_boolean()) return util::fail(wrong_type(key, "a boolean"));
  return m->get<bool>();
}

}  // namespace staging
