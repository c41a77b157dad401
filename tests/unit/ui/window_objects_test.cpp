// The window objects and list models over the real markup, rendered offscreen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSignalSpy>

#include <memory>
#include <thread>

#include "support/offscreen_qt.h"
#include "ui/windows/list_model.h"
#include "ui/windows/windows.h"

namespace {

// Registered while the program's statics are set up, before any test runs. GoogleTest takes
// ownership of the object and deletes it, so the pointer must not be freed here.
const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new test_support::OffscreenQt<>("unit_ui"));

// The nickname is derived from the key, so two rows with the same key and another online flag
// differ in exactly one field.
ui::DeviceRow device(const char* key, bool online) {
  ui::DeviceRow row;
  row.key = key;
  row.nickname = QString::fromUtf8(key).toUpper();
  row.online = online;
  return row;
}

// A spy counts from its construction on. Build this after the first fill of the model, or the
// inserts of the starting rows are counted too.
struct Notifications {
  explicit Notifications(ui::DeviceModel& model)
      : changed(&model, &QAbstractItemModel::dataChanged),
        inserted(&model, &QAbstractItemModel::rowsInserted),
        removed(&model, &QAbstractItemModel::rowsRemoved) {}
  QSignalSpy changed, inserted, removed;
};

// The expected numbers count signals, not rows: going from five rows to three must raise
// rowsRemoved twice, so rows are added and removed one at a time.
TEST(UpdateModel, ChangesOnlyWhatDiffersByPosition) {
  struct Case {
    const char* name;
    std::vector<ui::DeviceRow> before, after;
    int changed, inserted, removed;
  };
  auto a = device("a", true), b = device("b", true), c = device("c", false);
  // b2 keeps the key of b and flips its online flag, so the "middle row changed" case must give
  // one dataChanged and neither a removal nor an insert.
  auto d = device("d", true), e = device("e", false), b2 = device("b", false);
  std::vector<Case> cases = {
      {"same rows again", {a, b, c}, {a, b, c}, 0, 0, 0},
      {"five to three", {a, b, c, d, e}, {a, b, c}, 0, 0, 2},
      {"three to five", {a, b, c}, {a, b, c, d, e}, 0, 2, 0},
      {"middle row changed", {a, b, c}, {a, b2, c}, 1, 0, 0},
      {"emptied", {a, b, c}, {}, 0, 0, 3},
  };
  for (const auto& t : cases) {
    ui::DeviceModel model;
    ui::update_model(model, t.before);
    Notifications spy(model);
    ui::update_model(model, t.after);
    EXPECT_EQ(spy.changed.count(), t.changed) << t.name;
    EXPECT_EQ(spy.inserted.count(), t.inserted) << t.name;
    EXPECT_EQ(spy.removed.count(), t.removed) << t.name;
    // Stops before the row comparison, which would index past the end of t.after if the model had
    // kept too many rows.
    ASSERT_EQ(model.count(), int(t.after.size())) << t.name;
    for (int k = 0; k < model.count(); ++k) EXPECT_EQ(model.row(k), t.after[size_t(k)]) << t.name;
  }
}

TEST(UpdateModel, RowChangeNamesOnlyTheChangedRoles) {
  ui::DeviceModel model;
  ui::update_model(model, {device("a", true)});
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  ui::update_model(model, {device("a", false)});
  ASSERT_EQ(changed.count(), 1);
  // The third argument of dataChanged is the list of changed roles. Qt reads an empty list as
  // "everything changed", so the size check matters as much as the role itself.
  auto roles = changed.at(0).at(2).value<QList<int>>();
  ASSERT_EQ(roles.size(), 1);
  EXPECT_EQ(model.roleNames().value(roles[0]), "online");
  EXPECT_EQ(model.data(model.index(0), roles[0]).toBool(), false);
}

TEST(UpdateModel, ImagesAreServedWhileARowHoldsThem) {
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(Qt::red);
  // The store is shared by the whole process, so the end is compared with this count and not with
  // zero.
  size_t before = ui::ImageStore::instance().size();
  {
    // The inner scope destroys the model, and with it the row that holds the image; only then may
    // the store have let go of it.
    ui::ClipboardPreviewModel model;
    ui::update_model(model, {ui::ClipboardPreviewRow{0, image}});
    // This role hands out the image as an address text for the markup, not as pixels.
    QString address = model.data(model.index(0), Qt::UserRole + 2).toString();
    ASSERT_TRUE(address.startsWith("image://kavri/"));
    EXPECT_EQ(ui::ImageStore::instance().find(address.mid(14)), image);
  }
  EXPECT_EQ(ui::ImageStore::instance().size(), before);
}

TEST(AppWindow, DeclaresTheWholeInterfaceWithItsStartValues) {
  // A callback added to or removed from the window's interface changes this number, which must
  // then be adjusted here.
  EXPECT_EQ(ui::AppWindow::callback_names().size(), 83u);
  auto created = ui::AppWindow::create();
  ASSERT_TRUE(created) << created.error().report();
  auto w = *created;
  EXPECT_EQ(w->get_current_page(), "send");
  EXPECT_EQ(w->get_theme(), "system");
  EXPECT_EQ(w->get_accent_color(), QColor("#0f766e"));
  EXPECT_EQ(w->get_accent_color_tint(), QColor("#f0faf8"));
  EXPECT_EQ(w->get_primary_server_state(), -2);
  EXPECT_EQ(w->get_device_name(), "RarorUvud");
  EXPECT_EQ(w->get_folder_filter_profile(), QString::fromUtf8("不过滤"));
  EXPECT_EQ(w->get_relay_traffic_month(), "0 B");
  EXPECT_TRUE(w->get_notifications());
  EXPECT_FALSE(w->get_tray_supported());
  EXPECT_EQ(w->get_close_action(), "tray");
  EXPECT_TRUE(w->get_folder_filter_profiles().isEmpty());
  ASSERT_TRUE(w->get_incoming_requests());
  EXPECT_EQ(w->get_incoming_requests()->count(), 0);
  // Repeated calls must give the same window, and creating it must not show it.
  EXPECT_EQ(w->window(), w->window());
  EXPECT_FALSE(w->window()->isVisible());
}

TEST(AppWindow, SettersCompareBeforeWriting) {
  auto w = *ui::AppWindow::create();
  // The properties are declared in the markup, so there is no C++ signal to point to, and the spy
  // has to name it in text form.
  QSignalSpy page(w->window(), SIGNAL(current_pageChanged()));
  QSignalSpy profiles(w->window(), SIGNAL(folder_filter_profilesChanged()));
  // The second write of an equal value must raise no change signal, which is why two writes of
  // each property count as one below.
  w->set_current_page("history");
  w->set_current_page("history");
  w->set_folder_filter_profiles({"a", "b"});
  w->set_folder_filter_profiles({"a", "b"});
  EXPECT_EQ(page.count(), 1);
  EXPECT_EQ(profiles.count(), 1);
  EXPECT_EQ(w->get_folder_filter_profiles(), QStringList({"a", "b"}));
  // Writing a property that had a binding replaces it for good.
  w->set_footer_send_summary("x");
  // The accent colour was never written directly, so its binding is intact and it follows the new
  // theme name, while the summary keeps the "x" that replaced its binding.
  w->set_accent_theme("blue");
  EXPECT_EQ(w->get_footer_send_summary(), "x");
  EXPECT_EQ(w->get_accent_color(), QColor("#4a6fa5"));
}

TEST(AppWindow, CallbacksAreDeliveredAfterTheMarkupReturns) {
  auto w = *ui::AppWindow::create();
  QString seen;
  w->on_select_page([&](const QString& page) { seen = page; });
  // The call into the markup runs at once on this thread, but the handler is only posted. `seen`
  // therefore stays empty until the posted events are sent, and a handler never runs in the middle
  // of the markup's own code.
  QMetaObject::invokeMethod(w->window(), "select_page", Q_ARG(QString, "help"));
  EXPECT_EQ(seen, "");
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(seen, "help");
  // The window's own change handler raises send_text_changed, also for the glue's writes.
  QStringList texts;
  // Both writes happen before any delivery, yet each arrives with its own text and in order: the
  // calls carry their argument and are not merged into the last value.
  w->on_send_text_changed([&](const QString& text) { texts << text; });
  w->set_send_text(QString::fromUtf8("你好"));
  w->set_send_text("");
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(texts, QStringList({QString::fromUtf8("你好"), ""}));
}

TEST(AppWindow, ValueCallbacksYieldTheEmptyValueWithoutAHandler) {
  auto w = *ui::AppWindow::create();
  // Unlike the posted callbacks, these must answer before the call returns, because the caller
  // needs the result. No events are processed in between.
  auto ask = [&](const char* name) {
    QVariant result;
    QMetaObject::invokeMethod(w->window(), name, Q_RETURN_ARG(QVariant, result),
                              Q_ARG(QVariant, QVariant("abc")));
    return result;
  };
  // With no handler set the answers are false and an empty text. The same questions asked again
  // below, once handlers exist, show that the calls do reach them.
  EXPECT_EQ(ask("identity_code_valid").toBool(), false);
  EXPECT_EQ(ask("normalize_pairing_code").toString(), "");
  w->on_identity_code_valid([](const QString& text) { return text == "abc"; });
  w->on_normalize_pairing_code([](const QString& text) { return text.toUpper(); });
  EXPECT_EQ(ask("identity_code_valid").toBool(), true);
  EXPECT_EQ(ask("normalize_pairing_code").toString(), "ABC");
}

TEST(AppWindow, ImagePropertiesReachTheMarkupThroughTheStore) {
  auto w = *ui::AppWindow::create();
  QImage image(8, 6, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  w->set_enlarged_image(image);
  EXPECT_EQ(w->get_enlarged_image(), image);
  // The markup's property holds only the address text of the image, while the getter above gives
  // back the pixels.
  EXPECT_EQ(w->window()->property("enlarged_image").toString(), ui::ImageStore::address(image));
}

TEST(WeakWindow, YieldsNothingOnceDroppedOrOnAnotherThread) {
  auto w = *ui::QuitConfirmationWindow::create();
  auto handle = w->as_weak();
  EXPECT_EQ(handle.upgrade(), w);
  // Starts as true so that the check below passes only if the thread really ran and got nothing.
  bool other_thread_saw_window = true;
  // Joined at once, while `w` is still held: the empty result comes from the wrong thread, not
  // from a window that is gone.
  std::thread([&] { other_thread_saw_window = bool(handle.upgrade()); }).join();
  EXPECT_FALSE(other_thread_saw_window);
  // This was the last strong reference in the test; the weak handle does not keep the window
  // alive.
  w.reset();
  EXPECT_FALSE(handle.upgrade());
}

TEST(SecondaryWindows, AllCreateWithTheirInterfaces) {
  // Each result is asserted before use, so a window whose markup fails to load stops the test with
  // its report.
  auto tasks = ui::TransferTasksWindow::create();
  ASSERT_TRUE(tasks) << tasks.error().report();
  auto request = ui::IncomingRequestWindow::create();
  ASSERT_TRUE(request) << request.error().report();
  auto announcement = ui::AnnouncementWindow::create();
  ASSERT_TRUE(announcement) << announcement.error().report();
  EXPECT_TRUE((*announcement)->get_dismissible());
  EXPECT_EQ((*tasks)->get_accent_color_dark(), QColor("#0b5e55"));
  // The transfer-tasks window shows the main window's incoming-request model itself.
  auto main_window = *ui::AppWindow::create();
  (*tasks)->set_incoming_requests(main_window->get_incoming_requests());
  // The comparison is of the models' identity, not of their rows; two separate empty models would
  // not pass.
  EXPECT_EQ((*tasks)->get_incoming_requests(), main_window->get_incoming_requests());
}

}  // namespace
