#include "ui/discovery/discovery_datagrams.h"

#include <fmt/format.h>

#include <vector>

#include "platform/hardware_model.h"
#include "ui/values/format.h"
#include "util/encoding.h"
#include "util/utf8.h"

namespace ui {
namespace {

constexpr std::string_view kAnnouncementTag = "RARORUVUD2";
constexpr std::string_view kGoodbyeTag = "RARORUVUD_BYE2";
constexpr size_t kNameLimit = 64;
constexpr size_t kModelLimit = 80;

std::vector<std::string_view> split_at_tabs(std::string_view text) {
  std::vector<std::string_view> fields;
  for (;;) {
    size_t tab = text.find('\t');
    fields.push_back(text.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    text.remove_prefix(tab + 1);
  }
}

// The UTF-8 text a strict, unpadded base64url field holds.
std::optional<std::string> decoded_text(std::string_view field) {
  auto bytes = util::base64url_decode(field);
  if (!bytes) return std::nullopt;
  std::string text(bytes->begin(), bytes->end());
  if (!utf8::is_valid(text)) return std::nullopt;
  return text;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string id_prefix(std::string_view device_id) {
  return utf8::encode(utf8::decode_lossy(device_id).substr(0, 6));
}

std::string without_controls(std::string_view text, size_t limit) {
  std::u32string kept;
  for (char32_t c : utf8::decode_lossy(text)) {
    if (kept.size() == limit) break;
    if (!utf8::is_control(c)) kept.push_back(c);
  }
  return utf8::encode(kept);
}

}  // namespace

std::array<std::string, 2> discovery_announcement_packets(std::string_view device_id,
                                                          std::string_view name_base64,
                                                          std::string_view ticket_base64,
                                                          std::string_view model_base64) {
  auto packet = [&](std::string_view type) {
    return fmt::format("{}\t{}\t{}\t{}\t{}\t{}", kAnnouncementTag, device_id, name_base64,
                       ticket_base64, type, model_base64);
  };
  return {packet("mac"), packet("macos")};
}

std::array<std::string, 2> discovery_announcements(std::string_view device_id,
                                                   std::string_view name, std::string_view ticket) {
  return discovery_announcement_packets(device_id, util::base64url_encode(name),
                                        util::base64url_encode(ticket),
                                        util::base64url_encode(local_device_model()));
}

std::string discovery_goodbye(std::string_view device_id) {
  return fmt::format("{}\t{}", kGoodbyeTag, device_id);
}

std::optional<PeerDevice> decode_discovery_peer(std::string_view datagram,
                                                std::string_view own_device_id) {
  if (!utf8::is_valid(datagram)) return std::nullopt;
  auto fields = split_at_tabs(datagram);
  if (fields.size() != 6 || fields[0] != kAnnouncementTag || fields[1] == own_device_id)
    return std::nullopt;
  auto name = decoded_text(fields[2]);
  auto ticket = decoded_text(fields[3]);
  auto model = decoded_text(fields[5]);
  if (!name || !ticket || !model || !ticket->starts_with("kn1.")) return std::nullopt;
  PeerDevice peer;
  peer.device_id = std::string(fields[1]);
  peer.name = display_peer_name(*name, peer.device_id);
  peer.ticket = std::move(*ticket);
  peer.device_type = normalize_discovery_device_type(fields[4]);
  peer.model = safe_display_filename(sanitize_device_model(*model));
  return peer;
}

std::optional<std::string> decode_discovery_bye(std::string_view datagram,
                                                std::string_view own_device_id) {
  if (!utf8::is_valid(datagram)) return std::nullopt;
  auto fields = split_at_tabs(datagram);
  if (fields.size() != 2 || fields[0] != kGoodbyeTag || fields[1].empty() ||
      fields[1] == own_device_id)
    return std::nullopt;
  return std::string(fields[1]);
}

std::string normalize_discovery_device_type(std::string_view word) {
  if (word == "mac" || word == "macos") return "macos";
  if (word == "windows" || word == "windows_pc") return "windows_pc";
  if (word == "android" || word == "phone") return "android";
  if (word == "iphone" || word == "ipad" || word == "linux") return std::string(word);
  return "other";
}

std::string sanitize_device_model(std::string_view text) {
  return std::string(util::trim(without_controls(text, kModelLimit)));
}

const std::string& local_device_model() {
  static const std::string model = sanitize_device_model(platform::hardware_model().value_or(""));
  return model;
}

std::string display_peer_name(std::string_view announced, std::string_view device_id) {
  std::string_view name = util::trim(announced);
  if (name.empty() || equals_ignoring_ascii_case(name, "Kavri Device") ||
      equals_ignoring_ascii_case(name, "Kavri 设备"))
    return "设备 " + id_prefix(device_id);
  // Like a file name, an announced name shows its invisible direction marks as escapes.
  return safe_display_filename(without_controls(name, kNameLimit));
}

}  // namespace ui
