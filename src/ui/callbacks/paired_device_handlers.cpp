// Adding a paired device by the identity code it shows: the code is checked here and looked up on
// a thread of its own, whose answer the dispatcher turns into the naming dialog. And the
// machine-identity dialog's confirmation, which gives this device a new code.
#include <algorithm>
#include <string>

#include "ui/callbacks/handler_steps.h"
#include "ui/callbacks/handlers.h"
#include "ui/devices/codes.h"
#include "ui/service_calls/identity_lookup.h"
#include "ui/transfers/identity_changes.h"

namespace ui {
namespace {

// The same text in the status line (or the notice) and in the add-device dialog.
void show_status(AppWindow& window, AppState& state, const char* text) {
  state.status_text = text;
  window.set_add_device_status(QString::fromStdString(state.text(text)));
}

void add_paired_device(AppWindow& window, AppState& state, const std::string& typed) {
  std::string code = normalize_pairing_code(typed);
  if (!is_valid_identity_code(code)) {
    state.notice = "身份码必须为 10 位大写英文字母 A–Z 或数字 0–9。";
    window.set_add_device_status(QString::fromStdString(state.notice.in(state.language())));
    return;
  }
  if (code == normalize_pairing_code(state.setting("remoteReceiveCode"))) {
    state.notice.clear();
    show_status(window, state, "不能添加本机身份码。");
    return;
  }
  if (std::any_of(state.favorites.begin(), state.favorites.end(),
                  [&](const auto& entry) { return entry.second.code == code; })) {
    state.notice.clear();
    show_status(window, state, "此设备已在常用设备中。");
    return;
  }
  if (state.paired_candidates.contains(code) || state.verifying_codes.contains(code)) {
    show_status(window, state, "此身份码正在验证或已验证。");
    return;
  }
  state.notice.clear();
  state.verifying_codes.insert(code);
  show_status(window, state, "正在验证身份码…");
  window.set_add_device_verifying(true);
  bool started = state.workers->start(
      "kavri-zori-identity-code-check",
      [events = state.events, rendezvous = state.setting("sendRendezvous"), code](std::stop_token) {
        push_event(events, verify_identity_code(rendezvous, code));
      });
  if (!started) {
    state.verifying_codes.erase(code);
    state.notice = "无法启动身份码验证，请重试。";
    window.set_add_device_status(QString::fromStdString(state.notice.in(state.language())));
    window.set_add_device_verifying(false);
  }
}

}  // namespace

void bind_paired_device_callbacks(AppWindow& window, const SharedState& shared) {
  auto handle = window.as_weak();
  window.on_add_paired_device([handle, shared](const QString& code) {
    sync_handler(handle, shared, [&](AppWindow& main, AppState& state) {
      add_paired_device(main, state, code.toStdString());
    });
  });
  window.on_register_new_remote_identity([handle, shared] {
    sync_handler(handle, shared, [](AppWindow& main, AppState& state) {
      main.set_show_mismatch_dialog(false);
      regenerate_occupied_identity_code(state, &main);
    });
  });
}

}  // namespace ui
