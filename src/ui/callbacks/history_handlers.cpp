#include <QClipboard>
#include <QGuiApplication>
#include <QQuickWindow>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/memory_payload.h"
#include "ui/callbacks/handler_steps.h"
#include "ui/callbacks/handlers.h"
#include "ui/callbacks/history_retry.h"
#include "ui/callbacks/native_dialogs.h"
#include "ui/composer/clipboard_images.h"
#include "ui/composer/send_list.h"
#include "ui/desktop_services/open_locations.h"
#include "ui/history/history_assets.h"
#include "ui/history/history_details.h"
#include "ui/localisation/localisation.h"
#include "ui/staging_send/staging_send.h"
#include "ui/values/format.h"
#include "util/utf8.h"

namespace ui {

namespace {

namespace fs = std::filesystem;

std::string str(const QString& text) {
  return text.toStdString();
}

bool same_path(const std::string& a, const std::string& b) {
  return fs::path(a) == fs::path(b);
}

void confirm_delete(AppState& state) {
  std::optional<HistoryDeleteRequest> pending = std::move(state.pending_history_delete);
  state.pending_history_delete.reset();
  if (!pending) return;
  std::vector<TransferRecord> removed;
  if (pending->all) {
    if (state.history.empty()) return;
    removed = std::move(state.history);
    state.history.clear();
    state.expanded_history.clear();
    state.selected_history.clear();
    state.history_management = false;
  } else {
    auto listed = [&](const TransferRecord& r) {
      return std::find(pending->record_ids.begin(), pending->record_ids.end(), r.id) !=
             pending->record_ids.end();
    };
    for (auto& record : state.history)
      if (listed(record)) removed.push_back(record);
    std::erase_if(state.history, listed);
    for (const auto& id : pending->record_ids) state.expanded_history.erase(id);
    state.selected_history.clear();
    if (removed.empty()) return;
  }
  state.history_preview_cache.clear();
  state.history_folder_counts.clear();
  state.persist_history();
  release_history_assets(state, removed);
  show_toast(state,
             Wording::sentence(pending->all ? "已清空 {0} 条历史记录" : "已删除 {0} 条历史记录",
                               {std::to_string(removed.size())}));
}

void show_image(AppWindow& window, const std::string& path, const QImage& image, size_t count) {
  window.set_enlarged_image_path(QString::fromStdString(path));
  window.set_image_count(int(std::min<size_t>(count, INT_MAX)));
  window.set_enlarged_image(image);
}

void open_history_image(AppWindow& window, AppState& state, const std::string& path) {
  std::vector<fs::path> paths;
  const auto& previews = *state.models.history_image_previews;
  for (int k = 0; k < previews.count(); ++k) paths.emplace_back(str(previews.row(k).path));
  auto at = std::find_if(paths.begin(), paths.end(),
                         [&](const fs::path& p) { return same_path(p.string(), path); });
  size_t index = size_t(at - paths.begin());
  if (at == paths.end()) paths.emplace_back(path);
  auto image = load_image_large_preview(path);
  if (!image) {
    state.notice = "无法加载这张历史图片。";
    return;
  }
  state.image_viewer_paths = paths;
  state.image_viewer_index = index;
  show_image(window, path, *image, paths.size());
  window.set_show_image_viewer(true);
}

void navigate(AppWindow& window, AppState& state, int step) {
  size_t n = state.image_viewer_paths.size();
  if (n <= 1) return;
  int64_t next = (int64_t(state.image_viewer_index) + step) % int64_t(n);
  if (next < 0) next += int64_t(n);
  std::string path = state.image_viewer_paths[size_t(next)].string();
  auto image = load_image_large_preview(path);
  if (!image) return;
  state.image_viewer_index = uint64_t(next);
  window.set_enlarged_image_path(QString::fromStdString(path));
  window.set_enlarged_image(*image);
}

bool write_image_copy(const std::string& source, const std::string& target, std::string& error) {
  if (auto bytes = memory_payload::get(source)) {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    out.close();
    if (!out) error = std::error_code(errno, std::generic_category()).message();
    return bool(out);
  }
  std::error_code code;
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, code);
  if (code) error = code.message();
  return !code;
}

// The dialog runs with the state released; the file is written when the choice arrives.
void save_preview_image(const WeakWindow<AppWindow>& handle, const SharedState& shared) {
  auto window = handle.upgrade();
  if (!window) return;
  std::string path = str(window->get_enlarged_image_path());
  std::error_code code;
  if (!fs::is_regular_file(path, code) && !memory_payload::get(path)) return;
  QQuickWindow* parent = window->window();
  if (!parent || !parent->handle()) return;
  DialogRequest request;
  request.kind = DialogRequest::Kind::SaveFile;
  {
    auto state = shared->borrow();
    request.title = QString::fromStdString(state->text("保存剪贴板图片"));
    request.name_filters = {QString::fromStdString(state->text("PNG 图片")) +
                            QStringLiteral(" (*.png)")};
  }
  std::string last = fs::path(path).filename().string();
  request.suggested_name =
      QString::fromStdString(!last.empty() && utf8::is_valid(last) ? last : "clipboard-image.png");
  open_native_dialog(*parent, request, [handle, shared, path](std::vector<QString> chosen) {
    if (chosen.empty() || !handle.upgrade()) return;
    {
      auto state = shared->borrow();
      std::string error;
      if (write_image_copy(path, chosen.front().toStdString(), error))
        state->status_text = "图片已保存到所选文件。";
      else
        state->notice = Wording::sentence("保存图片失败：{0}", {Wording::verbatim(error)});
    }
    refresh(handle, shared);
  });
}

}  // namespace

void bind_history_callbacks(AppWindow& window, const SharedState& shared) {
  auto handle = window.as_weak();
  auto on_state = [handle, shared](auto work) {
    return [handle, shared, work](auto&&... args) {
      state_refresh_handler(handle, shared, [&](AppState& state) { work(state, args...); });
    };
  };
  window.on_history_filter_changed(on_state([](AppState& state, const QString& filter) {
    state.history_filter = str(filter);
    state.selected_history.clear();
  }));
  window.on_history_search_changed(on_state([](AppState& state, const QString& text) {
    state.history_search = str(text);
    state.selected_history.clear();
  }));
  window.on_enter_history_management(on_state([](AppState& state) {
    state.history_management = true;
    state.selected_history.clear();
  }));
  window.on_exit_history_management(on_state([](AppState& state) {
    state.history_management = false;
    state.selected_history.clear();
  }));
  window.on_toggle_history_selection(on_state([](AppState& state, const QString& id) {
    std::string key = str(id);
    if (!state.history_management ||
        std::none_of(state.history.begin(), state.history.end(),
                     [&](const TransferRecord& r) { return r.id == key; }))
      return;
    if (!state.selected_history.erase(key)) state.selected_history.insert(key);
  }));
  window.on_select_all_visible_history(on_state([](AppState& state) {
    if (!state.history_management) return;
    auto visible = visible_history_ids(state);
    bool all = !visible.empty() && std::all_of(visible.begin(), visible.end(), [&](auto& id) {
      return state.selected_history.contains(id);
    });
    for (const auto& id : visible)
      if (all)
        state.selected_history.erase(id);
      else
        state.selected_history.insert(id);
  }));
  window.on_request_delete_selected_history(on_state([](AppState& state) {
    if (!state.history_management || state.selected_history.empty()) return;
    state.pending_history_delete =
        HistoryDeleteRequest{false, {state.selected_history.begin(), state.selected_history.end()}};
  }));
  window.on_request_clear_history(on_state([](AppState& state) {
    if (!state.history_management || state.history.empty()) return;
    state.pending_history_delete = HistoryDeleteRequest{true, {}};
  }));
  window.on_confirm_history_delete(on_state([](AppState& state) { confirm_delete(state); }));
  window.on_cancel_history_delete(
      on_state([](AppState& state) { state.pending_history_delete.reset(); }));
  window.on_toggle_history_row(on_state([](AppState& state, const QString& id) {
    std::string key = str(id);
    if (state.expanded_history.contains(key)) {
      state.expanded_history.erase(key);
    } else {
      state.expanded_history.clear();
      state.expanded_history.insert(key);
    }
  }));
  window.on_retry_history_record([handle, shared](const QString& id) {
    sync_handler(handle, shared, [&](AppWindow& main, AppState& state) {
      retry_history_record(state, main, str(id));
    });
  });
  window.on_show_history_note([shared](const QString& text) {
    auto state = shared->borrow();
    show_toast(*state, Wording::verbatim(str(text)));
  });
  window.on_open_history_image([handle, shared](const QString& path) {
    window_refresh_handler(handle, shared, [&](AppWindow& main, AppState& state) {
      open_history_image(main, state, str(path));
    });
  });
  window.on_navigate_image_preview([handle, shared](int step) {
    auto main = handle.upgrade();
    if (!main) return;
    auto state = shared->borrow();
    navigate(*main, *state, step);
  });
  window.on_copy_preview_image([handle, shared]() {
    window_refresh_handler(handle, shared, [&](AppWindow& main, AppState& state) {
      auto copied = copy_image_to_clipboard(str(main.get_enlarged_image_path()));
      if (!copied)
        state.notice =
            Wording::sentence("复制图片失败：{0}", {Wording::verbatim(copied.error().chain())});
      else
        state.status_text = "图片已复制到剪贴板。";
    });
  });
  window.on_save_preview_image([handle, shared]() { save_preview_image(handle, shared); });
  window.on_copy_text(on_state([](AppState& state, const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
      state.notice = "无法访问剪贴板：no clipboard";
      return;
    }
    clipboard->setText(text);
    state.status_text = "文本已复制到剪贴板";
  }));
  window.on_open_item(on_state([](AppState&, const QString& path) { open_item(path); }));
  window.on_open_path(on_state([](AppState&, const QString& path) { open_path(path); }));
  window.on_reveal_path(on_state([](AppState&, const QString& path) { reveal_path(path); }));
}

}  // namespace ui
