/*
 * Filters the main window's native events and turns file drops into attachments in two stages. The
 * event filter notes when the window last moved and queues dropped local paths with the time of
 * the last one in the shared cells, leaving the attachment list alone. The batch function later
 * takes such paths, adds them to the application state and hands back the folder scans they need.
 * Between the two stages the drop highlight stays lit, and the batch function clears it.
 */
#include "ui/app/window_event_hook.h"

#include <fmt/format.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <system_error>

#include "ui/composer/send_list.h"
#include "ui/logs/drag_drop_log.h"
#include "ui/tray/shell_actions.h"
#include "ui/windows/handler_guard.h"
#include "ui/windows/windows.h"

namespace ui {
namespace {

bool is_folder(const std::string& path) {
  // With the error code overload a missing or unreadable path yields false instead of an
  // exception, so it counts as a file.
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace

std::string backend_name() {
  return QGuiApplication::platformName().toStdString();
}

WindowEventHook::WindowEventHook(WeakWindow<AppWindow> main_window,
                                 std::shared_ptr<HookCells> cells, std::filesystem::path data_dir,
                                 std::shared_ptr<std::atomic<bool>> logs)
    : main_window_(std::move(main_window)),
      cells_(std::move(cells)),
      data_dir_(std::move(data_dir)),
      logs_(std::move(logs)) {}

bool WindowEventHook::eventFilter(QObject* watched, QEvent* event) {
  return call_handler("window event hook", false, [&] { return filter_event(watched, event); });
}

bool WindowEventHook::filter_event(QObject* watched, QEvent* event) {
  auto window = main_window_.upgrade();
  // Events of other objects, and those arriving once the window is gone, pass through untouched.
  if (!window || watched != window->window()) return QObject::eventFilter(watched, event);
  const std::string page = window->get_current_page().toStdString();
  const bool accepted = page == "send";
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
      // The flag is set before the check runs, so a move or resize raised by the check itself
      // cannot start it again.
      if (!cells_->monitor_check_done) {
        cells_->monitor_check_done = true;
        keep_window_visible_on_monitor(*window);
      }
      cells_->last_geometry_change_at = std::chrono::steady_clock::now();
      break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!drag->mimeData()->hasUrls()) break;
      if (event->type() == QEvent::DragEnter)
        for (qsizetype i = 0; i < drag->mimeData()->urls().size(); ++i)
          log(fmt::format("{} HoveredFile received; page={}, file-drop-highlight={}",
                          backend_name(), page, accepted));
      window->set_main_drop_hover(accepted);
      // Accepted on other pages too, so the drop still arrives and is logged; only the highlight
      // and the queueing depend on the page.
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::DragLeave:
      window->set_main_drop_hover(false);
      log(backend_name() + " HoveredFileCancelled received");
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      // One drop of several files is one event per file, as the window system reports them.
      for (const QUrl& url : drop->mimeData()->urls()) {
        if (!url.isLocalFile()) continue;
        std::string path = url.toLocalFile().toStdString();
        if (accepted) {
          cells_->pending_drop_paths.push_back(path);
          // Each queued path restarts the quiet time.
          cells_->last_drop_at = std::chrono::steady_clock::now();
        }
        window->set_main_drop_hover(accepted);
        log(fmt::format("{} DroppedFile received: kind={}, page={}, accepted={}; path redacted",
                        backend_name(), is_folder(path) ? "folder" : "file", page, accepted));
      }
      drop->acceptProposedAction();
      return true;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void WindowEventHook::log(const std::string& message) {
  // Read for each message, so a change of the setting applies from the next one.
  if (!logs_->load()) return;
  append_drag_drop_log_file(data_dir_, drag_drop_log_line(message));
}

std::vector<FolderScanRequest> flush_drop_batch(AppWindow& main_window, AppState& state,
                                                std::vector<std::string> batch) {
  main_window.set_main_drop_hover(false);
  size_t folders = 0;
  for (const auto& path : batch)
    if (is_folder(path)) ++folders;
  state.append_drag_drop_log(
      fmt::format("{} drop batch flushed: {} path(s), {} folder(s), {} file(s)", backend_name(),
                  batch.size(), folders, batch.size() - folders));
  std::vector<FolderScanRequest> scans;
  size_t before = state.attachments.size();
  for (const auto& path : batch)
    if (auto scan =
            add_attachment(state, path, is_folder(path) ? ContentKind::Folder : ContentKind::File,
                           false, std::nullopt))
      scans.push_back(std::move(*scan));
  size_t after = state.attachments.size();
  // Sizes are unsigned, so both differences are guarded against wrapping. With 3 paths and a list
  // growing from 5 to 7, added is 2 and ignored is 1.
  size_t added = after > before ? after - before : 0;
  size_t ignored = batch.size() > added ? batch.size() - added : 0;
  state.append_drag_drop_log(
      fmt::format("Attachment list updated: added {} item(s), ignored {} duplicate/missing item(s)",
                  added, ignored));
  return scans;
}

}  // namespace ui
