// Pairing and identity codes as typed, edit tokens, and the room options of the send command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace room {

// Upper-cases the code (full Unicode case mapping) and drops every character that is not an ASCII
// letter or digit.
std::string normalize_code(std::string_view code);
// Exactly 48 hexadecimal digits.
bool valid_edit_token(std::string_view token);
// 6 to 8 characters of A–Z and 0–9: a room code as it may go into a URL path.
bool is_room_code(std::string_view code);
// Exactly 10 characters of A–Z and 0–9: an identity code as a normalised code gives it.
bool is_identity_code(std::string_view code);

}  // namespace room

namespace service {

struct SendRoomArgs {
  std::optional<std::string> room_code;
  std::optional<std::string> rendezvous_url;
  std::optional<std::string> expected_peer_id;
  std::vector<bool> consumed;  // one mark per argument word
};

// Finds "--room", "--rendezvous-url" and "--expected-peer-id" (each with the word after it) in the
// words after the subcommand; a later occurrence replaces an earlier one.
SendRoomArgs parse_send_room(const std::vector<std::string>& args);

}  // namespace service
