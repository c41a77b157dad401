#include "ui/callbacks/native_dialogs.h"

#include <QApplication>
#include <QColor>
#include <QFileDialog>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QWindow>

#include <memory>
#include <utility>

#include "ui/windows/handler_guard.h"

namespace ui {
namespace {

DialogRunner& current_runner() {
  static DialogRunner runner;
  return runner;
}

// The extension a save dialog appends to a bare name: the first one the first filter names
// ("PNG image (*.png)" gives "png").
QString default_suffix(const QStringList& filters) {
  if (filters.isEmpty()) return {};
  static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
  const QRegularExpressionMatch match = pattern.match(filters.front());
  return match.hasMatch() ? match.captured(1) : QString();
}

// The colours of the widget dialog in the window's theme: the dark one follows the main window's
// dark palette, both take its accent for selection; the rest is the widget style's own.
QPalette dialog_palette(const QWindow& parent) {
  QPalette palette = QApplication::style()->standardPalette();
  const QColor accent = parent.property("accent_color").value<QColor>();
  if (parent.property("dark_mode").toBool()) {
    // The roles of every state, then the disabled state's own.
    static const std::pair<QPalette::ColorRole, const char*> dark[] = {
        {QPalette::Window, "#202d35"},
        {QPalette::WindowText, "#e5edf0"},
        {QPalette::Base, "#293840"},
        {QPalette::AlternateBase, "#263740"},
        {QPalette::Text, "#e5edf0"},
        {QPalette::Button, "#293840"},
        {QPalette::ButtonText, "#e5edf0"},
        {QPalette::BrightText, "#ffffff"},
        {QPalette::ToolTipBase, "#33434b"},
        {QPalette::ToolTipText, "#e5edf0"},
        {QPalette::PlaceholderText, "#a0b0b7"},
        {QPalette::Light, "#33434b"},
        {QPalette::Midlight, "#3b4a53"},
        {QPalette::Mid, "#3b4a53"},
        {QPalette::Dark, "#182229"},
        {QPalette::Shadow, "#000000"},
        {QPalette::Link, "#41bdb0"}};
    static const std::pair<QPalette::ColorRole, const char*> dark_disabled[] = {
        {QPalette::WindowText, "#8998a0"},
        {QPalette::Text, "#8998a0"},
        {QPalette::ButtonText, "#8998a0"},
        {QPalette::Base, "#202d35"},
        {QPalette::Button, "#202d35"}};
    for (const auto& [role, colour] : dark) palette.setColor(role, QColor(colour));
    for (const auto& [role, colour] : dark_disabled)
      palette.setColor(QPalette::Disabled, role, QColor(colour));
  }
  if (accent.isValid()) {
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, QColor("#ffffff"));
  }
  return palette;
}

}  // namespace

// Every file and folder dialog is the widget file dialog: the platform's own where the platform
// theme offers one; where it offers none, its built-in dialog takes the window's theme, and for
// saving it can name a new file, which Qt Quick's fallback dialog cannot.
void open_toolkit_dialog(QWindow& parent, const DialogRequest& request, DialogChoice done) {
  auto* dialog = new QFileDialog(nullptr, request.title);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setPalette(dialog_palette(parent));
  switch (request.kind) {
    case DialogRequest::Kind::OpenFolder:
      dialog->setFileMode(QFileDialog::Directory);
      dialog->setOption(QFileDialog::ShowDirsOnly);
      break;
    case DialogRequest::Kind::OpenFiles:
      dialog->setFileMode(QFileDialog::ExistingFiles);
      break;
    case DialogRequest::Kind::SaveFile:
      dialog->setAcceptMode(QFileDialog::AcceptSave);
      dialog->setFileMode(QFileDialog::AnyFile);
      dialog->setDefaultSuffix(default_suffix(request.name_filters));
      break;
  }
  if (request.kind != DialogRequest::Kind::OpenFolder && !request.name_filters.isEmpty())
    dialog->setNameFilters(request.name_filters);
  if (!request.start_folder.isEmpty()) dialog->setDirectory(request.start_folder);
  if (!request.suggested_name.isEmpty()) dialog->selectFile(request.suggested_name);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->createWinId();
  if (QWindow* handle = dialog->windowHandle()) handle->setTransientParent(&parent);
  auto pending = std::make_shared<DialogChoice>(std::move(done));
  // The keyboard goes back to the window that asked, to the control that had it there: without
  // a window manager to hand it back, a cancelled dialog would leave no window with the focus.
  QObject::connect(dialog, &QFileDialog::finished, dialog, [owner = QPointer<QWindow>(&parent)] {
    if (owner) owner->requestActivate();
  });
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, pending](int result) {
    run_handler("file dialog result", [&] {
      if (!*pending) return;
      DialogChoice finish = std::move(*pending);
      *pending = nullptr;
      std::vector<QString> chosen;
      if (result == QDialog::Accepted)
        for (const QString& path : dialog->selectedFiles())
          if (!path.isEmpty()) chosen.push_back(path);
      finish(std::move(chosen));
    });
  });
  dialog->open();
}

void open_native_dialog(QWindow& parent, const DialogRequest& request, DialogChoice done) {
  DialogRunner runner = current_runner();
  if (runner)
    runner(parent, request, std::move(done));
  else
    open_toolkit_dialog(parent, request, std::move(done));
}

DialogRunner set_dialog_runner(DialogRunner runner) {
  return std::exchange(current_runner(), std::move(runner));
}

}  // namespace ui
