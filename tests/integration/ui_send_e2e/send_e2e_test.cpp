// The Send page from end to end: desktop A in this program, on an X server of the test's own,
// built through the desktop's start-up steps, and desktop B in a second network namespace joined
// to A's by a veth pair. Files and a folder dropped onto A, a folder added through its chooser,
// typed text and a pasted picture go to B's card picked on the Nearby tab; B holds them all. A
// pairing code created against the fake rendezvous shows its card, copies its code and is closed
// with its X. No desktop runs outside a namespace this test makes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QWheelEvent>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_rendezvous.h"
#include "integration/desktop/desktop_lab.h"
#include "support/files_and_tickets.h"
#include "support/headless_desktop.h"
#include "support/netns.h"
#include "support/process.h"
#include "ui/app/window_event_hook.h"
#include "ui/callbacks/handlers.h"
#include "ui/callbacks/native_dialogs.h"
#include "ui/callbacks/window_handlers.h"
#include "ui/composer/send_list.h"
#include "ui/dispatch/poll_events.h"
#include "ui/events/event_queue.h"
#include "ui/publishing/sync_ui.h"
#include "ui/settings/settings_file.h"
#include "ui/shutdown/shutdown.h"
#include "ui/state/state_cell.h"
#include "ui/transfers/receive_starters.h"
#include "ui/transfers/window_control.h"
#include "ui/windows/window_language.h"
#include "ui/windows/windows.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

std::string screenshot_dir() {
  const char* dir = std::getenv("KAVRI_SCREENSHOT_DIR");
  return dir && *dir ? dir : KAVRI_TEST_BINARY_DIR;
}

// The X server in this program's first namespace (its display numbers are seen only there), then
// two namespaces joined by a link: this program's main thread enters A's before the toolkit
// starts, so every thread and child of desktop A lives in it.
class Lab : public ::testing::Environment {
 public:
  void SetUp() override {
    if (auto why = netns::impossible({"ip"}); !why.empty()) {
      skipped = why;
      return;
    }
    display = std::make_unique<desktop_lab::Lab>(false);
    std::string tag = netns::unique_tag();
    a = "kzsa" + tag;
    b = "kzsb" + tag;
    ASSERT_TRUE(namespaces.link(a, "sa" + tag, "10.78.0.1/24", b, "sb" + tag, "10.78.0.2/24"))
        << namespaces.failure();
    ASSERT_TRUE(namespaces.run("ip -n " + a + " route add 224.0.0.0/4 dev sa" + tag))
        << namespaces.failure();
    ASSERT_TRUE(namespaces.run("ip -n " + b + " route add 224.0.0.0/4 dev sb" + tag))
        << namespaces.failure();
    int handle = ::open(("/run/netns/" + a).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(::setns(handle, CLONE_NEWNET), 0);
    ::close(handle);
    for (const char* sub : {"home", "data-home", "runtime"})
      fs::create_directories(fs::path(dir.path()) / sub);
    fs::permissions(fs::path(dir.path()) / "runtime", fs::perms::owner_all);
    setenv("DISPLAY", display->display().c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", display->bus().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("HOME", (fs::path(dir.path()) / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (fs::path(dir.path()) / "data-home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (fs::path(dir.path()) / "runtime").c_str(), 1);
    setenv("KAVRI_RENDEZVOUS_URL", "http://127.0.0.1:9", 1);
    setenv("KAVRI_PORT_MAPPING", "off", 1);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  // gtest never destroys its environments: the namespaces go here, not with the object.
  void TearDown() override {
    app_.reset();
    display.reset();
    namespaces.remove();
  }

  std::string skipped;
  std::unique_ptr<desktop_lab::Lab> display;
  netns::Namespaces namespaces;
  std::string a, b;
  test_support::TempDir dir;

 private:
  int argc_ = 1;
  char name_[32] = "integration_ui_send_e2e";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

Lab* const lab = static_cast<Lab*>(::testing::AddGlobalTestEnvironment(new Lab));

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string bytes_of(int seed, int size) {
  std::string bytes;
  for (int i = 0; i < size; ++i) bytes.push_back(char((i * 31 + seed) % 251));
  return bytes;
}

// Relative path → contents of every file below `root`; the receiver may be renaming its partial
// files meanwhile, and one gone by the time it is looked at is left out.
std::map<std::string, std::string> tree_of(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const std::string& file : test_support::files_below(root))
    tree[file] = read_file(root / file);
  return tree;
}

QQuickItem* item_named(QQuickItem* from, const QString& name) {
  if (!from) return nullptr;
  if (from->objectName() == name) return from;
  for (QQuickItem* child : from->childItems())
    if (QQuickItem* found = item_named(child, name)) return found;
  return nullptr;
}

void items_named(QQuickItem* from, const QString& name, std::vector<QQuickItem*>& found) {
  if (!from) return;
  if (from->objectName() == name) found.push_back(from);
  for (QQuickItem* child : from->childItems()) items_named(child, name, found);
}

// Every visible text below `from`.
QStringList texts_of(QQuickItem* from) {
  QStringList texts;
  if (!from || !from->isVisible()) return texts;
  QVariant text = from->property("text");
  if (text.isValid() && from->inherits("QQuickText")) texts << text.toString();
  for (QQuickItem* child : from->childItems()) texts << texts_of(child);
  return texts;
}

// Desktop B: the desktop's start-up and heartbeat without a screen, in namespace `ns`.
class DeskB : public test_support::HeadlessDesktop {
 public:
  explicit DeskB(const std::string& ns)
      : HeadlessDesktop(ns,
                        {{"deviceName", "<b>B</b>"},
                         {"connectionMode", "lan"},
                         {"allowLanDiscovery", "true"},
                         {"autoAcceptRequests", "true"},
                         {"language", "zh-CN"}},
                        60s) {}

  fs::path receive() const { return inbox(); }
  fs::path messages() const { return root() / "share" / "RarorUvud" / "Messages"; }
};

// Desktop A in this program: the state from its data folder, the main window with the state's
// models and the real handlers, the window's event hook, the LAN receive service and the
// heartbeat's steps, as the desktop starts them.
class DeskA {
 public:
  explicit DeskA(const ui::SettingsMap& extra) {
    data_ = fs::path(dir_.path()) / "data";
    ui::SettingsMap settings = {{"deviceName", "Desk A"},
                                {"allowLanDiscovery", "true"},
                                {"language", "zh-CN"},
                                {"closeAction", "exit"},
                                {"theme", "light"},
                                {"sendQuickGuideDismissed", "true"},
                                {"stagingQuickGuideDismissed", "true"},
                                {"recvOut", (fs::path(dir_.path()) / "in").string()}};
    for (const auto& [key, value] : extra) settings[key] = value;
    EXPECT_TRUE(ui::save_settings(data_, settings));
    ui::AppState built = ui::AppState::create(data_, ui::make_event_queue());
    built.engine_executable = KAVRI_BINARY;
    auto created = ui::AppWindow::create();
    EXPECT_TRUE(created) << created.error().report();
    window = *created;
    EXPECT_TRUE(ui::select_window_language("zh-CN"));
    window->set_language(QStringLiteral("zh-CN"));
    window->set_current_page(QStringLiteral("send"));
    window->set_theme(QStringLiteral("light"));
    window->set_send_quick_guide_dismissed(true);
    window->set_connection_mode(QString::fromStdString(built.setting("connectionMode")));
    window->set_device_name(QStringLiteral("Desk A"));
    const auto& models = built.models;
    window->set_devices_via_code(models.devices_via_code);
    window->set_other_devices(models.other_devices);
    window->set_favorite_devices(models.favorite_devices);
    window->set_favorite_devices_online(models.favorite_devices_online);
    window->set_favorite_devices_offline(models.favorite_devices_offline);
    window->set_clipboard_previews(models.clipboard_previews);
    window->set_attachments(models.attachments);
    window->set_incoming_requests(models.incoming_requests);
    window->set_history_items(models.history_items);
    shared = std::make_shared<ui::StateCell>(std::move(built));
    ui::bind_callbacks(*window, shared);
    {
      auto state = shared->borrow();
      ui::sync_ui(*window, *state);
      ui::start_lan_receive_service(*state, window.get());
      hook_ = std::make_unique<ui::WindowEventHook>(window->as_weak(), cells_, state->data_dir,
                                                    state->transfer_logs_enabled);
    }
    window->window()->installEventFilter(hook_.get());
    window->window()->resize(1160, 790);
    EXPECT_TRUE(window->show());
    EXPECT_TRUE(run_until([&] { return window->window()->isExposed(); }));
  }

  ~DeskA() {
    {
      auto state = shared->borrow();
      ui::begin_application_shutdown(*state);
    }
    run_until(
        [&] {
          auto state = shared->borrow();
          return ui::advance_application_shutdown(*state);
        },
        15s);
    window->window()->removeEventFilter(hook_.get());
    window->window()->hide();
    hook_.reset();
    window.reset();
    shared.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  // The heartbeat's steps for the page: the quiet drop batch, the events, the publication.
  void tick() {
    std::vector<std::string> batch;
    if (cells_->last_drop_at &&
        std::chrono::steady_clock::now() - *cells_->last_drop_at >= ui::kDropQuiet) {
      cells_->last_drop_at.reset();
      batch.swap(cells_->pending_drop_paths);
    }
    std::vector<ui::FolderScanRequest> scans;
    ui::EventQueueHandle events;
    std::shared_ptr<util::ThreadGroup> workers;
    {
      auto state = shared->borrow();
      events = state->events;
      workers = state->workers;
      if (!batch.empty()) scans = ui::flush_drop_batch(*window, *state, std::move(batch));
      ui::poll_events(*window, *state);
      ui::sync_ui(*window, *state);
    }
    ui::spawn_folder_scans(*workers, events, std::move(scans));
  }

  // Runs the event loop with the heartbeat every 120 ms until `done`.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s,
                 bool heartbeat = true) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    auto next_tick = std::chrono::steady_clock::now();
    while (!done()) {
      auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return false;
      if (heartbeat && shared && now >= next_tick) {
        tick();
        next_tick = now + 120ms;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      // What the event loop does between its passes: cards of rewritten rows go for good.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }
  void settle(std::chrono::milliseconds time, bool heartbeat = true) {
    auto until = std::chrono::steady_clock::now() + time;
    run_until([&] { return std::chrono::steady_clock::now() >= until; }, time + 1s, heartbeat);
  }
  QQuickWindow* quick() { return window->window(); }
  QQuickItem* find(const char* name) {
    return item_named(quick()->contentItem(), QString::fromUtf8(name));
  }

  // A press and release of the left button over the middle of `item`, after the pointer moved
  // there.
  void click(QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QPointF global = quick()->mapToGlobal(at);
    QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(quick(), &move);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(quick(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(quick(), &release);
    QCoreApplication::processEvents();
  }
  void wheel(QPointF at, int delta) {
    QWheelEvent turn(at, quick()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(quick(), &turn);
  }
  void key(int code, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    QCoreApplication::sendEvent(quick(), &press);
    QCoreApplication::sendEvent(quick(), &release);
  }
  void type(const QString& text) {
    for (QChar c : text)
      key(c.isLetter() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown, Qt::NoModifier,
          QString(c));
    QCoreApplication::processEvents();
  }
  void drop(const std::vector<std::string>& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const auto& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
    mime.setUrls(urls);
    QQuickItem* area = find("list_area");
    ASSERT_NE(area, nullptr);
    QPoint at = area->mapToScene(QPointF(area->width() / 2, area->height() / 2)).toPoint();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(quick(), &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(quick(), &dropped);
  }
  void shot(const std::string& name, bool heartbeat = true) {
    settle(300ms, heartbeat);
    EXPECT_TRUE(quick()->grabWindow().save(QString::fromStdString(screenshot_dir() + "/" + name)))
        << name;
  }

  // Turns the wheel over the page until the card's bottom is above the send bar, which the page
  // scrolls under; whether it got there.
  bool scroll_above_send_bar(const std::function<QQuickItem*()>& card) {
    QQuickItem* bar = find("SendBar");
    if (!bar || !card()) return false;
    auto above = [&] {
      return card()->mapToScene(QPointF(0, card()->height())).y() <=
             bar->mapToScene(QPointF(0, 0)).y();
    };
    for (int turn = 0; turn < 10 && !above(); ++turn) {
      wheel(QPointF(650, 400), -120);
      settle(50ms);
    }
    return above();
  }

  // The live cards of the shown tab, as its strip's repeater holds them.
  std::vector<QQuickItem*> cards() {
    std::vector<QQuickItem*> found, repeaters;
    items_named(find("device_panel"), QStringLiteral("device_card_repeater"), repeaters);
    for (QQuickItem* repeater : repeaters) {
      if (!repeater->isVisible()) continue;
      int count = repeater->property("count").toInt();
      for (int k = 0; k < count; ++k) {
        QQuickItem* card = nullptr;
        QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem*, card),
                                  Q_ARG(int, k));
        if (card) found.push_back(card);
      }
    }
    return found;
  }

  // Every card drawn on the panel, whether its strip still counts it or not.
  int drawn_cards() {
    std::vector<QQuickItem*> found;
    items_named(find("device_panel"), QStringLiteral("DeviceCard"), found);
    return int(std::count_if(found.begin(), found.end(),
                             [](QQuickItem* card) { return card->isVisible(); }));
  }

  std::shared_ptr<ui::AppWindow> window;
  ui::SharedState shared;

 private:
  test_support::TempDir dir_;
  fs::path data_;
  std::shared_ptr<ui::HookCells> cells_ = std::make_shared<ui::HookCells>();
  std::unique_ptr<ui::WindowEventHook> hook_;
};

// Lets the desk's heartbeat run, then saves a picture of another of its windows.
void settle_and_grab(DeskA& desk, QQuickWindow& window, const std::string& name) {
  desk.settle(300ms);
  EXPECT_TRUE(window.grabWindow().save(QString::fromStdString(screenshot_dir() + "/" + name)))
      << name;
}

TEST(SendPageEndToEnd, ContentDroppedChosenTypedAndPastedReachesTheNearbyCard) {
  if (!lab->skipped.empty()) GTEST_SKIP() << lab->skipped;
  test_support::TempDir source;
  const fs::path file = fs::path(source.path()) / "report.bin";
  const fs::path dropped_folder = fs::path(source.path()) / "Photos";
  const fs::path chosen_folder = fs::path(source.path()) / "Notes";
  std::ofstream(file, std::ios::binary) << bytes_of(1, 150'000);
  fs::create_directories(dropped_folder / "inner");
  std::ofstream(dropped_folder / "a.jpg", std::ios::binary) << bytes_of(2, 40'000);
  std::ofstream(dropped_folder / "inner" / "b.txt", std::ios::binary) << "bee";
  fs::create_directories(chosen_folder);
  std::ofstream(chosen_folder / "c.md", std::ios::binary) << bytes_of(3, 9'000);

  DeskB desk_b(lab->b);
  DeskA desk_a(ui::SettingsMap{{"connectionMode", "lan"}});

  // Dropped: a file and a folder, taken in once the drops are quiet.
  desk_a.drop({file.string(), dropped_folder.string()});
  ASSERT_TRUE(desk_a.run_until([&] { return desk_a.shared->borrow()->attachments.size() == 2; }));

  // Chosen: a folder through the chooser of the add-folder button.
  auto previous =
      ui::set_dialog_runner([&](QWindow&, const ui::DialogRequest& request, ui::DialogChoice done) {
        EXPECT_EQ(request.kind, ui::DialogRequest::Kind::OpenFolder);
        EXPECT_EQ(request.title, "选择要发送的文件夹");
        done({QString::fromStdString(chosen_folder.string())});
      });
  desk_a.click(desk_a.find("add_folder_button"));
  ui::set_dialog_runner(previous);
  ASSERT_TRUE(desk_a.run_until([&] { return desk_a.shared->borrow()->attachments.size() == 3; }));

  // Typed, then pasted: a picture on the clipboard goes in as a pasted PNG.
  const QString words = QStringLiteral("hello from A");
  desk_a.click(desk_a.find("text_input"));
  ASSERT_TRUE(desk_a.run_until([&] { return desk_a.find("text_input")->hasActiveFocus(); }));
  desk_a.type(words);
  EXPECT_EQ(desk_a.window->get_send_text(), words);
  QImage picture(64, 48, QImage::Format_RGBA8888);
  picture.fill(QColor(30, 140, 210));
  // Offered to every reader as image/png, as a picture copied in an image viewer is.
  QGuiApplication::clipboard()->setImage(picture);
  desk_a.key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
  ASSERT_TRUE(desk_a.run_until([&] { return desk_a.window->get_clipboard_image_count() == 1; }));
  EXPECT_EQ(desk_a.window->get_send_text(), words) << "the picture inserts no text";
  {
    auto state = desk_a.shared->borrow();
    ASSERT_EQ(state->attachments.size(), 4u);
  }

  // B's card on the Nearby tab, its name shown as written.
  desk_a.click(desk_a.find("nearby_tab"));
  auto card_b = [&]() -> QQuickItem* {
    for (QQuickItem* card : desk_a.cards()) {
      QQuickItem* name = item_named(card, QStringLiteral("DeviceNameText"));
      if (name && name->property("text").toString() == "<b>B</b>") return card;
    }
    return nullptr;
  };
  ASSERT_TRUE(
      desk_a.run_until([&] { return card_b() && card_b()->property("reachable").toBool(); }, 20s))
      << desk_b.child().err();
  EXPECT_EQ(desk_a.drawn_cards(), 1) << "the one row is drawn once";
  EXPECT_EQ(item_named(card_b(), QStringLiteral("DeviceNameText"))->property("textFormat").toInt(),
            int(Qt::PlainText));
  // The page scrolls under the send bar: the wheel brings the card above it.
  EXPECT_TRUE(desk_a.scroll_above_send_bar(card_b));
  desk_a.click(card_b());
  ASSERT_TRUE(desk_a.run_until([&] {
    return card_b() && card_b()->property("selected").toBool() &&
           !desk_a.shared->borrow()->selected_device.empty();
  }));
  desk_a.shot("send-e2e-filled-zh-light.png");

  // The send mode's drop-down and the pictures in dark and in English, before the send.
  if (QQuickItem* arrow = desk_a.find("send_mode_arrow_slot");
      arrow && arrow->property("active").toBool()) {
    desk_a.click(arrow);
    desk_a.shot("send-e2e-send-mode-open.png");
    desk_a.key(Qt::Key_Escape, Qt::NoModifier, QString());
    desk_a.settle(200ms);
  }
  desk_a.window->set_theme(QStringLiteral("dark"));
  desk_a.shot("send-e2e-filled-zh-dark.png");
  // Both layers follow the language: the window's texts and those the publication writes.
  auto language = [&](const char* code) {
    desk_a.shared->borrow()->settings["language"] = code;
    ASSERT_TRUE(ui::select_window_language(code));
    desk_a.window->set_language(QString::fromLatin1(code));
  };
  language("en");
  desk_a.shot("send-e2e-filled-en-dark.png");
  language("zh-CN");
  desk_a.window->set_theme(QStringLiteral("light"));

  // Send: B holds the files and folders byte for byte, the text and the picture in its messages.
  desk_a.click(desk_a.find("send_area"));
  const auto expected_file = read_file(file);
  ASSERT_TRUE(desk_a.run_until(
      [&] {
        desk_b.child().pump(0ms);
        return read_file(desk_b.receive() / "report.bin") == expected_file &&
               tree_of(desk_b.receive() / "Photos") == tree_of(dropped_folder) &&
               tree_of(desk_b.receive() / "Notes") == tree_of(chosen_folder) &&
               tree_of(desk_b.messages()).size() >= 2;
      },
      30s))
      << desk_a.shared->borrow()->notice << desk_a.shared->borrow()->status_text << "\n"
      << desk_b.child().err();
  bool text_found = false, picture_found = false;
  ASSERT_TRUE(desk_a.run_until(
      [&] {
        for (const auto& [name, contents] : tree_of(desk_b.messages())) {
          if (contents == words.toStdString()) text_found = true;
          if (name.ends_with(".png") &&
              QImage::fromData(QByteArray::fromStdString(contents), "PNG")
                      .convertToFormat(QImage::Format_RGBA8888) == picture)
            picture_found = true;
        }
        return text_found && picture_found;
      },
      10s))
      << [&] {
           std::string listed;
           for (const auto& [name, contents] : tree_of(desk_b.messages()))
             listed += name + " (" + std::to_string(contents.size()) +
                       " bytes: " + contents.substr(0, 40) + ")\n";
           return listed;
         }();
  desk_a.shot("send-e2e-sent.png");
}

// A send the engine refuses: a folder holding a link that points nowhere. A pipe dropped beside it
// is refused at once with a notice; the card, the History entry and its opened details tell the
// engine's reason, in Chinese and in English, and the folder is back in the send list.
TEST(SendPageEndToEnd, ARefusedSendTellsItsReasonOnTheCardAndInHistory) {
  if (!lab->skipped.empty()) GTEST_SKIP() << lab->skipped;
  test_support::TempDir source;
  const fs::path album = fs::path(source.path()) / "Album";
  fs::create_directories(album);
  std::ofstream(album / "a.txt", std::ios::binary) << "a";
  fs::create_symlink(album / "gone", album / "dangling_link");
  const fs::path fifo = fs::path(source.path()) / "fifo_pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  DeskB desk_b(lab->b);
  DeskA desk_a(ui::SettingsMap{{"connectionMode", "lan"}});
  auto created = ui::TransferTasksWindow::create();
  ASSERT_TRUE(created) << created.error().report();
  std::shared_ptr<ui::TransferTasksWindow> tasks = *created;
  {
    auto state = desk_a.shared->borrow();
    tasks->set_transfers(state->models.transfers);
    tasks->set_send_task_items(state->models.send_task_items);
    tasks->set_receive_task_items(state->models.receive_task_items);
    tasks->set_incoming_requests(state->models.incoming_requests);
    state->task_window = tasks->as_weak();
    // The History page's opened entry shows these.
    desk_a.window->set_history_details(state->models.history_details);
    desk_a.window->set_history_image_previews(state->models.history_image_previews);
  }
  ui::bind_transfer_task_window_callbacks(*desk_a.window, *tasks, desk_a.shared);
  tasks->window()->resize(760, 420);
  ASSERT_TRUE(tasks->show());

  desk_a.drop({fifo.string(), album.string()});
  ASSERT_TRUE(desk_a.run_until([&] {
    return desk_a.shared->borrow()->attachments.size() == 1 &&
           !desk_a.window->get_error_message().isEmpty();
  }));
  EXPECT_EQ(desk_a.window->get_error_message().toStdString(),
            "无法添加 fifo_pipe：只能发送普通文件和文件夹。");

  desk_a.click(desk_a.find("nearby_tab"));
  auto card_b = [&]() -> QQuickItem* {
    for (QQuickItem* card : desk_a.cards())
      if (card->property("reachable").toBool()) return card;
    return nullptr;
  };
  ASSERT_TRUE(desk_a.run_until([&] { return card_b() != nullptr; }, 20s)) << desk_b.child().err();
  ASSERT_TRUE(desk_a.scroll_above_send_bar(card_b));
  desk_a.click(card_b());
  ASSERT_TRUE(desk_a.run_until([&] { return !desk_a.shared->borrow()->selected_device.empty(); }));

  desk_a.click(desk_a.find("send_area"));
  std::string reason, record_id;
  ASSERT_TRUE(desk_a.run_until(
      [&] {
        auto state = desk_a.shared->borrow();
        for (const auto& record : state->history)
          if (record.direction == ui::TransferDirection::Sent && !record.success) {
            reason = record.status;
            record_id = record.id;
          }
        return !reason.empty();
      },
      30s))
      << desk_a.shared->borrow()->status_text;
  // The engine's own words name the item and why.
  EXPECT_NE(reason.find("does not follow symbolic links"), std::string::npos) << reason;
  EXPECT_NE(reason.find("dangling_link"), std::string::npos) << reason;
  {
    auto state = desk_a.shared->borrow();
    ASSERT_EQ(state->attachments.size(), 1u) << "the refused folder is back in the send list";
    EXPECT_EQ(state->attachments[0].path, fs::canonical(album).string());
  }

  auto tasks_item = [&](const char* name) {
    return item_named(tasks->window()->contentItem(), QString::fromUtf8(name));
  };
  auto text_of = [](QQuickItem* item) {
    return item ? item->property("text").toString().toStdString() : std::string("(none)");
  };
  auto history_entry = [&] {
    desk_a.window->invoke_select_page(QStringLiteral("history"));
    if (!desk_a.shared->borrow()->expanded_history.contains(record_id))
      desk_a.window->invoke_toggle_history_row(QString::fromStdString(record_id));
  };
  auto language = [&](const char* code) {
    desk_a.shared->borrow()->settings["language"] = code;
    ASSERT_TRUE(ui::select_window_language(code));
    desk_a.window->set_language(QString::fromLatin1(code));
  };
  struct Shown {
    const char* language;
    std::string progress, status;
    const char* shot_card;
    const char* shot_history;
  };
  for (const Shown& c : {Shown{"zh-CN", "发送失败", "失败", "send-e2e-refused-card-zh.png",
                               "send-e2e-refused-history-zh.png"},
                         Shown{"en", "Send failed", "Failed", "send-e2e-refused-card-en.png",
                               "send-e2e-refused-history-en.png"}}) {
    SCOPED_TRACE(c.language);
    language(c.language);
    desk_a.settle(200ms);
    // The card: its detail line is the reason, its progress line says the send failed.
    ASSERT_TRUE(desk_a.run_until([&] { return text_of(tasks_item("detail_text")) == reason; }, 3s))
        << text_of(tasks_item("detail_text"));
    EXPECT_EQ(text_of(tasks_item("progress_text")), c.progress);
    settle_and_grab(desk_a, *tasks->window(), c.shot_card);

    // The History entry: failed, and opened it begins with the reason.
    history_entry();
    ASSERT_TRUE(desk_a.run_until(
        [&] {
          QQuickItem* area = desk_a.find("text_area");
          return area && area->isVisible() && text_of(area).starts_with(reason);
        },
        5s))
        << text_of(desk_a.find("text_area"));
    EXPECT_EQ(text_of(item_named(desk_a.find("HistoryEntryCard"), QStringLiteral("status_text"))),
              c.status);
    desk_a.shot(c.shot_history);
    desk_a.window->invoke_select_page(QStringLiteral("send"));
  }
  language("zh-CN");
  tasks->window()->hide();
  desk_a.shared->borrow()->task_window.reset();
}

TEST(SendPageEndToEnd, APairingCodeCardWaitsThenCopiesAndItsXEndsTheHost) {
  if (!lab->skipped.empty()) GTEST_SKIP() << lab->skipped;
  fakes::FakeRendezvous rendezvous;
  setenv("KAVRI_RENDEZVOUS_URL", rendezvous.url().c_str(), 1);
  DeskA desk_a(ui::SettingsMap{{"connectionMode", "direct"},
                               {"sendRendezvous", rendezvous.url()},
                               {"recvRendezvous", rendezvous.url()}});
  desk_a.click(desk_a.find("pairing_tab"));
  ASSERT_TRUE(desk_a.run_until([&] { return desk_a.window->get_device_group() == "pairing"; }));
  QQuickItem* create = desk_a.find("CreatePairingCodeButton");
  ASSERT_NE(create, nullptr);
  desk_a.click(create);
  QQuickItem* card = nullptr;
  // The waiting card, before the heartbeat reads what the host child says.
  ASSERT_TRUE(desk_a.run_until(
      [&] {
        auto cards = desk_a.cards();
        card = cards.empty() ? nullptr : cards.front();
        return card && texts_of(card).join("|").contains("等待");
      },
      5s, false))
      << desk_a.shared->borrow()->notice;
  EXPECT_EQ(desk_a.drawn_cards(), 1) << "the one row is drawn once";
  desk_a.shot("send-e2e-pairing-waiting.png", false);
  const std::regex remaining("剩余有效时间 \\d\\d:\\d\\d");
  ASSERT_TRUE(desk_a.run_until(
      [&] {
        auto cards = desk_a.cards();
        card = cards.empty() ? nullptr : cards.front();
        QString all = card ? texts_of(card).join("|") : QString();
        return all.contains("复制") && std::regex_search(all.toStdString(), remaining);
      },
      30s))
      << (card ? texts_of(card).join("|").toStdString() : "no card") << " "
      << desk_a.shared->borrow()->notice;
  desk_a.shot("send-e2e-pairing-ready.png");
  std::string host, code;
  {
    auto state = desk_a.shared->borrow();
    for (const auto& [key, session] : state->sessions)
      if (key.starts_with("host")) {
        host = key;
        code = session.code;
      }
  }
  ASSERT_FALSE(host.empty());
  desk_a.click(item_named(card, QStringLiteral("chip_area")));
  ASSERT_TRUE(desk_a.run_until([&] {
    return QGuiApplication::clipboard()->text().toStdString() == code;
  })) << QGuiApplication::clipboard()->text().toStdString()
      << " is not " << code;

  // The device menu of the card, open.
  if (QQuickItem* more = item_named(card, QStringLiteral("more_area")); more && more->isVisible()) {
    desk_a.click(more);
    desk_a.shot("send-e2e-device-menu-open.png");
    desk_a.key(Qt::Key_Escape, Qt::NoModifier, QString());
    desk_a.settle(200ms);
  }

  desk_a.click(item_named(card, QStringLiteral("close_area")));
  EXPECT_TRUE(
      desk_a.run_until([&] { return !desk_a.shared->borrow()->processes.contains(host); }, 20s))
      << desk_a.shared->borrow()->status_text;
  EXPECT_TRUE(desk_a.run_until([&] { return desk_a.cards().empty(); }));
  setenv("KAVRI_RENDEZVOUS_URL", "http://127.0.0.1:9", 1);
}

}  // namespace
