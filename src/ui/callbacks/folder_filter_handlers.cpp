// The folder-filter scheme callbacks: each calls one scheme operation, the four actions put their
// outcome in the status line, and the window is republished.
#include "ui/callbacks/handler_steps.h"
#include "ui/callbacks/handlers.h"
#include "ui/composer/filter_schemes.h"

namespace ui {

namespace {

void set_outcome(AppState& state, bool succeeded, const char* success, const char* failure) {
  state.status_text = succeeded ? success : failure;
}

}  // namespace

void bind_folder_filter_callbacks(AppWindow& window, const SharedState& shared) {
  auto handle = window.as_weak();
  window.on_folder_filter_profile_selected([handle, shared](const QString& label) {
    state_refresh_handler(handle, shared, [&](AppState& state) {
      select_send_filter_profile(state, label.toStdString());
    });
  });
  window.on_folder_filter_editor_profile_selected([handle, shared](const QString& label) {
    state_refresh_handler(handle, shared, [&](AppState& state) {
      select_editor_filter_profile(state, label.toStdString());
    });
  });
  window.on_folder_filter_edited(
      [handle, shared](const QString& folders, const QString& extensions, const QString& patterns) {
        state_refresh_handler(handle, shared, [&](AppState& state) {
          edit_active_filter_draft(state, folders.toStdString(), extensions.toStdString(),
                                   patterns.toStdString());
        });
      });
  window.on_folder_filter_save_profile([handle, shared](const QString& name) {
    state_refresh_handler(handle, shared, [&](AppState& state) {
      set_outcome(state, save_filter_profile(state, name.toStdString()).has_value(),
                  "过滤规则集已保存。", "无法保存规则集，请检查名称是否为空或重复。");
    });
  });
  window.on_folder_filter_update_profile([handle, shared] {
    state_refresh_handler(handle, shared, [&](AppState& state) {
      set_outcome(state, update_filter_profile(state).has_value(), "过滤规则集已更新。",
                  "内置规则集不能直接修改，请另存为新规则集。");
    });
  });
  window.on_folder_filter_delete_profile([handle, shared] {
    state_refresh_handler(handle, shared, [&](AppState& state) {
      set_outcome(state, delete_selected_filter_profile(state), "过滤规则集已删除。",
                  "只能删除自定义规则集。");
    });
  });
  window.on_folder_filter_restore_profile([handle, shared] {
    state_refresh_handler(handle, shared, [&](AppState& state) {
      set_outcome(state, restore_selected_builtin_filter_profile(state), "已恢复内置方案默认规则。",
                  "当前方案没有需要恢复的修改。");
    });
  });
}

}  // namespace ui
