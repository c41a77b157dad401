/*
 * Turns queued announcements into windows, driven by the heartbeat in run.cpp. Each pass there
 * first erases hidden windows from the state's list, then calls the show function, which takes one
 * record, fills a window from it and adds the window to that list. Dismissing therefore only hides
 * a window, and the next pass releases it and can show the following record. Links are validated
 * when the row is built and again when one is opened.
 */
#include "ui/app/announcement_windows.h"

#include <QTimer>

#include "platform/desktop/desktop_open.h"
#include "ui/desktop_services/system_notifications.h"
#include "ui/tray/shell_actions.h"
#include "ui/values/qt_values.h"
#include "ui/windows/handler_guard.h"

namespace ui {
namespace {

namespace announcement = update::announcement;

// Empty text is blank too. Only ASCII white space counts, so a text holding just an ideographic
// space (U+3000) is not blank.
bool blank(const std::string& text) {
  return text.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
}

}  // namespace

std::string announcement_priority_label(const AppState& state, std::string_view priority) {
  if (priority == "warning") return state.text("重要提醒");
  if (priority == "critical") return state.text("紧急提醒");
  return state.text("一般通知");
}

std::vector<AnnouncementLinkRow> announcement_link_rows(const AppState& state,
                                                        const announcement::Announcement& record) {
  if (!record.link) return {};
  auto url = announcement::validate_announcement_link(*record.link);
  if (!url) return {};
  AnnouncementLinkRow row;
  row.url = qt(*url);
  row.label = record.action_text && !blank(*record.action_text) ? qt(*record.action_text)
                                                                : qt(state.text("查看详情"));
  return {row};
}

void show_zori_announcement_window(AppWindow& main_window, AppState& state,
                                   const AnnouncementWindowOps& ops) {
  for (const auto& open : state.announcement_windows)
    if (open->window()->isVisible()) return;
  if (state.announcement_queue.empty()) return;
  // Taken off the queue before anything can fail, so a record whose window cannot be created or
  // shown is not retried on every tick.
  announcement::Announcement record = std::move(state.announcement_queue.front());
  state.announcement_queue.pop_front();

  auto created = ops.create ? ops.create() : AnnouncementWindow::create();
  if (!created) return;
  std::shared_ptr<AnnouncementWindow> window = std::move(*created);

  window->set_dark_mode(state.setting("theme") == "dark");
  window->set_accent_color(QColor(0x0F, 0x76, 0x6E));
  window->set_accent_color_dark(QColor(0x0B, 0x5E, 0x55));
  window->set_priority_label(qt(announcement_priority_label(state, record.priority)));
  window->set_dismissible(record.dismissible);
  window->set_announcement_title(qt(record.title));
  window->set_content(qt(record.content));
  auto links = std::make_shared<AnnouncementLinkModel>();
  for (auto& row : announcement_link_rows(state, record)) links->append(std::move(row));
  window->set_links(links);

  // Weak, because a handler kept by the window must not own that window: the cycle would keep it
  // alive after the list lets go.
  auto handle = window->as_weak();
  window->on_dismiss([handle] {
    if (auto open = handle.upgrade()) open->window()->hide();
  });
  window->on_open_link([](const QString& url) { open_announcement_url(url); });
  const bool dismissible = record.dismissible;
  // A non-dismissible window refuses to close, which is why the tick ends the application with
  // exit() rather than quit().
  window->on_close_request([dismissible] {
    return dismissible ? WindowObject::CloseResponse::Hide : WindowObject::CloseResponse::KeepShown;
  });

  QQuickWindow* owner = main_window.window();
  center_window_on_owner_monitor(*window->window(), *owner);
  configure_owned_popup_window_macos(*owner, *window->window());

  auto shown = ops.show ? ops.show(*window) : window->show();
  if (!shown) {
    state.append_log(state.text("无法显示已验证的公告窗口。"));
    return;
  }
  play_attention_beep();
  center_window_on_owner_monitor(*window->window(), *owner);
  auto main_handle = main_window.as_weak();
  // Centres once more after 250 ms, if both windows still exist and this one is visible. With the
  // window as context object, Qt drops the call when it is destroyed earlier.
  QTimer::singleShot(250, window->window(), [handle, main_handle] {
    run_handler("announcement window centring", [&] {
      auto open = handle.upgrade();
      auto main = main_handle.upgrade();
      if (open && main && open->window()->isVisible())
        center_window_on_owner_monitor(*open->window(), *main->window());
    });
  });
  // The list now holds the owning reference; on the early returns above, the window is released
  // instead.
  state.announcement_windows.push_back(std::move(window));
}

void open_announcement_url(const QString& url) {
  auto checked = update::announcement::validate_announcement_link(url.toStdString());
  if (checked) platform::open_with_desktop(QString::fromStdString(*checked));
}

}  // namespace ui
