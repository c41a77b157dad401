// The menu-bar (system tray) icon with its menu. Clicks and menu choices are queued here and taken
// by the shell's periodic poll instead of being handled where the toolkit reports them.
#pragma once

#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QRect>
#include <QString>
#include <QSystemTrayIcon>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "util/error.h"

namespace platform {

// How the icon itself was clicked. Only LeftRelease is a click the application answers.
enum class TrayActivation { LeftPress, LeftRelease, DoubleClick, MiddleClick, ContextMenu, Other };

struct TrayMenuEntry {
  QString id;
  QString text;
};

class TrayIcon {
 public:
  // Fails when the desktop has no tray to show the icon in, or the tray refuses it.
  static util::Result<std::unique_ptr<TrayIcon>> create(const QIcon& image, const QString& tooltip,
                                                        const std::vector<TrayMenuEntry>& menu);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // A number that tells this icon apart from the others of this process, for log lines.
  int id() const { return id_; }
  void set_image(const QIcon& image);
  // Gives each menu entry named by its id the new text; entries not named keep theirs.
  void set_menu_texts(const std::vector<TrayMenuEntry>& menu);
  // Where the tray placed the icon, in screen pixels; empty while it is not placed.
  QRect geometry() const { return icon_.geometry(); }

  // The events since the last call, oldest first.
  std::vector<TrayActivation> take_activations();
  std::vector<QString> take_menu_choices();
  // Called on the UI thread after each event is queued, so that its owner can take it soon.
  void on_event(std::function<void()> hook) { on_event_ = std::move(hook); }

 private:
  class ReleaseWatcher;

  TrayIcon();
  void push(TrayActivation activation);

  int id_;
  QMenu menu_;
  QSystemTrayIcon icon_;
  std::unique_ptr<ReleaseWatcher> release_watcher_;
  std::mutex mutex_;
  std::deque<TrayActivation> activations_;
  std::deque<QString> menu_choices_;
  std::function<void()> on_event_;
};

}  // namespace platform
