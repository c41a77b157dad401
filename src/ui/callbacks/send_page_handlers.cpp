// The Send page's callbacks: the text field, the send list (dialogs, the clipboard, removing),
// the pasted-image viewer, the two first-use hints and the two send buttons.
#include <QString>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "ui/callbacks/handler_steps.h"
#include "ui/callbacks/handlers.h"
#include "ui/callbacks/native_dialogs.h"
#include "ui/composer/clipboard_images.h"
#include "ui/composer/send_list.h"
#include "ui/staging_send/staging_send.h"
#include "ui/state/settings_from_ui.h"
#include "ui/transfers/send_starter.h"
#include "ui/transfers/window_control.h"

namespace ui {

namespace {

// The dialog runs with the state released; its paths join the list as it is then.
void choose_paths(const WeakWindow<AppWindow>& handle, const SharedState& shared, bool folder) {
  auto window = handle.upgrade();
  if (!window || !window->window()) return;
  DialogRequest request;
  request.kind = folder ? DialogRequest::Kind::OpenFolder : DialogRequest::Kind::OpenFiles;
  request.title = QString::fromStdString(
      shared->borrow()->text(folder ? "选择要发送的文件夹" : "选择要发送的文件"));
  DialogChoice chosen = [handle, shared, folder](std::vector<QString> paths) {
    if (paths.empty()) return;
    std::vector<FolderScanRequest> scans;
    EventQueueHandle events;
    std::shared_ptr<util::ThreadGroup> workers;
    {
      auto window = handle.upgrade();
      if (!window) return;
      auto state = shared->borrow();
      for (const QString& path : paths)
        if (auto scan = add_attachment(*state, path.toStdString(),
                                       folder ? ContentKind::Folder : ContentKind::File, false,
                                       std::nullopt))
          scans.push_back(std::move(*scan));
      if (!folder) check_attachment_limits(*state);
      events = state->events;
      workers = state->workers;
    }
    refresh(handle, shared);
    if (!scans.empty()) spawn_folder_scans(*workers, events, std::move(scans));
  };
  open_native_dialog(*window->window(), request, std::move(chosen));
}

void open_pasted_image(AppWindow& window, AppState& state, int index) {
  std::vector<std::filesystem::path> images;
  for (const Attachment& item : state.attachments)
    if (item.kind == ContentKind::Image) images.emplace_back(item.path);
  bool valid = index >= 0 && size_t(index) < state.attachments.size() &&
               state.attachments[size_t(index)].kind == ContentKind::Image && !images.empty();
  std::optional<QImage> image;
  size_t position = 0;
  if (valid) {
    const std::string& path = state.attachments[size_t(index)].path;
    position = size_t(std::find(images.begin(), images.end(), std::filesystem::path(path)) -
                      images.begin());
    image = load_image_large_preview(path);
  }
  if (!image) {
    state.notice = "无法加载剪贴板图片预览。";
    return;
  }
  const std::filesystem::path shown = images[position];
  state.image_viewer_paths = std::move(images);
  state.image_viewer_index = position;
  window.set_enlarged_image_path(QString::fromStdString(shown.string()));
  window.set_image_count(int(state.image_viewer_paths.size()));
  window.set_enlarged_image(*image);
  window.set_show_image_viewer(true);
}

void dismiss_hint(AppState& state, const char* setting) {
  state.settings[setting] = "true";
  state.persist_settings();
}

}  // namespace

void bind_send_page_callbacks(AppWindow& window, const SharedState& shared) {
  auto handle = window.as_weak();
  window.on_choose_files([handle, shared] { choose_paths(handle, shared, false); });
  window.on_choose_folder([handle, shared] { choose_paths(handle, shared, true); });
  window.on_paste_clipboard([handle, shared]() -> bool {
    bool taken = false;
    {
      if (!handle.upgrade()) return false;
      taken = paste_clipboard(*shared->borrow());
    }
    if (taken) refresh(handle, shared);
    return taken;
  });
  window.on_remove_attachment([handle, shared](int index) {
    window_refresh_handler(handle, shared, [&](AppWindow&, AppState& state) {
      if (index >= 0) remove_attachment(state, size_t(index));
    });
  });
  window.on_clear_attachments([handle, shared] {
    window_refresh_handler(handle, shared,
                           [&](AppWindow&, AppState& state) { clear_attachments(state); });
  });
  window.on_open_clipboard_preview([handle, shared](int index) {
    window_refresh_handler(handle, shared, [&](AppWindow& main, AppState& state) {
      open_pasted_image(main, state, index);
    });
  });
  // Raised also while another handler clears the text, so it never borrows the state.
  window.on_send_text_changed([handle](const QString& text) {
    auto main = handle.upgrade();
    if (!main) return;
    main->set_send_text_bytes(int(std::min<qsizetype>(text.toUtf8().size(), INT_MAX)));
  });
  window.on_dismiss_send_quick_guide([handle, shared] {
    auto main = handle.upgrade();
    if (!main) return;
    dismiss_hint(*shared->borrow(), "sendQuickGuideDismissed");
    main->set_send_quick_guide_dismissed(true);
  });
  window.on_dismiss_staging_quick_guide([handle, shared] {
    auto main = handle.upgrade();
    if (!main) return;
    dismiss_hint(*shared->borrow(), "stagingQuickGuideDismissed");
    main->set_staging_quick_guide_dismissed(true);
  });
  window.on_start_send([handle, shared] {
    sync_handler(handle, shared, [](AppWindow& main, AppState& state) {
      persist_settings_from_ui(state, main);
      bool started = start_send(state, main.get_send_text().toStdString());
      if (started) show_transfer_task_window(main, state);
      // Only a send that took the text empties the field; a refusal leaves it to correct.
      if (started) main.set_send_text(QString());
    });
  });
  window.on_start_staging([handle, shared] {
    sync_handler(handle, shared, [](AppWindow& main, AppState& state) {
      persist_settings_from_ui(state, main);
      if (start_staging_send(state, main.get_send_text().toStdString()))
        show_transfer_task_window(main, state);
    });
  });
}

}  // namespace ui
