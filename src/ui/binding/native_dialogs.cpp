#include "ui/binding/native_dialogs.h"

#include <QFileDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QRegularExpression>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <utility>

#include "ui/handler_guard.h"
#include "ui/shell/lifecycle_log.h"
#include "ui/toolkit.h"

namespace ui {
namespace {

DialogRunner& current_runner() {
  static DialogRunner runner;
  return runner;
}

QByteArray dialog_markup(DialogRequest::Kind kind) {
  switch (kind) {
    case DialogRequest::Kind::OpenFolder:
      return "import QtQuick\nimport QtQuick.Dialogs\nFolderDialog {}\n";
    case DialogRequest::Kind::OpenFiles:
      return "import QtQuick\nimport QtQuick.Dialogs\nFileDialog { fileMode: FileDialog.OpenFiles "
             "}\n";
    case DialogRequest::Kind::SaveFile:
      break;
  }
  return {};
}

// The extension a save dialog appends to a bare name: the first one the first filter names
// ("PNG image (*.png)" gives "png").
QString default_suffix(const QStringList& filters) {
  if (filters.isEmpty()) return {};
  static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
  const QRegularExpressionMatch match = pattern.match(filters.front());
  return match.hasMatch() ? match.captured(1) : QString();
}

// Save dialogs are the widget file dialog's: it is the platform's own where the platform theme
// offers one, and where it offers none its built-in dialog can name a new file, which Qt Quick's
// fallback dialog cannot (its accept button only opens existing files).
void open_save_dialog(QWindow& parent, const DialogRequest& request, DialogChoice done) {
  auto* dialog = new QFileDialog(nullptr, request.title);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  if (!request.name_filters.isEmpty()) dialog->setNameFilters(request.name_filters);
  dialog->setDefaultSuffix(default_suffix(request.name_filters));
  if (!request.start_folder.isEmpty()) dialog->setDirectory(request.start_folder);
  if (!request.suggested_name.isEmpty()) dialog->selectFile(request.suggested_name);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->createWinId();
  if (QWindow* handle = dialog->windowHandle()) handle->setTransientParent(&parent);
  auto pending = std::make_shared<DialogChoice>(std::move(done));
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

std::vector<QString> local_paths(const QVariant& value) {
  std::vector<QString> paths;
  auto add = [&](const QUrl& url) {
    if (url.isLocalFile()) paths.push_back(url.toLocalFile());
  };
  if (value.canConvert<QList<QUrl>>())
    for (const QUrl& url : value.value<QList<QUrl>>()) add(url);
  else
    add(value.toUrl());
  return paths;
}

}  // namespace

// Ends the dialog once: the first of accepted and rejected wins, the dialog object goes with it.
class DialogSession : public QObject {
  Q_OBJECT

 public:
  DialogSession(QObject* dialog, DialogRequest::Kind kind, DialogChoice done)
      : dialog_(dialog), kind_(kind), done_(std::move(done)) {
    dialog->setParent(this);
  }

 public slots:
  void accepted() {
    run_handler("dialog accepted", [&] {
      const char* property =
          kind_ == DialogRequest::Kind::OpenFolder ? "selectedFolder" : "selectedFiles";
      finish(dialog_ ? local_paths(dialog_->property(property)) : std::vector<QString>{});
    });
  }
  void rejected() {
    run_handler("dialog rejected", [&] { finish({}); });
  }

 private:
  void finish(std::vector<QString> chosen) {
    if (!done_) return;
    auto done = std::move(done_);
    done_ = nullptr;
    deleteLater();
    done(std::move(chosen));
  }

  QPointer<QObject> dialog_;
  DialogRequest::Kind kind_;
  DialogChoice done_;
};

void open_toolkit_dialog(QWindow& parent, const DialogRequest& request, DialogChoice done) {
  if (request.kind == DialogRequest::Kind::SaveFile)
    return open_save_dialog(parent, request, std::move(done));
  auto engine = ui_engine();
  if (!engine) return done({});
  QQmlComponent component(*engine);
  component.setData(dialog_markup(request.kind), QUrl());
  QVariantMap initial{{QStringLiteral("title"), request.title},
                      {QStringLiteral("parentWindow"), QVariant::fromValue<QWindow*>(&parent)}};
  if (!request.start_folder.isEmpty())
    initial.insert(QStringLiteral("currentFolder"), QUrl::fromLocalFile(request.start_folder));
  if (request.kind != DialogRequest::Kind::OpenFolder && !request.name_filters.isEmpty())
    initial.insert(QStringLiteral("nameFilters"), request.name_filters);
  // A component in error must not be instantiated: the toolkit crashes on it.
  QObject* dialog = component.isReady() ? component.createWithInitialProperties(initial) : nullptr;
  if (!dialog) {
    ui_lifecycle_log("could not open dialog: " + component.errorString().trimmed().toStdString());
    return done({});
  }
  auto* session = new DialogSession(dialog, request.kind, std::move(done));
  QObject::connect(dialog, SIGNAL(accepted()), session, SLOT(accepted()));
  QObject::connect(dialog, SIGNAL(rejected()), session, SLOT(rejected()));
  QMetaObject::invokeMethod(dialog, "open");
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

#include "native_dialogs.moc"
