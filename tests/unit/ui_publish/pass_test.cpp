// The publishing pass as a whole: an unchanged state gives the windows nothing, a language change
// reaches the texts held in the state, and the window-wide values.
#include <QCoreApplication>

#include <climits>
#include <functional>

#include "publish_fixture.h"
#include "ui/localisation/localisation.h"
#include "ui/publishing/publish_steps.h"

namespace publish_test {
namespace {

// A state with something in every part the pass publishes from.
void fill(ui::AppState& state) {
  // Pages, texts, traffic, settings, tasks and requests are all given values, so a part that is
  // published anew on each pass cannot hide behind an empty state.
  state.current_page = "receive";
  state.status_text = "正在接收…";
  state.notice = "接收服务已退出，无法回应请求。";
  state.toast = "已复制";
  state.last_received_text = "你好";
  state.relay_bytes_by_process = {{"send:1", 5000}};
  state.relay_usage_month_bytes = 123456;
  state.settings["closeAction"] = "tray";
  state.settings["connectionMode"] = "auto";
  state.settings["remoteReceiveCode"] = "ABCDEFGH23";
  auto running = task("send:1", "传输中", 1000, "a.bin");
  // The running task is a quarter done, 1024 of 4096 bytes, so there is progress to publish as
  // well.
  running.total_bytes = 4096;
  running.done_bytes = 1024;
  // Both tasks share the group send:1, one running and one ended, and the group is expanded below,
  // so group and item rows both have content.
  state.send_tasks = {running, task("send:1", "完成", 900, "b.bin")};
  state.expanded_send_groups = {"send:1"};
  state.receive_tasks = {task("lan-recv:7:1", "失败", 800, "c.bin")};
  // The undecided request comes first and is the one the request window shows; the declined one is
  // a row only.
  state.pending_requests = {request("lan-recv:8", "书房"),
                            request("lan-recv:9", "客厅", ui::PendingRequest::kDeclined)};
  state.pending_code_receives = {{"recv:5", "正在等待发送方…"}};
}

TEST_F(Publish, AnUnchangedStateGivesNoPropertyChangeAndNoModelSignal) {
  fill(state);
  // A chosen recipient, whose key is not the name the window shows for it.
  state.selected_device = "favorite:abc";
  state.favorites["abc"] = ui::FavoriteDevice{"ABCDE12345", "Laptop", "abc", {}, false};
  // Attached before the first pass, so that its changes are counted too. Each take() resets the
  // counts for the next round.
  PropertyChanges main(*window), tasks(*tasks_window), request(*request_window), quit(*quit_window);
  watch_models();
  pass();
  QCoreApplication::processEvents();
  // The first pass publishes the state: the pass is not idle for nothing.
  EXPECT_FALSE(main.take().empty());
  EXPECT_FALSE(request.take().empty());
  // The whole list of transfers arrives with a single model signal, not one for each row.
  EXPECT_EQ(models.take().count("transfers"), 1u);
  // Nothing is claimed about these two windows for the first pass; their counters are only emptied
  // before the idle rounds.
  tasks.take();
  quit.take();

  // Two rounds, so that a value which settles late or flips between two states is caught as well.
  for (int again = 0; again < 2; ++again) {
    pass();
    QCoreApplication::processEvents();
    EXPECT_EQ(main.take(), (std::map<std::string, int>{})) << again;
    EXPECT_EQ(tasks.take(), (std::map<std::string, int>{})) << again;
    EXPECT_EQ(request.take(), (std::map<std::string, int>{})) << again;
    EXPECT_EQ(quit.take(), (std::map<std::string, int>{})) << again;
    EXPECT_EQ(models.take(), (std::map<std::string, int>{})) << again;
  }
  // One change gives the one property and the one row it touches.
  state.pending_requests[1].peer = "客厅 2";
  // The changed request is the declined one, so the request count stays the same and the main
  // window is silent. No event loop turn is needed, since the spies record a signal as it is
  // emitted.
  pass();
  EXPECT_EQ(main.take(), (std::map<std::string, int>{}));
  EXPECT_EQ(models.take(), (std::map<std::string, int>{{"incoming_requests", 1}}));
}

// Completed by the catalogs: with them the English pass must differ from the Chinese one, until
// then both read the source texts.
TEST_F(Publish, ALanguageChangeRewritesTheTextsHeldInTheStateAtTheNextPass) {
  fill(state);
  state.status_text = "正在刷新附近设备…";
  const std::string footer = "共 {0} 个待确认任务 · {1} 个传输正在进行中";
  // The round ends in zh-CN again, which works only if each text is made from its source and not
  // from the translation shown before.
  for (const char* language : {"zh-CN", "en", "fr", "zh-CN"}) {
    state.settings["language"] = language;
    pass();
    // Expected values come from source_text(), the untranslated form the state keeps, put through
    // the same display function for the language at hand.
    EXPECT_EQ(window->get_last_status().toStdString(),
              ui::ui_text_for_display(language, state.status_text.source_text()));
    EXPECT_EQ(window->get_error_message().toStdString(),
              ui::ui_text_for_display(language, state.notice.source_text()));
    EXPECT_EQ(window->get_toast_text().toStdString(),
              ui::ui_text_for_display(language, state.toast.source_text()));
    // Two requests not accepted and one code receive make 3. The second number is 0 because the
    // only receive task has failed and the running send is not part of it.
    EXPECT_EQ(window->get_footer_request_summary().toStdString(),
              ui::ui_format(language, footer, std::vector<std::string>{"3", "0"}));
    EXPECT_EQ(request_window->get_summary().toStdString(),
              ui::request_summary(language, state.pending_requests[0]));
    if (ui::ui_text("en", footer) != footer && std::string(language) == "en") {
      EXPECT_NE(window->get_footer_request_summary().toStdString(),
                ui::ui_format("zh-CN", footer, std::vector<std::string>{"3", "0"}));
    }
  }
  EXPECT_EQ(window->get_footer_request_summary().toStdString(),
            "共 3 个待确认任务 · 0 个传输正在进行中");
}

TEST_F(Publish, TheStatusLineSaysReadyForTextsThatPointElsewhere) {
  // Texts that tell of a failure, an error or a stopped service, or that point to the history, are
  // replaced by the ready text. Progress passes through unchanged, and an empty status stays empty
  // rather than becoming ready.
  struct Case {
    const char* status;
    const char* shown;
  } cases[] = {
      {"发送失败：连接已断开", "就绪"},
      {"正在刷新附近设备…", "正在刷新附近设备…"},
      {"接收出错，请查看日志", "就绪"},
      {"已取消，详情见查看历史", "就绪"},
      {"接收服务异常停止", "就绪"},
      {"", ""},
      {"失败", "就绪"},
  };
  // The state is reused, so each case also shows that the previous status does not linger.
  for (const auto& c : cases) {
    state.status_text = c.status;
    pass();
    EXPECT_EQ(window->get_last_status().toStdString(), c.shown) << c.status;
  }
}

// The badges count groups, not tasks, and only while something in the group is still running.
// Receives join a request or code receive with its task group by the session, while transfer_tasks
// adds running groups and code receives without joining them.
TEST_F(Publish, BadgesCountGroupsAndRequestsOnce) {
  struct Case {
    const char* name;
    std::function<void(ui::AppState&)> setup;
    int sends, receives, transfer_tasks;
    const char* footer;
  } cases[] = {
      {"two tasks of one running send",
       [](ui::AppState& s) {
         // Two unfinished tasks, but one group, so one send. The footer's second number stays 0,
         // as sends are not counted there.
         s.send_tasks = {task("send:1", "传输中", 1), task("send:1", "等待对方接收", 2)};
       },
       1, 0, 1, "共 0 个待确认任务 · 0 个传输正在进行中"},
      {"a send whose tasks all ended",
       [](ui::AppState& s) {
         // Two groups, completed and failed: an ended group counts nowhere, whichever way it
         // ended.
         s.send_tasks = {task("send:1", "完成", 1), task("send:1", "完成", 2),
                         task("send:2", "失败", 3)};
       },
       0, 0, 0, "共 0 个待确认任务 · 0 个传输正在进行中"},
      {"a request whose session runs its receive task",
       [](ui::AppState& s) {
         // The session ties the request's key lan-recv:4 to the task group lan-recv:4:11. The two
         // strings differ, yet they count as one receive. Being accepted, the request no longer
         // waits for confirmation.
         s.sessions["lan-recv:4"].group = "lan-recv:4:11";
         s.receive_tasks = {task("lan-recv:4:11", "传输中", 1)};
         s.pending_requests = {request("lan-recv:4", "书房", ui::PendingRequest::kAccepted)};
       },
       0, 1, 1, "共 0 个待确认任务 · 1 个传输正在进行中"},
      {"undecided and declined requests and a code receive",
       [](ui::AppState& s) {
         // A declined request still counts while it is in the list: two requests and one code
         // receive give 3 receives. Only the code receive enters transfer_tasks, hence 1.
         s.pending_requests = {request("lan-recv:1", "a"),
                               request("lan-recv:2", "b", ui::PendingRequest::kDeclined)};
         s.pending_code_receives = {{"recv:3", "等待"}};
       },
       0, 3, 1, "共 3 个待确认任务 · 0 个传输正在进行中"},
      {"a code receive whose session names its group",
       [](ui::AppState& s) {
         // The group has the same name as the code receive's key, so receives is 1. transfer_tasks
         // still adds the running group and the code receive, which gives 2.
         s.sessions["recv:3"].group = "recv:3";
         s.receive_tasks = {task("recv:3", "传输中", 1)};
         s.pending_code_receives = {{"recv:3", "等待"}};
       },
       0, 1, 2, "共 1 个待确认任务 · 1 个传输正在进行中"},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty state, so nothing carries over. The footer is compared as
    // Chinese text and needs the language set; sync_ui is called directly because pass() publishes
    // the fixture's own state.
    ui::AppState fresh;
    fresh.settings["language"] = "zh-CN";
    fresh.clock = state.clock;
    c.setup(fresh);
    ui::sync_ui(*window, fresh);
    EXPECT_EQ(window->get_active_send_count(), c.sends) << c.name;
    EXPECT_EQ(window->get_active_receive_count(), c.receives) << c.name;
    EXPECT_EQ(window->get_transfer_task_count(), c.transfer_tasks) << c.name;
    EXPECT_EQ(window->get_footer_request_summary().toStdString(), c.footer) << c.name;
  }
}

TEST_F(Publish, CountsAreClampedToTheLargestSignedThirtyTwoBitValue) {
  // The cast comes before the addition, as adding 1 to INT_MAX in int would overflow.
  EXPECT_EQ(ui::clamped_count(size_t(INT_MAX) + 1), INT_MAX);
  // With a 64-bit size_t this is 2^34 - 4, whose low 32 bits read as -4 in an int. A plain
  // conversion would show a negative count.
  EXPECT_EQ(ui::clamped_count(size_t(UINT32_MAX) * 4), INT_MAX);
  EXPECT_EQ(ui::clamped_count(size_t(INT_MAX)), INT_MAX);
  EXPECT_EQ(ui::clamped_count(7), 7);
}

// The two flags differ in what they look at: a code receive with no task yet is enough for
// get_has_tasks, while get_has_failed_tasks needs a failed task. A refusal by the receiver is a
// task but no failure.
TEST_F(Publish, FailedAndAnyTaskFlags) {
  struct Case {
    const char* name;
    std::function<void(ui::AppState&)> setup;
    bool failed, any;
  } cases[] = {
      {"nothing", [](ui::AppState&) {}, false, false},
      {"a code receive only",
       [](ui::AppState& s) {
         s.pending_code_receives = {{"recv:1", ""}};
       },
       false, true},
      {"a failed receive", [](ui::AppState& s) { s.receive_tasks = {task("r", "失败", 1)}; }, true,
       true},
      {"a declined send is no failure",
       [](ui::AppState& s) { s.send_tasks = {task("s", "接收方拒绝", 1)}; }, false, true},
  };
  for (const auto& c : cases) {
    // No language is set, because only flags are compared here and no texts.
    ui::AppState fresh;
    fresh.clock = state.clock;
    c.setup(fresh);
    ui::sync_ui(*window, fresh);
    EXPECT_EQ(window->get_has_failed_tasks(), c.failed) << c.name;
    EXPECT_EQ(window->get_has_tasks(), c.any) << c.name;
  }
}

TEST_F(Publish, SecondaryWindowsFollowTheMainWindowsPalette) {
  // One failed and one running task, for the two checks on the tasks window at the end: one active
  // task, and a failure present.
  state.send_tasks = {task("send:1", "失败", 1), task("send:2", "传输中", 2)};
  // Dark comes first and light last, so the secondary windows have to follow a switch back as
  // well.
  for (const char* theme : {"dark", "light"}) {
    // The palette is set on the main window alone; the pass is what carries it to the other three.
    window->set_theme(theme);
    window->set_accent_theme("green");
    pass();
    EXPECT_EQ(tasks_window->get_dark_mode(), window->get_dark_mode()) << theme;
    EXPECT_EQ(quit_window->get_dark_mode(), window->get_dark_mode()) << theme;
    EXPECT_EQ(request_window->get_dark_mode(), window->get_dark_mode()) << theme;
    EXPECT_EQ(tasks_window->get_accent_color(), window->get_accent_color());
    EXPECT_EQ(tasks_window->get_accent_color_tint(), window->get_accent_color_tint());
    EXPECT_EQ(quit_window->get_accent_color_dark(), window->get_accent_color_dark());
    EXPECT_EQ(request_window->get_accent_color(), window->get_accent_color());
  }
  // Light was the last theme. This pins the value itself, since the comparisons above would also
  // hold if the windows merely agreed on a fixed one.
  EXPECT_EQ(window->get_dark_mode(), false);
  EXPECT_EQ(tasks_window->get_active_task_count(), 1);
  EXPECT_TRUE(tasks_window->get_has_failed_tasks());
}

TEST_F(Publish, TheTasksWindowsVisibilityIsCopiedWhileItLives) {
  pass();
  EXPECT_FALSE(window->get_task_window_visible());
  // The window is shown directly, past the state, so the main window's flag can only follow at the
  // next pass.
  ASSERT_TRUE(tasks_window->show());
  pass();
  EXPECT_TRUE(window->get_task_window_visible());

  // Closed for good: the main window's values are still written, the flag is left as it was.
  tasks_window.reset();
  state.status_text = "正在接收…";
  state.send_tasks = {task("send:1", "传输中", 1)};
  pass();
  EXPECT_TRUE(window->get_task_window_visible());
  EXPECT_EQ(window->get_last_status(), "正在接收…");
  EXPECT_EQ(window->get_active_send_count(), 1);
  // The transfers model belongs to the state and not to the tasks window, so it is still filled
  // after that window is gone.
  EXPECT_EQ(state.models.transfers->count(), 1);
}

TEST_F(Publish, PageAndServerBanners) {
  state.current_page = "history";
  // The part after "favorite:" is the key into state.favorites, which has no entry yet.
  state.selected_device = "favorite:abc";
  pass();
  EXPECT_EQ(window->get_current_page(), "history");
  // The route step replaces the selection key by the device's name: none for an unknown key.
  EXPECT_EQ(window->get_selected_device_name(), "");
  state.favorites["abc"] = ui::FavoriteDevice{"ABCDE12345", "Laptop", "abc", {}, false};
  pass();
  EXPECT_EQ(window->get_selected_device_name(), "Laptop");
  EXPECT_FALSE(window->get_server_backup_active());
  EXPECT_FALSE(window->get_server_unavailable());
  // The banners come from the route file, which the pass reads again: nothing in the state changes
  // between these passes. The first flag switches the backup banner on, the second the unavailable
  // one.
  service::write_shared_state(dispatch_test::process().route_file, true, false);
  pass();
  EXPECT_TRUE(window->get_server_backup_active());
  EXPECT_FALSE(window->get_server_unavailable());
  service::write_shared_state(dispatch_test::process().route_file, true, true);
  pass();
  EXPECT_TRUE(window->get_server_unavailable());
}

}  // namespace
}  // namespace publish_test
