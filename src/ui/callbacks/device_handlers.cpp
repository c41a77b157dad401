// The Send page's device cards and their dialogs: the send target, the LAN refresh, pairing-code
// rooms, naming and removing favourites, and the pure checks the code and name fields call.
#include <QClipboard>
#include <QGuiApplication>

#include <string>
#include <utility>
#include <vector>

#include "ui/callbacks/handler_steps.h"
#include "ui/callbacks/handlers.h"
#include "ui/devices/codes.h"
#include "ui/devices/favorites.h"
#include "ui/localisation/localisation.h"
#include "ui/state/settings_from_ui.h"
#include "ui/transfers/process_control.h"
#include "ui/values/qt_values.h"
#include "util/encoding.h"

namespace ui {
namespace {

constexpr size_t kFavoriteNameLimit = 20;

std::string code_prefix(const QString& text, size_t limit) {
  return normalize_pairing_code(text.toStdString()).substr(0, limit);
}

void select_device(AppState& state, const std::string& key) {
  state.notice.clear();
  if (key.empty()) {
    auto selected = state.lan_peers.find(state.selected_device);
    // A pairing-code card stays chosen until it closes.
    if (selected != state.lan_peers.end() && selected->second.room_process_key) return;
    state.selected_device.clear();
    return;
  }
  if (auto endpoint = favorite_key_of(key)) {
    if (favorite_selectable(state, *endpoint)) state.selected_device = key;
    return;
  }
  state.selected_device = key;
}

void copy_room(AppState& state, const std::string& key) {
  auto card = state.lan_peers.find(key);
  if (card == state.lan_peers.end() || !card->second.room_process_key) return;
  auto session = state.sessions.find(*card->second.room_process_key);
  if (session == state.sessions.end() || !session->second.ready) return;
  const auto& code = card->second.room_code;
  if (!code || code->empty()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) {
    state.notice = "无法访问剪贴板";
    return;
  }
  // Qt reports no failure of a clipboard write.
  clipboard->setText(qt(*code));
  show_toast(state, "配对码已复制");
}

void close_dialog(AppWindow& window, AppState& state) {
  state.naming_device.reset();
  state.notice.clear();
  window.set_device_name_dialog_valid(false);
  window.set_show_device_name_dialog(false);
}

// The dialog stays open with the reason in the notice.
bool refuse_invalid_name(AppWindow& window, AppState& state, const std::string& name) {
  const char* reason = nullptr;
  if (name.empty())
    reason = "请输入设备名称。";
  else if (!is_valid_favorite_device_name(name))
    reason = grapheme_count(name) > kFavoriteNameLimit ? "常用设备名称不能超过 20 个字符。"
                                                       : "请输入设备名称。";
  if (!reason) return false;
  state.notice = reason;
  window.set_device_name_dialog_valid(false);
  return true;
}

void confirm_device_name(AppWindow& window, AppState& state, const std::string& typed) {
  std::string name(util::trim(typed));
  if (refuse_invalid_name(window, state, name)) return;
  const NamingDevice& target = *state.naming_device;
  if (target.rename) {
    if (auto it = state.favorites.find(target.code); it != state.favorites.end()) {
      it->second.alias = name;
      state.persist_favorites();
      state.status_text = "设备名称已更新。";
    }
  } else if (auto candidate = state.paired_candidates.extract(target.code)) {
    const PairedDeviceCandidate& device = candidate.mapped();
    state.favorites[device.endpoint_id] =
        FavoriteDevice{device.code, name, device.endpoint_id, device.ticket, false};
    state.persist_favorites();
    state.status_text = "设备已添加到常用设备。";
  }
  close_dialog(window, state);
}

void cancel_device_name(AppWindow& window, AppState& state) {
  auto target = std::exchange(state.naming_device, std::nullopt);
  // The verified device is forgotten, so that its code can be verified again.
  if (target && !target->rename) state.paired_candidates.erase(target->code);
  close_dialog(window, state);
}

void confirm_delete_device(AppWindow& window, AppState& state) {
  if (auto key = std::exchange(state.deleting_device, std::nullopt)) {
    state.favorites.erase(*key);
    if (state.selected_device == std::string(kFavoriteKeyPrefix) + *key)
      state.selected_device.clear();
    state.persist_favorites();
    state.status_text = "设备已删除。";
  }
  window.set_show_delete_device_dialog(false);
  window.set_delete_device_name(QString());
}

// work(window, state, favourite key, favourite) and `sync_ui`, only when the card key names an
// existing favourite; otherwise nothing at all.
template <class Work>
void favorite_handler(const WeakWindow<AppWindow>& handle, const SharedState& shared,
                      const QString& card_key, Work&& work) {
  auto window = handle.upgrade();
  if (!window) return;
  auto state = shared->borrow();
  auto key = favorite_key_of(card_key.toStdString());
  if (!key) return;
  auto favorite = state->favorites.find(*key);
  if (favorite == state->favorites.end()) return;
  std::forward<Work>(work)(*window, *state, *key, favorite->second);
  sync_ui(*window, *state);
}

void bind_pure_checks(AppWindow& window) {
  window.on_normalize_pairing_code([](const QString& text) { return qt(code_prefix(text, 8)); });
  window.on_normalize_identity_code([](const QString& text) { return qt(code_prefix(text, 10)); });
  window.on_pairing_code_valid([](const QString& text) {
    size_t length = normalize_pairing_code(text.toStdString()).size();
    return length >= 6 && length <= 8;
  });
  window.on_identity_code_valid([](const QString& text) {
    return is_valid_identity_code(normalize_pairing_code(text.toStdString()));
  });
  window.on_validate_favorite_name(
      [](const QString& text) { return is_valid_favorite_device_name(text.toStdString()); });
  window.on_limit_favorite_name([](const QString& text) {
    return qt(first_graphemes(text.toStdString(), kFavoriteNameLimit));
  });
}

}  // namespace

void bind_device_callbacks(AppWindow& window, const SharedState& shared) {
  auto handle = window.as_weak();
  bind_pure_checks(window);

  window.on_select_device([handle, shared](const QString& key) {
    state_refresh_handler(handle, shared,
                          [&](AppState& state) { select_device(state, key.toStdString()); });
  });
  window.on_refresh_devices([handle, shared] {
    {
      auto state = shared->borrow();
      // One probe at a time; a second press is not even republished.
      if (state->lan_refresh_running) return;
      state->status_text = "正在刷新附近设备…";
      state->lan_refresh_running = state->lan_discovery.refresh(state->events);
      if (!state->lan_refresh_running) state->notice = "无法启动设备刷新，请重试。";
    }
    refresh(handle, shared);
  });
  window.on_create_room([handle, shared] {
    sync_handler(handle, shared, [](AppWindow& main, AppState& state) {
      // The host child starts with the Settings page's values.
      persist_settings_from_ui(state, main);
      create_random_send_room(state, 1);
    });
  });
  window.on_copy_room([handle, shared](const QString& key) {
    state_refresh_handler(handle, shared,
                          [&](AppState& state) { copy_room(state, key.toStdString()); });
  });
  window.on_close_room([handle, shared](const QString& key) {
    state_refresh_handler(handle, shared, [&](AppState& state) {
      auto card = state.lan_peers.find(key.toStdString());
      if (card == state.lan_peers.end() || !card->second.room_process_key) return;
      stop_process(state, std::string(*card->second.room_process_key));
    });
  });

  window.on_rename_device([handle, shared](const QString& key) {
    favorite_handler(handle, shared, key,
                     [](AppWindow& main, AppState& state, const std::string& endpoint,
                        const FavoriteDevice& favorite) {
                       state.naming_device = NamingDevice{endpoint, true};
                       std::string value = first_graphemes(favorite.alias, kFavoriteNameLimit);
                       main.set_device_name_dialog_title(qt(state.text("修改设备名称")));
                       main.set_device_name_dialog_value(qt(value));
                       main.set_device_name_dialog_valid(is_valid_favorite_device_name(value));
                       main.set_show_device_name_dialog(true);
                     });
  });
  window.on_confirm_device_name([handle, shared](const QString& name) {
    auto window = handle.upgrade();
    if (!window) return;
    auto state = shared->borrow();
    if (!state->naming_device) return;
    confirm_device_name(*window, *state, name.toStdString());
    sync_ui(*window, *state);
  });
  window.on_cancel_device_name(
      [handle, shared] { sync_handler(handle, shared, cancel_device_name); });

  window.on_delete_device([handle, shared](const QString& key) {
    favorite_handler(handle, shared, key,
                     [](AppWindow& main, AppState& state, const std::string& endpoint,
                        const FavoriteDevice& favorite) {
                       state.deleting_device = endpoint;
                       std::vector<std::string> values{favorite.alias};
                       main.set_delete_device_name(qt(format_translation(
                           state.text("确定要从常用设备中移除“{0}”吗？"), values)));
                       main.set_show_delete_device_dialog(true);
                     });
  });
  window.on_confirm_delete_device(
      [handle, shared] { sync_handler(handle, shared, confirm_delete_device); });
  window.on_cancel_delete_device([handle, shared] {
    sync_handler(handle, shared, [](AppWindow& main, AppState& state) {
      state.deleting_device.reset();
      main.set_show_delete_device_dialog(false);
      main.set_delete_device_name(QString());
    });
  });
}

}  // namespace ui
