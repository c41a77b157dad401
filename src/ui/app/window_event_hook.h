// The main window's native events that the shell watches before the toolkit handles them: moves
// and resizes (the geometry is saved after a quiet time) and file drags (the dropped files become
// one send-list batch after a quiet time).
#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/state/app_state.h"

namespace ui {

inline constexpr std::chrono::milliseconds kDropQuiet{250};
inline constexpr std::chrono::milliseconds kGeometryQuiet{400};

// What the hook and the 120 ms tick share, on the UI thread only.
struct HookCells {
  std::vector<std::string> pending_drop_paths;
  std::optional<std::chrono::steady_clock::time_point> last_drop_at;
  std::optional<std::chrono::steady_clock::time_point> last_geometry_change_at;
  bool monitor_check_done = false;
};

// The name of the window system the messages start with.
std::string backend_name();

// Borrows no state: it writes the drag-and-drop log itself, and only while transfer logs are on.
// The markup has no drop target of its own, so the drag events are answered here.
class WindowEventHook : public QObject {
 public:
  WindowEventHook(WeakWindow<AppWindow> main_window, std::shared_ptr<HookCells> cells,
                  std::filesystem::path data_dir, std::shared_ptr<std::atomic<bool>> logs);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool filter_event(QObject* watched, QEvent* event);
  void log(const std::string& message);

  WeakWindow<AppWindow> main_window_;
  std::shared_ptr<HookCells> cells_;
  std::filesystem::path data_dir_;
  std::shared_ptr<std::atomic<bool>> logs_;
};

// Adds a flushed batch of dropped paths to the send list, in drop order, with its two messages;
// returns the folder scans the new items ask for.
std::vector<FolderScanRequest> flush_drop_batch(AppWindow& main_window, AppState& state,
                                                std::vector<std::string> batch);

}  // namespace ui
