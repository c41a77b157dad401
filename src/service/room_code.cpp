#include "service/room_code.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace room {

std::string normalize_code(std::string_view code) {
  // Full case mapping: one character may become several (ß becomes SS).
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(code.data(), static_cast<int32_t>(code.size())));
  text.toUpper(icu::Locale::getRoot());
  std::string upper;
  text.toUTF8String(upper);
  std::string out;
  for (char c : upper) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out.push_back(c);
  }
  return out;
}

bool valid_edit_token(std::string_view token) {
  if (token.size() != 48) return false;
  for (char c : token) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

namespace {

bool upper_letters_and_digits(std::string_view code) {
  for (char c : code) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

bool is_room_code(std::string_view code) {
  return code.size() >= 6 && code.size() <= 8 && upper_letters_and_digits(code);
}

bool is_identity_code(std::string_view code) {
  return code.size() == 10 && upper_letters_and_digits(code);
}

}  // namespace room

namespace service {

SendRoomArgs parse_send_room(const std::vector<std::string>& args) {
  SendRoomArgs out;
  out.consumed.assign(args.size(), false);
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::optional<std::string>* slot = nullptr;
    if (a == "--room") {
      slot = &out.room_code;
    } else if (a == "--rendezvous-url") {
      slot = &out.rendezvous_url;
    } else if (a == "--expected-peer-id") {
      slot = &out.expected_peer_id;
    }
    if (!slot || i + 1 >= args.size()) continue;
    *slot = args[i + 1];
    out.consumed[i] = out.consumed[i + 1] = true;
    ++i;
  }
  return out;
}

}  // namespace service
