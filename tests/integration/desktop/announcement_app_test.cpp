// The running application's announcement windows, fed by the fake rendezvous service on the
// built-in rendezvous host names: a network namespace of the test's own, where those names mean a
// loopback address and a test CA stands in for the system's. The receive service's poller asks at
// once; its announcements come up one window at a time.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "desktop_lab.h"
#include "fakes/fake_rendezvous.h"
#include "screen_objects.h"
#include "service/settings.h"
#include "support/host_redirect.h"
#include "support/netns.h"
#include "support/process.h"

namespace {

using namespace desktop_lab;

constexpr const char* kWindowTitle = "公告";

// The host of a built-in base URL such as "https://rendezvous.example"; empty when the build gave
// one that is not plain HTTPS on the standard port.
std::string https_host_without_port(std::string_view base) {
  if (!base.starts_with("https://")) return "";
  std::string host(base.substr(8));
  host = host.substr(0, host.find('/'));
  return host.find(':') == std::string::npos ? host : "";
}

// The feed: an important notice with an HTTPS link written in capitals and no action text, a
// critical one whose link is plain HTTP, and one that cannot be dismissed, whose priority differs
// from "warning" only in letter case.
const nlohmann::json kFeed = {{"announcements",
                               {{{"id", " first "},
                                 {"title", "服务维护"},
                                 {"content", "今晚 23:00 起维护一小时。"},
                                 {"link", "HTTPS://Example.COM"},
                                 {"priority", "warning"},
                                 {"category", "maintenance"},
                                 {"status", "active"}},
                                {{"id", "second"},
                                 {"title", "安全提示"},
                                 {"content", "请勿打开来历不明的链接。"},
                                 {"link", "http://example.com/plain"},
                                 {"actionText", "打开页面"},
                                 {"priority", "critical"},
                                 {"status", "active"}},
                                {{"id", "third"},
                                 {"title", "长期公告"},
                                 {"content", "此公告需要保留。"},
                                 {"priority", "Warning"},
                                 {"dismissible", false},
                                 {"status", "active"}}}},
                              {"server_time", "2026-12-16T10:00:00+00:00"}};

class AnnouncementApp : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (auto why = netns::impossible({"xdotool", "import"}); !why.empty()) GTEST_SKIP() << why;
    if (auto why = accessibility_impossible(); !why.empty()) GTEST_SKIP() << why;
    const std::string primary = https_host_without_port(service::builtin_primary_base());
    const std::string backup = https_host_without_port(service::builtin_backup_base());
    if (primary.empty() || backup.empty()) GTEST_SKIP() << "built-in rendezvous is not HTTPS:443";
    redirect = std::make_unique<host_redirect::HostRedirect>(
        std::vector<host_redirect::Host>{{primary, "127.0.0.2"}, {backup, "127.0.0.2"}});
    ns = "kzann" + netns::unique_tag();
    ASSERT_TRUE(spaces.add(ns)) << spaces.failure();
    host_redirect::in_network_namespace(ns, [&] {
      rendezvous =
          std::make_unique<fakes::FakeRendezvous>(redirect->certificates(), "127.0.0.2", 443);
    });
    rendezvous->add_route("GET", "/announcements", [](const auto&, const auto&) {
      return fakes::FakeReply{200, {}, kFeed.dump()};
    });
  }

  void TearDown() override { desktop.reset(); }

  std::string here(const std::string& command) { return run_apart(lab.display(), command, ns); }

  void click(const ScreenObject& node) {
    EXPECT_EQ(here("xdotool mousemove " + std::to_string(node.centre_x()) + " " +
                   std::to_string(node.centre_y()) + " click 1"),
              "");
  }

  // The showing announcement windows and the one that shows `title`, once it does.
  struct Shown {
    size_t windows = 0;
    ScreenObjects tree;
  };
  Shown wait_for_announcement(const std::string& title) {
    Shown shown;
    wait_until([&] {
      shown.tree = screen_objects(lab, desktop->process().pid());
      shown.windows = showing(shown.tree, kWindowTitle, "frame").size();
      return !showing(shown.tree, title).empty();
    });
    return shown;
  }

  Lab lab{false};
  netns::Namespaces spaces;
  std::string ns;
  std::unique_ptr<host_redirect::HostRedirect> redirect;
  std::unique_ptr<fakes::FakeRendezvous> rendezvous;
  Home home;
  test_support::TempDir inbox;
  std::unique_ptr<Desktop> desktop;
};

TEST_P(AnnouncementApp, FeedAnnouncementsComeOneWindowAtATimeAndTheLastOneStaysUntilQuit) {
  const std::string theme = GetParam();
  home.write_settings({{"closeAction", "exit"},
                       {"theme", theme},
                       {"language", "zh-CN"},
                       {"connectionMode", "direct"},
                       {"announcementStartupDelaySeconds", "0"},
                       {"recvOut", inbox.path()},
                       {"windowX", "0"},
                       {"windowY", "0"},
                       {"windowWidth", std::to_string(kWidth)},
                       {"windowHeight", std::to_string(kHeight)}});
  desktop = std::make_unique<Desktop>(lab, home, std::vector<std::string>{kAccessibilityOn}, ns,
                                      Launch{"", redirect->bind_commands()});
  ASSERT_TRUE(desktop->wait_for_lifecycle(kShown)) << desktop->process().err();

  // The first: its priority label and the link button with the default label, whose click opens
  // the link in its normalised form.
  Shown shown = wait_for_announcement("服务维护");
  ASSERT_FALSE(showing(shown.tree, "服务维护").empty()) << showing_names(shown.tree);
  EXPECT_EQ(shown.windows, 1u) << showing_names(shown.tree);
  EXPECT_TRUE(after(shown.tree, "服务维护", "重要提醒")) << showing_names(shown.tree);
  EXPECT_TRUE(after(shown.tree, "服务维护", "今晚 23:00 起维护一小时。"));
  EXPECT_TRUE(showing(shown.tree, "安全提示").empty()) << "only one window at a time";
  const auto link = after(shown.tree, "服务维护", "查看详情", "link");
  ASSERT_TRUE(link) << showing_names(shown.tree);
  here("import -window root " KAVRI_TEST_BINARY_DIR "/announcement_window_" + theme + ".png");
  click(*link);
  ASSERT_TRUE(wait_until([&] { return !home.opener_lines().empty(); }, 10s));
  EXPECT_EQ(home.opener_lines(), std::vector<std::string>{"1\thttps://example.com/"});
  auto close = after(shown.tree, "服务维护", "关闭", "push button");
  ASSERT_TRUE(close) << showing_names(shown.tree);
  click(*close);

  // The second, once the first is gone: an HTTP link gives no button at all.
  shown = wait_for_announcement("安全提示");
  ASSERT_FALSE(showing(shown.tree, "安全提示").empty()) << showing_names(shown.tree);
  EXPECT_EQ(shown.windows, 1u) << showing_names(shown.tree);
  EXPECT_TRUE(showing(shown.tree, "服务维护").empty());
  EXPECT_TRUE(after(shown.tree, "安全提示", "紧急提醒")) << showing_names(shown.tree);
  EXPECT_FALSE(after(shown.tree, "安全提示", "打开页面")) << showing_names(shown.tree);
  EXPECT_FALSE(after(shown.tree, "安全提示", "相关链接")) << showing_names(shown.tree);
  close = after(shown.tree, "安全提示", "关闭", "push button");
  ASSERT_TRUE(close) << showing_names(shown.tree);
  click(*close);

  // The third has no Close button and refuses the window system's close.
  shown = wait_for_announcement("长期公告");
  ASSERT_FALSE(showing(shown.tree, "长期公告").empty()) << showing_names(shown.tree);
  EXPECT_TRUE(after(shown.tree, "长期公告", "一般通知")) << showing_names(shown.tree);
  EXPECT_FALSE(after(shown.tree, "长期公告", "关闭", "push button")) << showing_names(shown.tree);
  std::optional<uint32_t> window;
  ASSERT_TRUE(
      wait_until([&] { return (window = find_window(lab.display(), kWindowTitle)).has_value(); }));
  ASSERT_TRUE(request_close(lab.display(), *window));
  std::this_thread::sleep_for(1s);
  auto info = window_info(lab.display(), *window);
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->viewable);
  EXPECT_FALSE(showing(screen_objects(lab, desktop->process().pid()), "长期公告").empty());
  EXPECT_EQ(home.opener_lines().size(), 1u);

  // Quitting from the main window ends the application all the same.
  auto main_window = find_window(lab.display(), "RarorUvud");
  ASSERT_TRUE(main_window);
  ASSERT_TRUE(request_close(lab.display(), *main_window));
  EXPECT_EQ(desktop->wait_exit(20s), 0) << desktop->process().err();
  size_t feeds = 0;
  for (const auto& request : rendezvous->requests()) feeds += request.path == "/announcements";
  EXPECT_GE(feeds, 1u);
}

INSTANTIATE_TEST_SUITE_P(Themes, AnnouncementApp, testing::Values("light", "dark"),
                         [](const auto& info) { return info.param; });

}  // namespace
