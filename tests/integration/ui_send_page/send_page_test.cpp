// The Send page over the real glue: files dragged onto the window light the list area and become
// rows, a sixth pasted image is refused by the page's own paste path, the accessible actions and
// their guards, the language switched in place, and the first-use guide dismissed in the real
// desktop application staying dismissed after a restart, on a display of the test's own; the
// desktop runs in a network namespace of its own.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QClipboard>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "integration/desktop/desktop_lab.h"
#include "support/files_and_tickets.h"
#include "ui/app/window_event_hook.h"
#include "ui/callbacks/handlers.h"
#include "ui/publishing/sync_ui.h"
#include "ui/state/state_cell.h"
#include "ui/windows/window_language.h"
#include "ui/windows/windows.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The lab's X server and session bus, and the application on them. The lab stays in this
// program's network namespace, as the desktop tests' lab does: an X server in a namespace of its
// own cannot see the display numbers taken elsewhere and may take one of them. The desktop itself
// always runs in a network namespace of its own; the page's windows of this program use no network.
class Lab : public ::testing::Environment {
 public:
  void SetUp() override {
    lab = std::make_unique<desktop_lab::Lab>(false);
    setenv("DISPLAY", lab->display().c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", lab->bus().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }
  void TearDown() override {
    app_.reset();
    lab.reset();
  }

  static inline std::unique_ptr<desktop_lab::Lab> lab;

 private:
  int argc_ = 1;
  char name_[32] = "integration_ui_send_page";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new Lab);

bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// The visual item with this object name below `from`, depth first.
QQuickItem* item_named(QQuickItem* from, const QString& name) {
  if (!from) return nullptr;
  if (from->objectName() == name) return from;
  for (QQuickItem* child : from->childItems())
    if (QQuickItem* found = item_named(child, name)) return found;
  return nullptr;
}

QColor color_of(QQuickItem* item) {
  return item ? item->property("color").value<QColor>() : QColor();
}

QColor border_color_of(QQuickItem* item) {
  QObject* border = item ? item->property("border").value<QObject*>() : nullptr;
  return border ? border->property("color").value<QColor>() : QColor();
}

std::string color_text(const QColor& c) {
  return c.name(QColor::HexArgb).toStdString();
}

QImage picture(int seed) {
  QImage image(40 + seed, 30, QImage::Format_RGBA8888);
  image.fill(QColor(20 * seed, 120, 200));
  return image;
}

// A main window on the lab's display with the state's models, bound to the real handlers.
class SendPageGlue : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::AppState built;
    built.data_dir = data.path();
    built.events = ui::make_event_queue();
    built.engine_executable = KAVRI_BINARY;
    built.settings["language"] = "zh-CN";
    built.settings["closeAction"] = "exit";
    built.settings["sendRendezvous"] = "http://127.0.0.1:9";
    shared = std::make_shared<ui::StateCell>(std::move(built));
    auto created = ui::AppWindow::create();
    ASSERT_TRUE(created) << created.error().report();
    window = *created;
    {
      auto state = shared->borrow();
      const auto& models = state->models;
      window->set_attachments(models.attachments);
      window->set_clipboard_previews(models.clipboard_previews);
      window->set_favorite_devices(models.favorite_devices);
      window->set_other_devices(models.other_devices);
      window->set_devices_via_code(models.devices_via_code);
    }
    window->window()->resize(1160, 790);
    ASSERT_TRUE(window->show());
    ASSERT_TRUE(run_until([&] { return window->window()->isExposed(); }));
  }

  // The window goes from the display before the next test, which may look for the desktop's.
  void TearDown() override {
    window.reset();
    shared.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  void publish() {
    auto state = shared->borrow();
    ui::sync_ui(*window, *state);
  }
  QQuickItem* find(const char* name) {
    return item_named(window->window()->contentItem(), QString::fromUtf8(name));
  }
  // The item a conditional slot holds, or null while it holds none.
  QQuickItem* slot_item(const char* name) {
    QQuickItem* slot = find(name);
    return slot ? slot->property("item").value<QQuickItem*>() : nullptr;
  }
  int repeater_count(QQuickItem* in, const char* name) {
    QQuickItem* found = item_named(in, QString::fromUtf8(name));
    return found ? found->property("count").toInt() : -1;
  }

  test_support::TempDir data;
  ui::SharedState shared;
  std::shared_ptr<ui::AppWindow> window;
};

TEST_F(SendPageGlue, FilesDraggedOntoTheWindowLightTheListAndBecomeRowsWithTheChooser) {
  test_support::TempDir files;
  const std::string a = files / "a.txt", b = files / "b.bin", folder = files / "Photos";
  std::ofstream(a) << "alpha";
  std::ofstream(b) << "beta";
  fs::create_directories(folder);
  std::ofstream(folder + "/c.txt") << "c";
  ui::bind_callbacks(*window, shared);
  auto cells = std::make_shared<ui::HookCells>();
  bool logs = false;
  ui::WindowEventHook hook(window->as_weak(), cells, data.path(),
                           std::make_shared<std::atomic<bool>>(logs));
  window->window()->installEventFilter(&hook);
  publish();

  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(a)),
                QUrl::fromLocalFile(QString::fromStdString(b)),
                QUrl::fromLocalFile(QString::fromStdString(folder))});
  QQuickItem* area = find("list_area");
  QQuickItem* frame = find("list_area_frame");
  ASSERT_TRUE(area && frame);
  const QColor tint = window->get_accent_color_tint();
  EXPECT_EQ(color_text(border_color_of(frame)), "#ffe7e9ed");
  QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window->window(), &enter);
  EXPECT_TRUE(window->get_main_drop_hover());
  EXPECT_TRUE(run_until([&] { return color_of(area) == tint; }))
      << color_text(color_of(area)) << " is not the tint " << color_text(tint);
  EXPECT_EQ(border_color_of(frame).rgb(), window->get_secondary_color().rgb());

  QDropEvent drop(QPointF(400, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window->window(), &drop);
  EXPECT_TRUE(window->get_main_drop_hover()) << "lit until the batch is taken in";
  {
    auto state = shared->borrow();
    auto scans = ui::flush_drop_batch(*window, *state, std::move(cells->pending_drop_paths));
    EXPECT_EQ(scans.size(), 1u);
  }
  publish();
  EXPECT_FALSE(window->get_main_drop_hover());
  ASSERT_TRUE(run_until([&] { return slot_item("send_list_slot") != nullptr; }));
  QQuickItem* list = slot_item("send_list_slot");
  EXPECT_EQ(list->property("count").toInt(), 3);
  EXPECT_EQ(area->height(), 108);
  QQuickItem* chooser = slot_item("folder_filter_slot");
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->objectName(), "FolderFilterChooser");
  EXPECT_EQ(find("list_hint_slot")->property("active").toBool(), false);
  // The rows carry the dropped names in order, the folder with its place in the list.
  std::vector<QString> names;
  QMetaObject::invokeMethod(list, "forceLayout");
  for (int k = 0; k < 3; ++k) {
    QQuickItem* row = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, k));
    ASSERT_NE(row, nullptr);
    names.push_back(item_named(row, "name_text")->property("text").toString());
  }
  EXPECT_EQ(names, (std::vector<QString>{"a.txt", "b.bin", "Photos"}));
  window->window()->removeEventFilter(&hook);
}

TEST_F(SendPageGlue, ASixthImagePastedInTheTextFieldAddsNothing) {
  ui::bind_callbacks(*window, shared);
  publish();
  QQuickItem* input = find("text_input");
  ASSERT_NE(input, nullptr);
  window->window()->requestActivate();
  input->forceActiveFocus();
  ASSERT_TRUE(run_until([&] { return input->hasActiveFocus(); }));
  for (int k = 0; k < 6; ++k) {
    QGuiApplication::clipboard()->setImage(picture(k));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QCoreApplication::sendEvent(window->window(), &press);
    QCoreApplication::sendEvent(window->window(), &release);
    QCoreApplication::processEvents();
    int expected = std::min(k + 1, 5);
    EXPECT_EQ(window->get_clipboard_image_count(), expected) << "paste " << k + 1;
    EXPECT_EQ(repeater_count(slot_item("image_strip_slot"), "thumbnail_repeater"), expected)
        << "paste " << k + 1;
  }
  EXPECT_EQ(shared->borrow()->attachments.size(), 5u);
  EXPECT_EQ(window->get_send_text(), "") << "no image paste inserts text";
  EXPECT_EQ(find("text_box")->height(), 138);

  // Text on the clipboard goes into the field.
  QGuiApplication::clipboard()->setText(QStringLiteral("plain words"));
  QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
  QCoreApplication::sendEvent(window->window(), &press);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->get_send_text(), "plain words");
  EXPECT_EQ(window->get_send_text_bytes(), 11);
}

// The accessible default action of each button does what a click does, and nothing under its
// guard.
TEST_F(SendPageGlue, AccessibleActionsFollowTheClicksAndTheirGuards) {
  int clears = 0, files = 0, folders = 0, dismissals = 0, selects = 0;
  window->on_clear_attachments([&] { ++clears; });
  window->on_choose_files([&] { ++files; });
  window->on_choose_folder([&] { ++folders; });
  window->on_dismiss_send_quick_guide([&] { ++dismissals; });
  window->on_select_device([&](const QString&) { ++selects; });
  struct Case {
    const char* name;
    int items;
    QString label;
    std::function<std::vector<int>()> counts;
    std::vector<int> expected;  // clears, files, folders, dismissals, selects
    const char* group;
    // The group tabs are a radio choice: the tab of the group shown is the checked one.
    QAccessible::Role role = QAccessible::Button;
  };
  auto counts = [&] { return std::vector<int>{clears, files, folders, dismissals, selects}; };
  const Case cases[] = {
      {"clear_button", 0, "清空", counts, {0, 0, 0, 0, 0}, "favorites"},
      {"clear_button", 2, "清空", counts, {1, 0, 0, 0, 0}, "favorites"},
      {"add_files_button", 0, "添加文件", counts, {1, 1, 0, 0, 0}, "favorites"},
      {"add_folder_button", 0, "添加文件夹", counts, {1, 1, 1, 0, 0}, "favorites"},
      {"dismiss_button", 0, "知道了", counts, {1, 1, 1, 1, 0}, "favorites"},
      {"favorites_tab",
       0,
       "常用设备 0",
       counts,
       {1, 1, 1, 1, 0},
       "favorites",
       QAccessible::RadioButton},
      {"nearby_tab", 0, "附近设备 0", counts, {1, 1, 1, 1, 1}, "nearby", QAccessible::RadioButton},
      {"pairing_tab", 0, "配对码", counts, {1, 1, 1, 1, 2}, "pairing", QAccessible::RadioButton},
      {"pairing_tab", 0, "配对码", counts, {1, 1, 1, 1, 3}, "pairing", QAccessible::RadioButton},
  };
  for (const auto& c : cases) {
    window->set_send_item_count(c.items);
    QCoreApplication::processEvents();
    QQuickItem* item = find(c.name);
    ASSERT_NE(item, nullptr) << c.name;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
    ASSERT_NE(face, nullptr) << c.name;
    EXPECT_EQ(face->role(), c.role) << c.name;
    EXPECT_EQ(face->text(QAccessible::Name), c.label) << c.name;
    ASSERT_NE(face->actionInterface(), nullptr) << c.name;
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(c.counts(), c.expected) << c.name << " with " << c.items << " items";
    EXPECT_EQ(window->get_device_group(), c.group) << c.name;
    if (c.role == QAccessible::RadioButton) {
      EXPECT_TRUE(face->state().checkable) << c.name;
      EXPECT_TRUE(face->state().checked) << c.name;
    }
  }
  // The text field presents its text and its placeholder.
  window->set_send_text(QStringLiteral("你好"));
  QAccessibleInterface* field = QAccessible::queryAccessibleInterface(find("text_input"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->role(), QAccessible::EditableText);
  EXPECT_EQ(field->text(QAccessible::Description), "请输入要发送的文本…");
  QAccessibleInterface* title = QAccessible::queryAccessibleInterface(find("page_title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->role(), QAccessible::StaticText);
  EXPECT_EQ(title->text(QAccessible::Name), "发送");
}

// Switching the language changes the page's texts in place; pictures in both languages.
TEST_F(SendPageGlue, TheLanguageChangesInPlace) {
  {
    auto state = shared->borrow();
    std::vector<ui::DeviceRow> rows(2);
    rows[0].key = "favorite:1";
    rows[0].nickname = "书房的电脑";
    rows[1].key = "favorite:2";
    rows[1].nickname = "<b>B</b>";
    ui::update_model(*state->models.favorite_devices, rows);
  }
  window->set_send_quick_guide_dismissed(false);
  QQuickItem* page = find("SendPage");
  QQuickItem* label = item_named(find("favorites_tab"), "label");
  ASSERT_TRUE(page && label);
  struct Case {
    const char* language;
    QString favorites, title, hint, guide;
  } cases[] = {
      {"en", "Favorites (2)", "Send", "Drop files here, or use the buttons below to add them",
       "Got it"},
      {"zh-CN", "常用设备 (2)", "发送", "拖放文件到这里，或使用下方按钮添加", "知道了"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(ui::select_window_language(c.language)) << c.language;
    QCoreApplication::processEvents();
    EXPECT_EQ(find("SendPage"), page) << "the page is not rebuilt";
    EXPECT_EQ(label->property("text").toString(), c.favorites);
    EXPECT_EQ(find("page_title")->property("text").toString(), c.title);
    EXPECT_EQ(slot_item("list_hint_slot")->property("text").toString(), c.hint);
    EXPECT_EQ(find("dismiss_label")->property("text").toString(), c.guide);
    QImage shot = window->window()->grabWindow();
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(KAVRI_TEST_BINARY_DIR) +
                                                 "/send-page-" + c.language + ".png")));
  }
}

// The lab's picture of a window, read back.
QImage window_picture(uint32_t id, const std::string& name) {
  std::string file = std::string(KAVRI_TEST_BINARY_DIR) + "/" + name;
  desktop_lab::run(Lab::lab->display(), "import -window " + std::to_string(id) + " " + file);
  return QImage(QString::fromStdString(file));
}

// The rows of the column at x that show the guide's tint: the guide's top and bottom, or
// {-1, -1} without a guide.
std::pair<int, int> tinted_rows(const QImage& image, int x, QColor tint) {
  int top = -1, bottom = -1;
  for (int y = 0; y < std::min(image.height(), 300); ++y) {
    if (image.pixelColor(x, y).rgb() == tint.rgb()) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  return {top, bottom};
}

std::string lifecycle_of(const desktop_lab::Home& home) {
  std::string text;
  for (const auto& line : home.lifecycle()) text += line + "\n";
  return text;
}

TEST(SendQuickGuide, DismissedInTheDesktopItStaysHiddenAfterARestart) {
  // This process answers for nothing on the display while the desktop runs: no clipboard it owns
  // (the desktop would wait for its answers) and no window of the earlier tests left.
  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(run_until([] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto left = desktop_lab::find_window(Lab::lab->display(), "RarorUvud");
    auto info = left ? desktop_lab::window_info(Lab::lab->display(), *left) : std::nullopt;
    return !info || !info->viewable;
  })) << "a window of this process is still shown";
  desktop_lab::Home home;
  home.write_settings({{"closeAction", "exit"},
                       {"language", "zh-CN"},
                       {"theme", "light"},
                       {"windowX", "20"},
                       {"windowY", "20"},
                       {"windowWidth", "1160"},
                       {"windowHeight", "790"}});
  const QColor tint("#f0faf8");
  // Right of the guide's texts, left of its button: the spacer, in the guide's tint.
  const int spacer_x = 190 + 924 - 120;
  const std::string shown = "main window shown before event loop";
  auto start = [&](const char* picture_name) {
    // The log is kept across the restart: wait for one more start than it already holds.
    size_t starts = desktop_lab::starting_with(home.lifecycle(), shown).size();
    auto desktop = std::make_unique<desktop_lab::Desktop>(*Lab::lab, home);
    EXPECT_TRUE(desktop_lab::wait_until([&] {
      desktop->process().pump(1ms);
      return desktop_lab::starting_with(home.lifecycle(), shown).size() > starts;
    })) << desktop->process().out()
        << desktop->process().err();
    std::optional<uint32_t> id;
    bool mapped = desktop_lab::wait_until([&] {
      id = desktop_lab::find_window(Lab::lab->display(), "RarorUvud");
      auto info = id ? desktop_lab::window_info(Lab::lab->display(), *id) : std::nullopt;
      return info && info->viewable;
    });
    EXPECT_TRUE(mapped) << desktop->process().out() << desktop->process().err() << "\n"
                        << lifecycle_of(home)
                        << desktop_lab::run(Lab::lab->display(),
                                            "import -window root " KAVRI_TEST_BINARY_DIR
                                            "/send-guide-no-window.png");
    if (!mapped) return std::make_tuple(std::move(desktop), uint32_t(0), QImage());
    QImage image;
    // The first frames may still be drawn; the page's white panel shows once it is.
    EXPECT_TRUE(desktop_lab::wait_until(
        [&] {
          image = window_picture(id.value_or(0), picture_name);
          return !image.isNull() &&
                 image.pixelColor(190 + 924 - 6, 120).rgb() == QColor("#ffffff").rgb();
        },
        20s));
    return std::make_tuple(std::move(desktop), id.value_or(0), image);
  };

  {
    auto [desktop, id, image] = start("send-guide-first-start.png");
    ASSERT_NE(id, 0u);
    auto [top, bottom] = tinted_rows(image, spacer_x, tint);
    ASSERT_GE(top, 0) << "the first start shows the guide";
    EXPECT_EQ(bottom - top + 1, 40) << "42 px with its 1 px border";
    auto info = desktop_lab::window_info(Lab::lab->display(), id);
    ASSERT_TRUE(info);
    // The middle of the "知道了" button, 8 px before the card's right edge.
    int x = info->x + 190 + 924 - 8 - 29, y = info->y + (top + bottom) / 2;
    EXPECT_EQ(desktop_lab::run(Lab::lab->display(), "xdotool mousemove " + std::to_string(x) + " " +
                                                        std::to_string(y) + " click 1"),
              "");
    EXPECT_TRUE(desktop_lab::wait_until(
        [&] { return home.read_settings()["sendQuickGuideDismissed"] == "true"; }));
    EXPECT_TRUE(desktop_lab::wait_until([&] {
      return tinted_rows(window_picture(id, "send-guide-dismissed.png"), spacer_x, tint).first < 0;
    }));
    ASSERT_TRUE(desktop_lab::request_close(Lab::lab->display(), id));
    EXPECT_EQ(desktop->wait_exit(10s), 0);
  }
  auto [desktop, id, image] = start("send-guide-restart.png");
  ASSERT_NE(id, 0u);
  EXPECT_EQ(tinted_rows(image, spacer_x, tint).first, -1) << "the restart shows no guide";
  ASSERT_TRUE(desktop_lab::request_close(Lab::lab->display(), id));
  EXPECT_EQ(desktop->wait_exit(10s), 0);
}

}  // namespace
