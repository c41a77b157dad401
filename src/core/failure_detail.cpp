// The known phrases of the engine's error chains and the parts of a chain.
#include "core/failure_detail.h"

#include <array>
#include <optional>

namespace engine::events {

namespace {

// The phrases of the transfer paths (reading, writing and committing items, the connection and
// its streams, the peer's answers and the waits for them), of the service calls, of the staging
// area's upload and of the engine's plan. Codes are what a reader keys on: they
// never change meaning, and a phrase whose words change keeps its code.
constexpr std::array kPhrases{
    DetailPhrase{"read_item_body", "read item body"},
    DetailPhrase{"write_item_body", "write item body"},
    DetailPhrase{"connection_lost", "connection lost"},
    DetailPhrase{"timed_out", "timed out"},
    DetailPhrase{"closed", "closed"},
    DetailPhrase{"closed_by_peer", "closed by peer: {} (code {})"},
    DetailPhrase{"peer_transport_error", "peer closed the connection with transport error {}"},
    DetailPhrase{"handshake_failed", "handshake failed"},
    DetailPhrase{"transport_error", "transport error"},
    DetailPhrase{"input_file_unavailable", "input file unavailable: {}"},
    DetailPhrase{"source_file_changed", "source file changed while sending: {}"},
    DetailPhrase{"send_item_hash", "send streamed item hash"},
    DetailPhrase{"open_stream", "open stream"},
    DetailPhrase{"accept_stream", "accept stream"},
    DetailPhrase{"finish_stream", "finish stream"},
    DetailPhrase{"stream_ended_early", "stream ended early"},
    DetailPhrase{"verification_timed_out", "timed out waiting for receiver verification"},
    DetailPhrase{"gone_before_verification", "receiver disconnected before final verification"},
    DetailPhrase{"verdict_timed_out", "timed out waiting for receiver verdict"},
    DetailPhrase{"approval_timed_out", "timed out waiting for receiver approval"},
    DetailPhrase{"gone_during_approval", "receiver disconnected while waiting for approval"},
    DetailPhrase{"deadline_elapsed", "deadline has elapsed"},
    DetailPhrase{"cancelled_by_sender", "transfer cancelled by sender"},
    DetailPhrase{"cancelled_by_receiver", "transfer cancelled by receiver"},
    DetailPhrase{"receiver_cancelled", "receiver cancelled transfer"},
    DetailPhrase{"receiver_declined", "receiver declined the transfer"},
    DetailPhrase{"receiver_no_space", "receiver does not have enough free space for the transfer"},
    DetailPhrase{"receiver_space_unchecked",
                 "receiver could not check its free space for the transfer"},
    DetailPhrase{"sender_gone_during_approval",
                 "sender disconnected while waiting for receive approval"},
    DetailPhrase{"commit_file", "commit verified file {}"},
    DetailPhrase{"create_directory", "create directory {}"},
    DetailPhrase{"create_receive_directory", "create receive directory {}"},
    DetailPhrase{"write_receive_directory", "write into receive directory {}"},
    DetailPhrase{"resolve_receive_directory", "resolve receive directory {}"},
    DetailPhrase{"open_partial", "open resumable partial {}"},
    DetailPhrase{"sync_folder_of", "sync folder of {}"},
    DetailPhrase{"item_incomplete", "receive ended before the item was complete"},
    DetailPhrase{"connect", "connect"},
    DetailPhrase{"dial", "dial {}"},
    DetailPhrase{"no_answer_within", "no answer within {}s"},
    DetailPhrase{"no_usable_address", "no usable address"},
    DetailPhrase{"connect_sender_room", "connect to sender room"},
    DetailPhrase{"sender_closed_early", "sender closed before starting the transfer"},
    DetailPhrase{"sender_closed_room", "sender closed the room"},
    DetailPhrase{"room_time_passed", "the room's 10 minutes have passed"},
    DetailPhrase{"receiver_endpoint_closed", "receiver endpoint closed"},
    DetailPhrase{"relay_closed", "relay connection closed"},
    DetailPhrase{"relay_closed_by_peer", "relay connection closed by the other side"},
    DetailPhrase{"incoming_handshake", "incoming connection handshake"},
    DetailPhrase{"rendezvous_url_scheme", "rendezvous URL must start with http:// or https://: {}"},
    DetailPhrase{"build_http_client", "build service HTTP client"},
    DetailPhrase{"identity_offline", "identity code {} is offline (last seen {} seconds ago)"},
    DetailPhrase{"identity_not_found", "identity code {} not found"},
    DetailPhrase{"identity_taken", "identity code {} already exists"},
    DetailPhrase{"identity_unreachable", "identity service unreachable ({})"},
    DetailPhrase{"rendezvous_unreachable", "rendezvous unreachable ({})"},
    DetailPhrase{"room_not_found", "room {} not found or expired (rooms live 10 minutes)"},
    DetailPhrase{"no_current_ticket", "identity response has no current ticket"},
    DetailPhrase{"ticket_other_endpoint",
                 "identity service returned a ticket for a different endpoint ID"},
    DetailPhrase{"failed_after_attempts", "{} failed after {} attempts"},
    DetailPhrase{"failed_on_backup", "{} failed on the backup service"},
    DetailPhrase{"query_staging_capabilities", "query staging capabilities"},
    DetailPhrase{"capabilities_request_failed", "capabilities request failed"},
    DetailPhrase{"create_private_staging_folder", "create private staging folder"},
    DetailPhrase{"staging_zip_failed", "staging ZIP worker failed"},
    DetailPhrase{"staging_extractor_failed", "staging package extractor failed"},
    DetailPhrase{"inspect_file_for_staging", "inspect file for staging"},
    DetailPhrase{"inspect_staging_source", "inspect staging source {}"},
    DetailPhrase{"read_staging_package_source", "read staging package source {}"},
    DetailPhrase{"create_staging_zip", "create temporary staging ZIP"},
    DetailPhrase{"serialize_staging_metadata", "serialize staging metadata"},
    DetailPhrase{"open_staging_source", "open source file for staging"},
    DetailPhrase{"create_encrypted_staging_file", "create encrypted staging file"},
    DetailPhrase{"create_staging_cipher", "create staging file cipher"},
    DetailPhrase{"read_staging_source", "read source file for staging"},
    DetailPhrase{"write_encrypted_staging_file", "write encrypted staging file"},
    DetailPhrase{"staging_source_changed", "source file changed while it was being encrypted"},
    DetailPhrase{"receiver_key_invalid", "receiver endpointId is not a valid Ed25519 public key"},
    DetailPhrase{"request_staging_upload", "request staging upload location"},
    DetailPhrase{"staging_upload_request_failed", "staging upload request failed"},
    DetailPhrase{"invalid_staging_upload_response", "invalid staging upload response"},
    DetailPhrase{"upload_staging_file", "upload encrypted staging file to storage"},
    DetailPhrase{"encrypted_upload_failed", "encrypted staging upload failed"},
    DetailPhrase{"confirm_staging_upload", "confirm staging upload"},
    DetailPhrase{"staging_confirmation_failed", "staging upload confirmation failed"},
    DetailPhrase{"read_staging_folder", "read staging folder {}"},
    DetailPhrase{
        "lan_only_no_room",
        "LAN-only mode cannot create an internet pairing room; use LAN device discovery instead"},
    DetailPhrase{"lan_only_no_remote_room",
                 "LAN-only mode cannot receive through a remote pairing room; use LAN device "
                 "discovery instead"},
    DetailPhrase{
        "lan_only_no_code",
        "LAN-only mode cannot resolve a remote pairing code; select a device discovered over LAN"},
    DetailPhrase{"identity_changed",
                 "paired device identity changed; verify the receive code again"},
    DetailPhrase{"no_files_selected", "sender did not select any files"},
    // Last, so that every phrase that ends in "failed" is matched first.
    DetailPhrase{"call_failed", "{} failed"},
};

}  // namespace

// The span views the constexpr table, whose entries are string literals, so it stays valid for the
// whole run and a caller neither owns nor copies anything. The entries come in the order in which
// append_detail_parts tries them.
std::span<const DetailPhrase> detail_phrases() {
  return kPhrases;
}

// Walks template and text side by side, cutting the matched front off both views, and copies out
// whatever stands where the template has a hole. For "closed by peer: {} (code {})" and "closed by
// peer: done (code 7)", the head "closed by peer: " is cut, " (code " is found at offset 4 and
// gives "done", and the closing ")" leaves "7". The values are strings of their own, so they
// outlive the views passed in.
std::optional<std::vector<std::string>> phrase_values(std::string_view english,
                                                      std::string_view text) {
  std::vector<std::string> values;
  size_t hole = english.find("{}");
  // A template without holes must equal the text exactly. The match then returns an engaged
  // optional holding an empty vector, which callers must tell apart from nullopt, the answer for
  // no match.
  if (hole == std::string_view::npos) {
    if (english != text) return std::nullopt;
    return values;
  }
  // The words before the first hole are anchored at the start of the text. They are empty for a
  // template such as "{} failed", and then every text passes this check and the later literals
  // decide.
  std::string_view head = english.substr(0, hole);
  if (!text.starts_with(head)) return std::nullopt;
  english.remove_prefix(hole + 2);
  text.remove_prefix(head.size());
  // On each pass both views stand just behind a hole: the template at the words that follow it,
  // the text at the first character of its value. Each pass either returns or uses up one more
  // hole, so the loop ends with the template.
  while (true) {
    hole = english.find("{}");
    std::string_view literal = english.substr(0, hole);
    // No further hole means this is the last value. The text must be strictly longer than the
    // closing words, so that the value is not empty: with "no answer within {}s", the rest "30s"
    // gives "30", while a bare "s" does not match.
    if (hole == std::string_view::npos) {
      // The last value runs up to the template's closing words.
      if (text.size() <= literal.size() || !text.ends_with(literal)) return std::nullopt;
      // A template that ends in its hole has no closing words, so this value takes all the
      // remaining text, including any ": " within it.
      values.emplace_back(text.substr(0, text.size() - literal.size()));
      return values;
    }
    // Searching from offset 1 keeps at least one character for the value. The earliest occurrence
    // is taken, so a value before another hole is as short as it can be.
    size_t at = text.find(literal, 1);
    // Two holes with nothing between them give no place to split the text, so such a template
    // never matches.
    if (literal.empty() || at == std::string_view::npos) return std::nullopt;
    values.emplace_back(text.substr(0, at));
    text.remove_prefix(at + literal.size());
    english.remove_prefix(hole + 2);
  }
}

// Tries three readings in turn: the whole phrase as a known one, a known phrase followed by ": "
// and a rest, and plain text. "connect: timed out" matches nothing as a whole, so it becomes the
// part "connect" and then, through the recursion, "timed_out". Parts are added behind those
// already in the vector.
void append_detail_parts(std::string_view phrase, std::vector<DetailPart>& parts) {
  // The first entry that matches wins, so the order of the table matters: "handshake failed" gets
  // its own code only because its entry precedes "{} failed", which would also accept it with the
  // value "handshake".
  for (const auto& known : kPhrases) {
    if (auto values = phrase_values(known.english, phrase)) {
      parts.push_back({std::string(known.code), std::move(*values)});
      return;
    }
  }
  for (const auto& known : kPhrases) {
    // Only phrases without values can act as a prefix here, since their length is fixed and shows
    // where the rest begins.
    if (known.english.find("{}") != std::string_view::npos) continue;
    // The size check demands at least one character after ": ", so the recursion receives a
    // shorter, non-empty phrase and must end. Requiring the separator keeps "connect" from
    // matching the front of "connection lost".
    if (phrase.size() > known.english.size() + 2 && phrase.starts_with(known.english) &&
        phrase.substr(known.english.size()).starts_with(": ")) {
      parts.push_back({std::string(known.code)});
      append_detail_parts(phrase.substr(known.english.size() + 2), parts);
      return;
    }
  }
  // An empty phrase adds no part at all.
  if (!phrase.empty()) parts.push_back({.text = std::string(phrase)});
}

// The number of parts need not equal the number of frames: an empty message gives none, and one
// message holding several known phrases gives several.
std::vector<DetailPart> detail_parts(const util::Error& error) {
  std::vector<DetailPart> parts;
  for (const auto& frame : error.frames()) {
    // The system's own words for an error code are kept as the system wrote them.
    if (frame.os_error) {
      // Such a message skips the phrase table, so system text that happens to read like a known
      // phrase still gets no code.
      if (!frame.message.empty()) parts.push_back({.text = frame.message});
    } else {
      append_detail_parts(frame.message, parts);
    }
  }
  return parts;
}

// A part with nothing in it becomes an empty object, and from_json turns each missing key back
// into an empty field, so a part survives the round trip unchanged.
void to_json(nlohmann::json& j, const DetailPart& part) {
  // Only the fields a part holds: a known phrase has no text, a part as written no code.
  j = nlohmann::json::object();
  if (!part.code.empty()) j["code"] = part.code;
  if (!part.values.empty()) j["values"] = part.values;
  if (!part.text.empty()) j["text"] = part.text;
}

void from_json(const nlohmann::json& j, DetailPart& part) {
  // Without this check a string or number would pass as an empty part, because find on a value
  // that is no object just returns end(). The exception is of the library's own type, like the one
  // get throws for a field of the wrong type.
  if (!j.is_object()) throw nlohmann::json::type_error::create(302, "not an object", &j);
  // Clears what the caller's part held before, so that a key absent from the JSON leaves its field
  // empty instead of keeping an old value.
  part = DetailPart{};
  if (auto code = j.find("code"); code != j.end()) part.code = code->get<std::string>();
  if (auto values = j.find("values"); values != j.end())
    part.values = values->get<std::vector<std::string>>();
  if (auto text = j.find("text"); text != j.end()) part.text = text->get<std::string>();
}

}  // namespace engine::events
