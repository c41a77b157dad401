// The main window's file and folder dialogs. They run without blocking: the handler that opens one
// returns with the state released, and the choice arrives later through the callback. The runner
// is replaceable so that tests can script the choice.
#pragma once

#include <QString>
#include <QStringList>
#include <QWindow>

#include <functional>
#include <vector>

namespace ui {

struct DialogRequest {
  enum class Kind { OpenFiles, OpenFolder, SaveFile };
  Kind kind = Kind::OpenFolder;
  QString title;
  // Where the dialog starts; empty for its own default.
  QString start_folder;
  // Name filters of the file dialogs ("Images (*.png *.jpg)").
  QStringList name_filters;
  // The name a save dialog proposes.
  QString suggested_name;
};

// Local paths of the chosen items; empty when the dialog was cancelled.
using DialogChoice = std::function<void(std::vector<QString> chosen)>;
// Opens the dialog over `parent` and calls `done` exactly once, on the UI thread.
using DialogRunner =
    std::function<void(QWindow& parent, const DialogRequest& request, DialogChoice done)>;

// The widget file dialog, transient for the parent: native where the platform theme has one, else
// the toolkit's own in the colours of the parent's theme (its `dark_mode` and `accent_color`).
void open_toolkit_dialog(QWindow& parent, const DialogRequest& request, DialogChoice done);

// Opens the dialog through the current runner (the toolkit's unless replaced).
void open_native_dialog(QWindow& parent, const DialogRequest& request, DialogChoice done);
// Replaces the runner; an empty one restores the toolkit's. Returns the previous runner.
DialogRunner set_dialog_runner(DialogRunner runner);

}  // namespace ui
