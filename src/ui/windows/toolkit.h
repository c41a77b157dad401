// The UI toolkit as the windows use it: the one markup engine of the process, its image
// providers and the standard-controls style.
#pragma once

#include <QQmlEngine>

#include "util/error.h"

namespace ui {

// Style, import path and image providers of every engine that runs the windows' markup.
void prepare_toolkit();
void install_image_providers(QQmlEngine& engine);

// The engine shared by all windows, made on first use; fails when no GUI application exists.
util::Result<QQmlEngine*> ui_engine();

// Whether the operating system's appearance is dark: its palette draws light text on a dark window.
bool system_dark_scheme();

}  // namespace ui
