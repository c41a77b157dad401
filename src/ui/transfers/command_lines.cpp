#include "ui/transfers/command_lines.h"

#include <nlohmann/json.hpp>

#include <limits>

#include "ui/devices/codes.h"
#include "util/decimal.h"
#include "util/encoding.h"
#include "util/utf8.h"

namespace ui {
namespace {

// A port setting: an optional "+" and digits only, within 16 bits; else 0.
uint16_t port_setting(const AppState& state, const char* key) {
  auto value = util::parse_unsigned_decimal(state.setting(key));
  if (!value || *value > std::numeric_limits<uint16_t>::max()) return 0;
  return static_cast<uint16_t>(*value);
}

void append_rendezvous(Arguments& args, const AppState& state, const char* key) {
  std::string url = std::string(util::trim(state.setting(key)));
  if (url.empty()) return;
  args.push_back("--rendezvous-url");
  args.push_back(std::move(url));
}

// The tail shared by both kinds of send, from "--cancel-stdin" to "--plan-stdin".
void append_send_tail(Arguments& args, const AppState& state) {
  args.insert(args.end(),
              {"--cancel-stdin", "--tries", state.setting("tries"), "--probe-secs",
               state.setting("probeSecs"), "--observe-secs", state.setting("observeSecs"),
               "--bind-port", std::to_string(outbound_port(state))});
  append_network_args(args, state.setting("connectionMode"), state.setting("sendRelay"));
  args.push_back("--plan-stdin");
}

}  // namespace

void append_network_args(Arguments& args, std::string_view mode, std::string_view relays) {
  if (mode == "direct") {
    args.push_back("--no-relay");
  } else if (mode == "auto") {
    size_t start = 0;
    while (start <= relays.size()) {
      size_t end = relays.find('\n', start);
      if (end == std::string_view::npos) end = relays.size();
      std::string_view piece = relays.substr(start, end - start);
      if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
      std::string url(util::trim(piece));
      if (!url.empty()) {
        args.push_back("--relay-url");
        args.push_back(std::move(url));
      }
      start = end + 1;
    }
  } else if (mode == "lan") {
    args.push_back("--lan-only");
  }
}

uint16_t outbound_port(const AppState& state) {
  for (const auto& [key, process] : state.processes)
    if (key.size() > 4 && (key.starts_with("send:") || key.starts_with("host:"))) return 0;
  return port_setting(state, "sendBindPort");
}

uint16_t receive_port(const AppState& state) {
  for (const auto& [key, process] : state.processes)
    if (key == "lan-recv" || key.starts_with("recv:")) return 0;
  return port_setting(state, "recvBindPort");
}

Arguments send_to_ticket_args(const AppState& state, const std::string& ticket) {
  Arguments args = {"send", ticket};
  append_send_tail(args, state);
  return args;
}

Arguments send_to_paired_args(const AppState& state, const std::string& code,
                              const std::string& expected_peer_id) {
  Arguments args = {"send", "--room", code, "--expected-peer-id", expected_peer_id};
  append_send_tail(args, state);
  return args;
}

Arguments host_args(const AppState& state, const std::string& room_code) {
  Arguments args = {"host",
                    "--room-code",
                    room_code,
                    "--tries",
                    state.setting("tries"),
                    "--probe-secs",
                    state.setting("probeSecs"),
                    "--observe-secs",
                    state.setting("observeSecs"),
                    "--bind-port",
                    std::to_string(outbound_port(state))};
  append_rendezvous(args, state, "sendRendezvous");
  append_network_args(args, state.setting("connectionMode"), state.setting("sendRelay"));
  return args;
}

Arguments claim_receive_args(const AppState& state, const std::string& code) {
  Arguments args = {"recv",
                    "--claim",
                    code,
                    "--out",
                    state.setting("recvOut"),
                    "--manual-accept",
                    "--bind-port",
                    std::to_string(receive_port(state))};
  append_rendezvous(args, state, "recvRendezvous");
  append_network_args(args, state.setting("connectionMode"), state.setting("recvRelay"));
  return args;
}

Arguments receive_service_args(const AppState& state) {
  Arguments args = {"recv",
                    "--out",
                    state.setting("recvOut"),
                    "--loop",
                    "--manual-accept",
                    "--bind-port",
                    std::to_string(receive_port(state))};
  std::string mode = state.setting("connectionMode");
  if (mode != "lan") {
    std::string code = state.setting("remoteReceiveCode");
    if (is_valid_identity_code(code)) {
      args.push_back("--identity-code");
      args.push_back(code);
    }
    append_rendezvous(args, state, "recvRendezvous");
  }
  append_network_args(args, mode, state.setting("recvRelay"));
  return args;
}

namespace {

std::string_view plan_kind_word(ContentKind kind) {
  if (kind == ContentKind::Text) return "text";
  if (kind == ContentKind::Image) return "image";
  return "file";
}

}  // namespace

void sender_plan(std::string& out, const std::vector<Attachment>& items,
                 const FolderFilterRules& filter) {
  nlohmann::ordered_json json = {{"folders", filter.folders},
                                 {"extensions", filter.extensions},
                                 {"patterns", filter.patterns}};
  out = "FILTER\t";
  // Entries that are not UTF-8 make the dump throw; the plan then carries an empty filter field.
  try {
    out += util::base64url_encode(json.dump());
  } catch (const nlohmann::json::exception&) {
  }
  out += '\n';
  for (const auto& item : items) {
    out += plan_kind_word(item.kind);
    out += '\t';
    out += util::base64url_encode(utf8::to_valid(item.path));
    if (item.payload) {
      out += '\t';
      out += util::base64url_encode(std::span<const uint8_t>(*item.payload));
    }
    out += '\n';
  }
  out += ".\n";
}

std::string request_command(std::string_view word, std::string_view request_id) {
  std::string line(word);
  line += '\t';
  line += request_id;
  line += '\n';
  return line;
}

std::string set_out_command(std::string_view folder) {
  return "SET_OUT\t" + util::base64url_encode(folder) + "\n";
}

}  // namespace ui
