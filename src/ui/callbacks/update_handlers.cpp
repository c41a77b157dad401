#include <QString>

#include <filesystem>
#include <string>
#include <system_error>

#include "ui/callbacks/close_request.h"
#include "ui/callbacks/handler_steps.h"
#include "ui/callbacks/handlers.h"
#include "ui/children/own_program.h"
#include "ui/desktop_services/open_locations.h"
#include "ui/service_calls/update_check.h"
#include "ui/shutdown/shutdown.h"
#include "ui/tray/shell_actions.h"
#include "ui/values/qt_values.h"
#include "update/installer_launch.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

void check_updates(AppWindow& main, AppState& state) {
  if (state.update_info) {
    main.set_show_update_dialog(true);
    return;
  }
  if (state.update_check_running) return;
  state.update_check_running = true;
  main.set_update_checking(true);
  main.set_update_error(QString());
  main.set_update_status(qt(state.text("正在检查更新…")));
  if (auto started = start_update_check(state.events); !started) {
    state.update_check_running = false;
    state.append_log("could not start update check: " + started.error().chain());
    main.set_update_checking(false);
    main.set_update_status(qt(state.text("检查更新失败，请稍后重试。")));
  }
}

void download_update(AppWindow& main, AppState& state) {
  if (state.update_download_running || !state.update_info || main.get_update_by_package()) return;
  update::UpdateInfo info = *state.update_info;
  state.update_download_running = true;
  state.downloaded_update.reset();
  main.set_update_downloading(true);
  main.set_update_ready(false);
  main.set_update_error(QString());
  main.set_update_status(qt(state.text("正在准备更新…")));
  if (auto started =
          start_update_download(state.events, std::move(info), state.data_dir / "updates");
      !started) {
    state.update_download_running = false;
    state.append_log("could not start update download: " + started.error().chain());
    main.set_update_downloading(false);
    QString text = qt(state.text("下载更新失败，请检查网络后重试。"));
    main.set_update_error(text);
    main.set_update_status(text);
  }
}

void install_update(AppWindow& main, AppState& state) {
  if (!state.downloaded_update) return;
  if (active_application_task_count(state) != 0) {
    main.set_update_error(qt(state.text("请先完成正在进行的传输，再重启安装更新。")));
    return;
  }
  std::string archive = *state.downloaded_update;
  update::InstallerLaunchContext context;
  context.data_dir = state.data_dir;
  // The path it was started from: the running file's own name reads "(deleted)" once another
  // file has taken its place.
  if (const auto& own = own_program()) context.executable = own->path();
  auto launched = update::launch_update_installer(archive, context);
  if (launched) {
    main.set_update_status(qt(state.text("正在重启以完成更新。")));
    begin_application_shutdown(state);
    main.set_show_update_dialog(false);
    defer_window_action(main);
    return;
  }
  state.append_log("could not launch update installer: " + launched.error().display());
  QString text =
      qt(state.text(launched.error().kind() == update::UpdateInstallLaunchError::Kind::NotWritable
                        ? "无法写入应用安装目录或相关资源目录。请将应用移到有写权限的位置，或手动安"
                          "装已下载的更新。"
                        : "更新安装未能启动，当前版本仍保留。已打开下载文件，请手动安装。"));
  main.set_update_error(text);
  main.set_update_status(text);
  open_item(qt(archive));
}

fs::path log_folder(const AppState& state) {
  if (state.last_log_path) {
    fs::path log(*state.last_log_path);
    if (log.has_parent_path()) return log.parent_path();
  }
  return state.data_dir / "logs";
}

}  // namespace

void bind_update_and_close_callbacks(AppWindow& window, const SharedState& shared) {
  auto handle = window.as_weak();
  window.on_open_download_url([](const QString& address) { open_download_url(address); });
  window.on_check_updates([handle, shared] {
    auto main = handle.upgrade();
    if (main) check_updates(*main, *shared->borrow());
  });
  window.on_download_update([handle, shared] {
    auto main = handle.upgrade();
    if (main) download_update(*main, *shared->borrow());
  });
  window.on_install_update([handle, shared] {
    auto main = handle.upgrade();
    if (main) install_update(*main, *shared->borrow());
  });
  window.on_open_logs([handle, shared] {
    {
      auto state = shared->borrow();
      fs::path folder = log_folder(*state);
      std::error_code ignored;
      fs::create_directories(folder, ignored);
      open_path(QString::fromStdString(folder.string()));
    }
    refresh(handle, shared);
  });
  window.on_dismiss_error([handle, shared] {
    state_refresh_handler(handle, shared, [](AppState& state) { state.notice.clear(); });
  });
  window.on_close_request([handle, shared] { return handle_main_window_close(handle, shared); });
}

}  // namespace ui
