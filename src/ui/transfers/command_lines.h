// What the desktop hands an engine child: the argument list of each kind of child, the
// connection-mode arguments and the bind ports, all read from the settings when the child starts;
// the sender plan and the command lines written to a child's standard input later on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/state/app_state.h"
#include "ui/values/attachment.h"

namespace ui {

using Arguments = std::vector<std::string>;

// "direct": "--no-relay"; "auto": "--relay-url" per non-blank line of `relays`; "lan":
// "--lan-only"; anything else nothing.
void append_network_args(Arguments& args, std::string_view mode, std::string_view relays);

// sendBindPort, or 0 while another send or host child runs (or when it does not parse).
uint16_t outbound_port(const AppState& state);
// recvBindPort, or 0 while another receiving child runs (or when it does not parse).
uint16_t receive_port(const AppState& state);

// A send to a device found on the LAN, by its ticket.
Arguments send_to_ticket_args(const AppState& state, const std::string& ticket);
// A send to a paired device, through its identity code's room.
Arguments send_to_paired_args(const AppState& state, const std::string& code,
                              const std::string& expected_peer_id);
// A pairing-code room waiting for a receiver.
Arguments host_args(const AppState& state, const std::string& room_code);
// A receive by a pairing code the user typed.
Arguments claim_receive_args(const AppState& state, const std::string& code);
// The long-running receive service.
Arguments receive_service_args(const AppState& state);

// The sender plan: the "FILTER" line, one line per item (kind word, path and in-memory bytes in
// URL-safe base64 without padding) and the closing ".", written into `out` whole.
void sender_plan(std::string& out, const std::vector<Attachment>& items,
                 const FolderFilterRules& filter);

// Standard-input commands, each one line with its line feed.
inline constexpr std::string_view kQuitCommand = "QUIT\n";
inline constexpr std::string_view kCancelCommand = "CANCEL\n";
// "ACCEPT", "DECLINE" or "CANCEL" for one request of the receive service: the word, a tab and the
// request id.
std::string request_command(std::string_view word, std::string_view request_id);
// "SET_OUT", a tab and the receive folder in base64.
std::string set_out_command(std::string_view folder);

}  // namespace ui
