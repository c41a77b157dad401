/*
 * Opens pairing-code rooms and takes their cards away again. Creation checks the mode, the number
 * of open rooms and clashes of the code, then writes the session, the card and the selection under
 * one "host:" key before it launches the child; a failed launch undoes them. The attempt number
 * kept for a started child is what host_room_failure later reads when the code turns out to be
 * taken.
 */
#include "ui/transfers/rooms.h"

#include <fmt/format.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "platform/platform_word.h"
#include "ui/devices/codes.h"
#include "ui/discovery/discovery_datagrams.h"
#include "ui/tasks/task_groups.h"
#include "ui/transfers/command_lines.h"
#include "ui/transfers/launch.h"
#include "ui/values/clock_ids.h"

namespace ui {
namespace {

// The refusal in create_random_send_room spells out "3" itself, so the two have to change
// together.
constexpr size_t kOpenRoomLimit = 3;

void refuse_with_toast(AppState& state, Wording text) {
  // Copied here because the next line moves the text away.
  state.notice = text;
  show_toast(state, std::move(text));
}

bool valid_room_code(std::string_view code) {
  return code.size() >= 6 && code.size() <= 8;
}

bool code_on_a_card(const AppState& state, std::string_view code) {
  for (const auto& [key, peer] : state.lan_peers)
    if (peer.room_code == code) return true;
  return false;
}

}  // namespace

TransferSession pairing_code_session(const std::string& key, const std::string& code) {
  TransferSession session;
  session.group = key;
  session.code = code;
  session.partner = fmt::format("配对码 {}", code);
  session.target = session.partner;
  return session;
}

std::string new_room_code() {
  static constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::array<uint8_t, 8> bytes{};
  size_t filled = 0;
  // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop goes on
  // until all eight are filled. Any other error aborts, since the unfilled zero bytes would give a
  // predictable code.
  while (filled < bytes.size()) {
    ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n > 0)
      filled += size_t(n);
    else if (n < 0 && errno != EINTR)
      std::abort();
  }
  // 32 letters divide 256, so every letter is equally likely.
  std::string code;
  // A byte of 37 gives 37 % 32 = 5, the letter F. The alphabet leaves out I, O, 0 and 1, which are
  // easily confused when read aloud or typed.
  for (uint8_t byte : bytes) code += kAlphabet[byte % kAlphabet.size()];
  return code;
}

void create_random_send_room(AppState& state, uint8_t attempt) {
  if (state.setting("connectionMode") == "lan") {
    refuse_with_toast(state, "仅局域网模式不创建远程配对码；请从设备列表选择局域网设备。");
    return;
  }
  size_t open = 0;
  // Rooms a receiver has already claimed are transfers under way and do not use up the limit.
  for (const auto& [key, session] : state.sessions)
    if (key.starts_with("host:") && !state.claimed_rooms.contains(key)) ++open;
  if (open >= kOpenRoomLimit) {
    refuse_with_toast(
        state, Wording::sentence("最多同时创建 {0} 个配对码，请关闭已有配对码或取消等待中的传输。",
                                 std::vector<std::string>{"3"}));
    return;
  }
  std::string code;
  do code = new_room_code();
  while (code_on_a_card(state, code));
  code = normalize_pairing_code(code);
  if (!valid_room_code(code)) {
    state.notice = "配对码必须是 6–8 位大写英文字母 A–Z 或数字 0–9。";
    return;
  }
  // Asked again because normalizing may have changed the code since the loop tested it.
  if (code_on_a_card(state, code)) {
    state.notice = "这个配对码已在本机使用，请换一个配对码。";
    return;
  }
  bool identity_code = code == state.setting("remoteReceiveCode");
  for (const auto& [id, favorite] : state.favorites) identity_code |= favorite.code == code;
  if (identity_code) {
    state.notice = "此码已被身份码占用，请换一个临时配对码。";
    return;
  }

  const std::string key = "host:" + new_id();
  state.sessions[key] = pairing_code_session(key, code);
  PeerDevice card;
  card.device_id = key;
  card.name = "发送配对";
  card.device_type = std::string(platform::platform_word());
  card.model = local_device_model();
  card.room_code = code;
  card.room_process_key = key;
  card.last_seen_ms = state.now_ms();
  state.lan_peers[key] = std::move(card);
  state.selected_device = key;
  state.current_page = "send";

  Arguments args = host_args(state, code);
  state.status_text = Wording::sentence("正在创建发送配对 {}…", {code});
  update_transfer_activity_status(state, key);
  if (launch_core(state, key, std::move(args), "创建发送配对")) {
    state.room_code_attempts[key] = attempt;
    return;
  }
  // Takes back what was stored before the launch. The selection is cleared, not returned to the
  // device chosen earlier.
  state.sessions.erase(key);
  state.lan_peers.erase(key);
  if (state.selected_device == key) state.selected_device.clear();
}

// Only the child's own card goes: an entry that is no card of it (a LAN device under the same
// key among them) stays.
void remove_host_pairing_card(AppState& state, const std::string& key) {
  // The session is left alone: a send into the room calls this once its plan is handed over, and
  // the transfer still needs the session.
  state.room_expiry.erase(key);
  for (auto it = state.lan_peers.begin(); it != state.lan_peers.end();) {
    if (it->second.room_process_key == key) {
      // Compared before the erase, which destroys the key that the iterator refers to.
      if (state.selected_device == it->first) state.selected_device.clear();
      it = state.lan_peers.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace ui
