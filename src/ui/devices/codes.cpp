#include "ui/devices/codes.h"

#include <sodium.h>

#include "core/identity.h"
#include "ui/process/process_control.h"
#include "ui/windows.h"
#include "util/encoding.h"
#include "util/utf8.h"

namespace ui {
namespace {

std::u32string trimmed_code_points(std::string_view text) {
  return utf8::decode_lossy(util::trim(text));
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

bool is_valid_device_name(std::string_view name) {
  auto points = trimmed_code_points(name);
  if (points.empty() || points.size() > 64) return false;
  for (char32_t c : points)
    if (utf8::is_control(c)) return false;
  return true;
}

bool is_valid_identity_code(std::string_view code) {
  if (code.size() != 10) return false;
  for (char c : code)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

std::string new_identity_code() {
  static constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string code;
  for (int i = 0; i < 10; ++i)
    code += kAlphabet[randombytes_uniform(static_cast<uint32_t>(kAlphabet.size()))];
  return code;
}

std::string normalize_pairing_code(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out += c;
  }
  return out;
}

std::string display_peer_name(std::string_view announced, std::string_view device_id) {
  std::string name = utf8::encode(trimmed_code_points(announced));
  if (name.empty() || equals_ignoring_ascii_case(name, "Kavri Device") ||
      equals_ignoring_ascii_case(name, "Kavri 设备")) {
    auto id = utf8::decode_lossy(device_id);
    return "设备 " + utf8::encode(id.substr(0, 6));
  }
  return name;
}

void regenerate_occupied_identity_code(AppState& state, AppWindow* main_window) {
  std::string old_code = state.setting("remoteReceiveCode");
  std::string code;
  do code = new_identity_code();
  while (code == old_code);
  state.settings["remoteReceiveCode"] = code;
  state.settings["remoteReceiveToken"] = "";
  state.persist_settings();
  state.remote_online = false;
  state.status_text = "身份码无法继续使用，正在自动获取新码。";
  if (main_window) main_window->set_remote_receive_code(QString::fromStdString(code));
  if (state.processes.contains("lan-recv")) {
    state.receive_restart_after_stop = true;
    stop_process(state, "lan-recv");
  } else {
    start_lan_receive_service(state, main_window);
  }
}

void reset_cloned_device_identity(AppState& state, AppWindow* main_window) {
  std::string name = engine::default_device_name();
  state.settings["deviceName"] = name;
  state.settings["remoteReceiveCode"] = "";
  state.settings["remoteReceiveToken"] = "";
  state.settings["remoteReceiveSecret"] = engine::generate_secret_key_hex();
  state.lan_discovery.update_identity(state.setting("deviceId"), name);
  state.persist_settings();
  if (!main_window) return;
  auto shown = QString::fromStdString(name);
  main_window->set_device_name(shown);
  main_window->set_saved_device_name(shown);
  main_window->set_device_name_valid(is_valid_device_name(name));
  main_window->set_remote_receive_code(QString());
}

}  // namespace ui
