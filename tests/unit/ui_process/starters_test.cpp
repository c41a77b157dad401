// Starting and stopping children through the state: every refusal of a starter leaves no child,
// session or task behind; a started child is registered with its log file; stopping asks a room
// to close or kills.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "support/engine_event_text.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "support/task_statuses.h"
#include "ui/composer/send_list.h"
#include "ui/tasks/task_groups.h"
#include "ui/transfers/cancellation.h"
#include "ui/transfers/command_lines.h"
#include "ui/transfers/completion.h"
#include "ui/transfers/launch.h"
#include "ui/transfers/receive_starters.h"
#include "ui/transfers/rooms.h"
#include "ui/transfers/send_starter.h"
#include "util/encoding.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kOffline =
    "对方设备当前不在线。请确认设备已开机、联网并打开 RarorUvud，然后重试。";

struct StarterState {
  test_support::TempDir dir;
  ui::AppState state;

  StarterState() {
    state.data_dir = dir.path();
    state.events = ui::make_event_queue();
    // The texts are checked in the form the program writes them.
    state.settings = {{"recvOut", dir / "in"},
                      {"connectionMode", "direct"},
                      {"tries", "4"},
                      {"language", "zh-CN"}};
    // Nothing may start in a refusal; a start that gets this far fails.
    state.engine_executable = dir / "no-such-engine";
  }
  ~StarterState() {
    for (auto& [key, process] : state.processes)
      if (process.child.kill()) process.child.wait();
  }

  void lan_peer(const std::string& id, std::optional<std::string> ticket) {
    ui::PeerDevice peer;
    peer.device_id = id;
    peer.name = "Peer " + id;
    peer.ticket = std::move(ticket);
    state.lan_peers[id] = peer;
    state.selected_device = id;
  }
  void room_card(const std::string& key) {
    ui::PeerDevice card;
    card.device_id = key;
    card.name = "发送配对";
    card.room_code = "ABCD2345";
    card.room_process_key = key;
    state.lan_peers[key] = card;
    state.selected_device = key;
  }
  void favorite(const std::string& id, std::optional<std::string> ticket, bool needs_repair) {
    state.favorites[id] =
        ui::FavoriteDevice{"ZZZZZ99999", "Phone", id, std::move(ticket), needs_repair};
    state.selected_device = "favorite:" + id;
  }
  void file(const std::string& name, const std::string& content = "x") {
    test_support::write_file(fs::path(dir.path()) / name, content);
    ui::add_attachment(state, dir / name, ui::ContentKind::File, false, std::nullopt);
  }
};

ui::Attachment image_item(int i) {
  ui::Attachment item;
  item.path = "/mem/" + std::to_string(i);
  item.kind = ui::ContentKind::Image;
  return item;
}

void list_images(StarterState& s, int count) {
  for (int i = 0; i < count; ++i) s.state.attachments.push_back(image_item(i));
}

ui::PendingRequest request_of(std::string key) {
  ui::PendingRequest request;
  request.session_key = std::move(key);
  return request;
}

// Sends whose folders a worker counts go on once the counts come back, as the tick does it.
void finish_counts(ui::AppState& st) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!st.preparing_sends.empty() && std::chrono::steady_clock::now() < deadline) {
    for (auto& event : ui::drain_events(*st.events))
      if (auto* counted = std::get_if<ui::UiEvent::SendFoldersCounted>(&event.value))
        ui::finish_send_preparation(st, std::move(*counted), nullptr);
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(st.preparing_sends.empty());
}

bool start_send_counted(ui::AppState& st, const std::string& text) {
  bool started = ui::start_send(st, text);
  finish_counts(st);
  return started;
}

// A room card whose host session and child are set up by `setup`; the act removes them again,
// since the refusal itself must not.
std::function<void(ui::AppState&)> send_to_room() {
  return [](ui::AppState& st) {
    ui::start_send(st, "");
    st.sessions.erase("host:r");
    st.processes.erase("host:r");
  };
}

struct Refusal {
  const char* name;
  std::function<void(StarterState&)> setup;
  std::function<void(ui::AppState&)> act;
  std::string notice;  // a prefix
};

const std::vector<Refusal>& refusals() {
  static const std::vector<Refusal> cases = {
      {"send: more than 100000 items",
       [](StarterState& s) {
         s.lan_peer("p", "kn1.t");
         list_images(s, 100000);
       },
       [](ui::AppState& st) { ui::start_send(st, "text"); }, "发送项目超过 10 万个。"},
      {"send: exactly 100000 items pass the limit", [](StarterState& s) { list_images(s, 100000); },
       [](ui::AppState& st) { ui::start_send(st, ""); },
       "请先选择一个局域网设备或已创建的发送配对。"},
      {"send: more than 20 GiB",
       [](StarterState& s) {
         s.lan_peer("p", "kn1.t");
         s.file("big");
         fs::resize_file(s.dir / "big", 21474836480ull);
       },
       [](ui::AppState& st) { ui::start_send(st, "x"); }, "发送总量超过 20 GiB。"},
      {"send: exactly 20 GiB pass the limit",
       [](StarterState& s) {
         s.file("big");
         fs::resize_file(s.dir / "big", 21474836480ull);
       },
       [](ui::AppState& st) { ui::start_send(st, ""); },
       "请先选择一个局域网设备或已创建的发送配对。"},
      {"send: no target",
       [](StarterState& s) {
         s.file("a");
         s.state.selected_device = "gone";
       },
       [](ui::AppState& st) { ui::start_send(st, ""); },
       "请先选择一个局域网设备或已创建的发送配对。"},
      {"send: LAN-only mode and a paired device",
       [](StarterState& s) {
         s.file("a");
         s.favorite("ep", "kn1.t", false);
         s.state.settings["connectionMode"] = "lan";
       },
       [](ui::AppState& st) { ui::start_send(st, ""); },
       "仅局域网模式只能向同一局域网中发现的设备发送。"},
      {"send: LAN-only mode and a room",
       [](StarterState& s) {
         s.file("a");
         s.room_card("host:r");
         s.state.settings["connectionMode"] = "lan";
       },
       [](ui::AppState& st) { ui::start_send(st, ""); },
       "仅局域网模式只能向同一局域网中发现的设备发送。"},
      {"send: a blank text and nothing listed", [](StarterState& s) { s.lan_peer("p", "kn1.t"); },
       [](ui::AppState& st) { ui::start_send(st, " \t\n "); },
       "请先输入文本、粘贴图片或添加文件和文件夹。"},
      {"send: the filter leaves out every file",
       [](StarterState& s) {
         s.lan_peer("p", "kn1.t");
         test_support::write_file(fs::path(s.dir.path()) / "docs/a.tmp", "1");
         test_support::write_file(fs::path(s.dir.path()) / "docs/sub/b.bak", "2");
         ui::add_attachment(s.state, s.dir / "docs", ui::ContentKind::Folder, false, std::nullopt);
         s.state.settings["folderFilterSelected"] = "documents";
       },
       [](ui::AppState& st) { start_send_counted(st, ""); },
       "过滤规则排除了全部文件，请调整规则后重试。"},
      {"send: the room's session is gone",
       [](StarterState& s) {
         s.file("a");
         s.room_card("host:r");
       },
       [](ui::AppState& st) { ui::start_send(st, ""); }, "发送配对已关闭，请重新创建。"},
      {"send: the room is not confirmed",
       [](StarterState& s) {
         s.file("a");
         s.room_card("host:r");
         s.state.sessions["host:r"].group = "host:r";
         s.state.processes["host:r"];
       },
       send_to_room(), "发送配对尚未准备好，请稍后再试。"},
      {"send: the room was used",
       [](StarterState& s) {
         s.file("a");
         s.room_card("host:r");
         s.state.sessions["host:r"].ready = true;
         s.state.sessions["host:r"].plan_sent = true;
         s.state.processes["host:r"];
       },
       send_to_room(), "发送配对尚未准备好，请稍后再试。"},
      {"send: the room's host is gone",
       [](StarterState& s) {
         s.file("a");
         s.room_card("host:r");
         s.state.sessions["host:r"].ready = true;
       },
       send_to_room(), "发送配对尚未准备好，请稍后再试。"},
      {"send: a paired device whose identity changed",
       [](StarterState& s) {
         s.file("a");
         s.favorite("ep", std::nullopt, true);
       },
       [](ui::AppState& st) { ui::start_send(st, ""); }, "远端身份已变化，请重新配对。"},
      {"send: a paired device offline",
       [](StarterState& s) {
         s.file("a");
         s.favorite("ep", std::nullopt, false);
       },
       [](ui::AppState& st) { ui::start_send(st, ""); }, kOffline},
      {"send: a LAN device without ticket",
       [](StarterState& s) {
         s.file("a");
         s.lan_peer("p", std::nullopt);
       },
       [](ui::AppState& st) { ui::start_send(st, ""); }, kOffline},
      {"send: the engine cannot be started",
       [](StarterState& s) {
         s.file("a");
         s.lan_peer("p", "kn1.t");
       },
       [](ui::AppState& st) { ui::start_send(st, "and a text"); }, "启动传输引擎失败："},
      {"send: no kill-on-close job",
       [](StarterState& s) {
         s.file("a");
         s.lan_peer("p", "kn1.t");
         s.state.kill_on_close_job = false;
       },
       [](ui::AppState& st) { ui::start_send(st, ""); },
       "无法安全启动传输进程，请重新启动 RarorUvud 后重试。"},
      {"room: LAN-only mode", [](StarterState& s) { s.state.settings["connectionMode"] = "lan"; },
       [](ui::AppState& st) { ui::create_random_send_room(st, 1); },
       "仅局域网模式不创建远程配对码；请从设备列表选择局域网设备。"},
      {"room: three open codes",
       [](StarterState& s) {
         for (auto key : {"host:a", "host:b", "host:c"}) s.state.sessions[key].group = key;
       },
       [](ui::AppState& st) {
         ui::create_random_send_room(st, 1);
         st.sessions.clear();
       },
       "最多同时创建 3 个配对码，请关闭已有配对码或取消等待中的传输。"},
      {"room: the host cannot be started", [](StarterState& s) { s.lan_peer("p", "kn1.t"); },
       [](ui::AppState& st) {
         ui::create_random_send_room(st, 1);
         EXPECT_EQ(st.selected_device, "") << "the earlier selection is gone too";
         EXPECT_EQ(st.lan_peers.size(), 1u) << "no card is left";
         EXPECT_TRUE(st.room_code_attempts.empty());
       },
       "启动传输引擎失败："},
      {"receive: LAN-only mode",
       [](StarterState& s) { s.state.settings["connectionMode"] = "lan"; },
       [](ui::AppState& st) { EXPECT_FALSE(ui::start_receive(st, "abc-def")); },
       "仅局域网模式不能使用远程配对码接收。"},
      {"receive: five characters", [](StarterState&) {},
       [](ui::AppState& st) { EXPECT_FALSE(ui::start_receive(st, "ab-c de")); },
       "请输入 6–8 位大写英文字母 A–Z 或数字 0–9 配对码。"},
      {"receive: nine characters", [](StarterState&) {},
       [](ui::AppState& st) { EXPECT_FALSE(ui::start_receive(st, "ABCDE6789")); },
       "请输入 6–8 位大写英文字母 A–Z 或数字 0–9 配对码。"},
      {"receive: the own identity code",
       [](StarterState& s) { s.state.settings["remoteReceiveCode"] = "ABCD2345"; },
       [](ui::AppState& st) { EXPECT_FALSE(ui::start_receive(st, "abcd-2345")); },
       "这是远端身份码，请在发送页通过添加远程设备加入常用列表。"},
      {"receive: a paired device's identity code",
       [](StarterState& s) {
         s.state.favorites["ep"] = ui::FavoriteDevice{"WXYZ6789", "Phone", "ep", {}, false};
       },
       [](ui::AppState& st) { EXPECT_FALSE(ui::start_receive(st, "wxyz6789")); },
       "这是远端身份码，请在发送页通过添加远程设备加入常用列表。"},
      {"receive: no receive folder", [](StarterState& s) { s.state.settings["recvOut"] = "  "; },
       [](ui::AppState& st) { EXPECT_FALSE(ui::start_receive(st, "ABCDEF")); },
       "接收目录不能为空。"},
      {"receive: the engine cannot be started", [](StarterState&) {},
       [](ui::AppState& st) {
         EXPECT_FALSE(ui::start_receive(st, "ABCDEF"));
         EXPECT_TRUE(st.pending_code_receives.empty());
       },
       "启动传输引擎失败："},
      {"service: no receive folder", [](StarterState& s) { s.state.settings["recvOut"] = " "; },
       [](ui::AppState& st) { ui::start_lan_receive_service(st, nullptr); }, "接收目录不能为空。"},
      {"service: the engine cannot be started", [](StarterState&) {},
       [](ui::AppState& st) {
         ui::start_lan_receive_service(st, nullptr);
         EXPECT_TRUE(st.receive_service_stopped);
         EXPECT_EQ(st.status_text, "身份码服务启动失败：无法启动接收服务进程。");
       },
       "启动传输引擎失败："},
  };
  return cases;
}

TEST(Starters, ARefusalLeavesNoChildSessionOrTask) {
  for (const auto& c : refusals()) {
    SCOPED_TRACE(c.name);
    StarterState s;
    c.setup(s);
    const size_t listed = s.state.attachments.size();
    c.act(s.state);
    EXPECT_EQ(s.state.notice.source_text().rfind(c.notice, 0), 0u) << s.state.notice;
    EXPECT_TRUE(s.state.processes.empty());
    EXPECT_TRUE(s.state.sessions.empty());
    EXPECT_TRUE(s.state.send_tasks.empty());
    EXPECT_TRUE(s.state.receive_tasks.empty());
    EXPECT_LE(s.state.attachments.size(), listed) << "the send list is kept";
    if (listed > 0) {
      EXPECT_FALSE(s.state.attachments.empty());
    }
  }
}

TEST(Starters, RoomRefusalsInLanModeAndAtTheLimitAreToasts) {
  StarterState s;
  s.state.settings["connectionMode"] = "lan";
  ui::create_random_send_room(s.state, 1);
  EXPECT_EQ(s.state.toast, s.state.notice);
  EXPECT_TRUE(s.state.toast_until.has_value());
}

TEST(Starters, AClaimedRoomNoLongerCountsAsOpen) {
  StarterState s;
  for (auto key : {"host:a", "host:b", "host:c"}) s.state.sessions[key].group = key;
  s.state.claimed_rooms.insert("host:b");
  ui::create_random_send_room(s.state, 1);
  EXPECT_EQ(s.state.notice.source_text().rfind("启动传输引擎失败：", 0), 0u)
      << "it got as far as the start";
}

TEST(Starters, StartingTheServiceWhileItRunsChangesNothing) {
  StarterState s;
  s.state.processes["lan-recv"];
  s.state.status_text = "before";
  s.state.remote_online = true;
  ui::start_lan_receive_service(s.state, nullptr);
  EXPECT_EQ(s.state.status_text, "before");
  EXPECT_TRUE(s.state.remote_online);
  EXPECT_TRUE(s.state.sessions.empty());
}

TEST(Rooms, CodesAreEightLettersOfTheAlphabet) {
  std::set<char> seen;
  for (int i = 0; i < 2000; ++i) {
    std::string code = ui::new_room_code();
    ASSERT_EQ(code.size(), 8u);
    for (char c : code) {
      ASSERT_NE(std::string_view("ABCDEFGHJKLMNPQRSTUVWXYZ23456789").find(c), std::string::npos)
          << code;
      seen.insert(c);
    }
  }
  EXPECT_EQ(seen.size(), 32u);
}

TEST(Rooms, RemovingACardForgetsItsExpiryAndItsSelection) {
  ui::AppState state;
  state.lan_peers["host:a"].room_process_key = "host:a";
  state.lan_peers["lan-dev"].ticket = "kn1.t";
  state.room_expiry["host:a"] = state.now();
  state.selected_device = "host:a";
  ui::remove_host_pairing_card(state, "host:a");
  EXPECT_EQ(state.lan_peers.size(), 1u);
  EXPECT_TRUE(state.room_expiry.empty());
  EXPECT_EQ(state.selected_device, "");
  state.selected_device = "lan-dev";
  ui::remove_host_pairing_card(state, "host:b");
  EXPECT_EQ(state.selected_device, "lan-dev");
}

TEST(ReceiveService, BusyWhileARequestWaitsOrATransferRuns) {
  using Setup = std::function<void(ui::AppState&)>;
  const std::vector<std::tuple<const char*, Setup, bool>> cases = {
      {"idle service", [](ui::AppState& s) { s.sessions["lan-recv"].ready = true; }, false},
      {"pending request of the service",
       [](ui::AppState& s) { s.pending_requests.push_back(request_of("lan-recv:4")); }, true},
      {"pending request of a code receive",
       [](ui::AppState& s) { s.pending_requests.push_back(request_of("recv:x")); }, false},
      {"accepted request", [](ui::AppState& s) { s.sessions["lan-recv:4"].accepted = true; }, true},
      {"request with a task", [](ui::AppState& s) { s.sessions["lan-recv:4"].task_id = 3; }, true},
      {"request with progress",
       [](ui::AppState& s) { s.sessions["lan-recv:4"].progress_task_id = 3; }, true},
      {"request not yet started", [](ui::AppState& s) { s.sessions["lan-recv:4"]; }, false},
      {"the service's own task", [](ui::AppState& s) { s.sessions["lan-recv"].task_id = 1; }, true},
      {"the service's own progress",
       [](ui::AppState& s) { s.sessions["lan-recv"].progress_task_id = 1; }, true},
      {"the service accepted", [](ui::AppState& s) { s.sessions["lan-recv"].accepted = true; },
       true},
      {"a code receive's transfer", [](ui::AppState& s) { s.sessions["recv:x"].accepted = true; },
       false},
  };
  for (const auto& [name, setup, busy] : cases) {
    ui::AppState state;
    setup(state);
    EXPECT_EQ(ui::lan_receiver_busy(state), busy) << name;
  }
}

TEST(ChildEnvironment, SecretsOnlyForTheReceiveService) {
  ui::AppState state;
  state.data_dir = "/data";
  state.settings = {{"deviceName", "Desk"},
                    {"remoteReceiveToken", "tok"},
                    {"remoteReceiveSecret", "sec"},
                    {"language", "fr"}};
  for (std::string kind : {"send", "host", "recv", "lan-recv"}) {
    auto env = ui::child_environment(state, kind);
    std::map<std::string, std::string> vars(env.begin(), env.end());
    bool service = kind == "lan-recv";
    EXPECT_EQ(vars.count("KAVRI_IDENTITY_TOKEN"), service ? 1u : 0u) << kind;
    EXPECT_EQ(vars.count("KAVRI_ENDPOINT_SECRET"), service ? 1u : 0u) << kind;
    EXPECT_EQ(vars["KAVRI_DEVICE_NAME"], "Desk");
  }
  state.settings["remoteReceiveToken"] = "";
  auto env = ui::child_environment(state, "lan-recv");
  std::map<std::string, std::string> vars(env.begin(), env.end());
  EXPECT_EQ(vars.count("KAVRI_IDENTITY_TOKEN"), 0u) << "an empty token is not passed";
  EXPECT_EQ(vars["KAVRI_ENDPOINT_SECRET"], "sec");
}

// Children of the shell stand in for engines here: the test is about what the desktop does with
// a child, not what the child does.
struct ShellChildren : StarterState {
  ShellChildren() { state.engine_executable = "/bin/sh"; }

  // The key's lines once it printed `count` (or after 20 s); lines of other keys are kept.
  std::vector<std::string> lines_of(const std::string& key, size_t count) {
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (seen[key].size() < count && std::chrono::steady_clock::now() < deadline) {
      for (auto& e : ui::drain_events(*state.events))
        if (auto* l = std::get_if<ui::UiEvent::ProcessLine>(&e.value))
          ui::for_each_process_line(
              l->line, [&](std::string_view line) { seen[l->process_key].emplace_back(line); });
        else if (auto* event = std::get_if<ui::UiEvent::EngineEvent>(&e.value))
          seen[event->process_key].push_back(test_support::engine_event_text(*event));
      std::this_thread::sleep_for(5ms);
    }
    return seen[key];
  }

  std::map<std::string, std::vector<std::string>> seen;
};

// The child's arguments once its shell has replaced itself with `sleep`: until the exec is done
// the kernel shows the shell's arguments, or none while the new image is being set up.
std::vector<std::string> arguments_after_exec(pid_t pid) {
  std::vector<std::string> args;
  for (auto limit = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < limit;
       std::this_thread::sleep_for(10ms)) {
    args = test_support::process_arguments(pid);
    if (!args.empty() && args.front() == "sleep") break;
  }
  return args;
}

TEST(Launch, RegistersTheChildWithItsLogFileAndReadsItsLines) {
  ShellChildren s;
  s.state.transfer_logs_enabled->store(true);
  ASSERT_TRUE(ui::launch_core(s.state, "send:1", {"-c", "echo one; echo two >&2; exec sleep 30"},
                              "发送到 Peer"));
  ASSERT_TRUE(s.state.processes.contains("send:1"));
  EXPECT_FALSE(s.state.processes.at("send:1").stdin) << "no command-reading argument";
  auto lines = s.lines_of("send:1", 2);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  ASSERT_TRUE(s.state.last_log_path);
  const fs::path log = *s.state.last_log_path;
  EXPECT_EQ(log.parent_path(), fs::path(s.dir.path()) / "logs");
  EXPECT_TRUE(fs::is_directory(log.parent_path()));
  EXPECT_EQ(arguments_after_exec(s.state.processes.at("send:1").child.pid()),
            (std::vector<std::string>{"sleep", "30"}));
  ASSERT_EQ(s.state.log_lines.size(), 2u);
  EXPECT_EQ(s.state.log_lines[0], "--- 发送到 Peer：已启动 ---");
  EXPECT_EQ(s.state.log_lines[1], "日志文件：" + log.string());

  s.state.transfer_logs_enabled->store(false);
  ASSERT_TRUE(ui::launch_core(s.state, "recv:2", {"-c", "exec sleep 30", "--manual-accept"}, "x"));
  EXPECT_FALSE(s.state.last_log_path) << "the newest child has no log file";
  EXPECT_TRUE(s.state.processes.at("recv:2").stdin);
  EXPECT_EQ(arguments_after_exec(s.state.processes.at("recv:2").child.pid()),
            (std::vector<std::string>{"sleep", "30"}));
}

TEST(Launch, TheLogArgumentsFollowTheEngineArguments) {
  ShellChildren s;
  s.state.transfer_logs_enabled->store(true);
  ASSERT_TRUE(ui::launch_core(
      s.state, "host:1", {"-c", "echo \"$0|$1|$2\"; read line; echo \"got:$line\"", "a"}, "x"));
  auto lines = s.lines_of("host:1", 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "a|--log|" + *s.state.last_log_path);
}

TEST(StopProcess, AnUnusedRoomIsAskedToCloseAndAUsedOneIsKilled) {
  ShellChildren s;
  // The child's lines tell what it read; the desktop takes such lines only for its log.
  s.state.transfer_logs_enabled->store(true);
  const std::string script = "read line; echo \"got:$line\"; read more || echo end; sleep 1";
  ASSERT_TRUE(ui::launch_core(s.state, "host:1", {"-c", script}, "创建发送配对"));
  s.state.sessions["host:1"].group = "host:1";
  s.room_card("host:1");
  ui::stop_process(s.state, "host:1");
  EXPECT_TRUE(s.state.sessions.at("host:1").closing);
  EXPECT_FALSE(s.state.processes.at("host:1").stdin) << "its input is closed";
  EXPECT_EQ(s.state.status_text, "正在关闭发送配对");
  EXPECT_FALSE(s.state.lan_peers.contains("host:1"));
  EXPECT_EQ(s.state.selected_device, "");
  EXPECT_EQ(s.lines_of("host:1", 2), (std::vector<std::string>{"got:QUIT", "end"}));
  EXPECT_EQ(s.state.processes.at("host:1").child.wait(), 0) << "it ends by itself";

  ASSERT_TRUE(ui::launch_core(s.state, "host:2", {"-c", script}, "创建发送配对"));
  s.state.sessions["host:2"].plan_sent = true;
  ui::stop_process(s.state, "host:2");
  EXPECT_EQ(s.state.processes.at("host:2").child.wait(), -1) << "killed";
  EXPECT_FALSE(s.state.sessions.at("host:2").closing);

  // A host without a session is killed too; a send is always killed.
  ASSERT_TRUE(ui::launch_core(s.state, "host:3", {"-c", script}, "x"));
  ui::stop_process(s.state, "host:3");
  EXPECT_EQ(s.state.processes.at("host:3").child.wait(), -1);
  ASSERT_TRUE(ui::launch_core(s.state, "send:4", {"-c", "exec sleep 30"}, "x"));
  ui::stop_process(s.state, "send:4");
  EXPECT_EQ(s.state.processes.at("send:4").child.wait(), -1);
}

TEST(StopProcess, TheServiceWithdrawsTheLanTicketEvenWhenItIsNotRunning) {
  ui::AppState state;
  {
    std::lock_guard lock(state.lan_discovery.record->mutex);
    state.lan_discovery.record->value.ticket = "kn1.own";
  }
  ui::stop_process(state, "recv:x");
  EXPECT_TRUE(state.lan_discovery.announcement().ticket);
  ui::stop_process(state, "lan-recv");
  EXPECT_FALSE(state.lan_discovery.announcement().ticket);
}

TEST(ReceiveFolder, TheNewFolderReachesEveryReceivingChildWithOpenInput) {
  ShellChildren s;
  const std::string echo = "read line; echo \"$line\"";
  ASSERT_TRUE(ui::launch_core(s.state, "lan-recv", {"-c", echo, "--manual-accept"}, "x"));
  ASSERT_TRUE(ui::launch_core(s.state, "recv:1", {"-c", echo, "--manual-accept"}, "x"));
  ASSERT_TRUE(ui::launch_core(s.state, "host:1", {"-c", echo}, "x"));
  ASSERT_TRUE(
      ui::launch_core(s.state, "recv:2", {"-c", "exec 0<&-; sleep 30", "--manual-accept"}, "x"));
  s.state.processes.at("recv:2").stdin.reset();
  ui::update_running_receive_directories(s.state, "/new/收件");
  const std::string line = ui::set_out_command("/new/收件");
  EXPECT_EQ(s.lines_of("lan-recv", 1), (std::vector<std::string>{line.substr(0, line.size() - 1)}));
  EXPECT_EQ(s.lines_of("recv:1", 1), (std::vector<std::string>{line.substr(0, line.size() - 1)}));
  ui::stop_process(s.state, "host:1");
}

// The shell runs the file "send" of the data folder (the children's working folder) as the send
// engine: it stands for the engine's side of the plan.
void send_script(ShellChildren& s, const std::string& body) {
  test_support::write_file(fs::path(s.dir.path()) / "send", body);
}

TEST(StartSend, ThePlanIsWrittenToTheChildInOnePieceAndTheListEmptied) {
  ShellChildren s;
  // The child's lines tell what it read; the desktop takes such lines only for its log.
  s.state.transfer_logs_enabled->store(true);
  send_script(s,
              "while IFS= read -r line; do printf '%s\\n' \"$line\" >> plan.out;"
              " [ \"$line\" = . ] && break; done; echo done");
  s.lan_peer("p", "kn1.t");
  s.file("a.bin", "aaaa");
  s.state.settings["folderFilterSelected"] = "source";
  const std::string text = " typed\ttext ";
  ASSERT_TRUE(ui::start_send(s.state, text)) << s.state.notice;
  const std::string key = s.state.sessions.begin()->first;
  EXPECT_EQ(s.lines_of(key, 1), (std::vector<std::string>{"done"}));
  const auto& items = s.state.sessions.at(key).attachments;
  ASSERT_EQ(items.size(), 2u);
  const std::string text_name = fs::path(items[0].path).filename().string();
  EXPECT_EQ(fs::path(items[0].path).parent_path(), fs::path(s.dir.path()) / "memory-payloads");
  EXPECT_EQ(text_name.rfind("text-", 0), 0u);
  EXPECT_FALSE(fs::exists(items[0].path)) << "a typed text is never written to disk";
  EXPECT_EQ(std::string(items[0].payload->begin(), items[0].payload->end()), text);
  std::string plan;
  ui::sender_plan(plan, items, ui::active_folder_filter(s.state));
  EXPECT_EQ(test_support::read_file(fs::path(s.dir.path()) / "plan.out"), plan);
  EXPECT_NE(plan.find("\ntext\t" + util::base64url_encode(items[0].path) + "\t" +
                      util::base64url_encode(text) + "\n"),
            std::string::npos);
  EXPECT_TRUE(s.state.attachments.empty());
  EXPECT_TRUE(s.state.notice.empty());
  ASSERT_EQ(s.state.send_tasks.size(), 1u);
  EXPECT_EQ(s.state.send_tasks[0].total_bytes, text.size() + 4);
}

TEST(StartSend, APlanThatCannotBeWrittenStopsTheChildAndKeepsItsRecords) {
  ShellChildren s;
  // The engine stops reading at once; the plan is larger than the pipe holds. The plan is
  // written in the background, so the start goes on and the failure comes back as the child's
  // failure event.
  send_script(s, "exec 0<&-; sleep 30");
  s.lan_peer("p", "kn1.t");
  ASSERT_TRUE(ui::start_send(s.state, std::string(300000, 'x')));
  ASSERT_EQ(s.state.processes.size(), 1u);
  const std::string key = s.state.processes.begin()->first;
  const auto lines = s.lines_of(key, 1);
  namespace events = engine::events;
  const events::Event failed =
      events::TransferFailed{.detail = "无法启动发送任务：写入发送计划失败。"};
  ASSERT_EQ(lines, std::vector<std::string>{events::event_line(failed)});
  EXPECT_FALSE(ui::handle_plan_write_failure(s.state, key,
                                             events::TransferFailed{.detail = "something else"}));
  EXPECT_TRUE(ui::handle_plan_write_failure(s.state, key, **events::read_event_line(lines[0])));
  EXPECT_EQ(s.state.notice, "无法启动发送任务：写入发送计划失败。");
  EXPECT_EQ(s.state.processes.at(key).child.wait(), -1) << "the child is stopped";
  EXPECT_TRUE(s.state.sessions.contains(key)) << "the exit closes the records";
  ASSERT_EQ(s.state.send_tasks.size(), 1u);
  EXPECT_EQ(s.state.send_tasks[0].group, key);
}

TEST(StartSend, ARoomWhoseInputIsClosedIsAskedToCloseAndKeepsTheError) {
  StarterState s;
  s.file("a");
  s.room_card("host:r");
  s.state.sessions["host:r"] = ui::pairing_code_session("host:r", "ABCD2345");
  s.state.sessions["host:r"].ready = true;
  s.state.processes["host:r"];
  EXPECT_FALSE(ui::start_send(s.state, ""));
  EXPECT_EQ(s.state.notice, "无法启动发送任务：写入发送计划失败。");
  const ui::TransferSession& room = s.state.sessions.at("host:r");
  EXPECT_EQ(room.last_error, s.state.notice);
  EXPECT_TRUE(room.closing);
  EXPECT_FALSE(room.plan_sent);
  EXPECT_EQ(s.state.status_text, "正在关闭发送配对");
  s.state.processes.clear();
}

TEST(StartSend, FinishedSuccessfulSendsLeaveBeforeANewOne) {
  ShellChildren s;
  send_script(s, "exec sleep 30");
  s.lan_peer("p", "kn1.t");
  auto task = [](std::string group, std::string status) {
    ui::TransferTask t;
    t.group = std::move(group);
    t.status = test_support::task_status(status);
    return t;
  };
  s.state.send_tasks = {task("send:done", "完成"), task("send:done", "完成"),
                        task("send:failed", "完成"), task("send:failed", "失败"),
                        task("send:waiting", "完成")};
  for (auto group : {"send:done", "send:failed"}) s.state.archive_due[group] = s.state.now();
  s.state.expanded_send_groups = {"send:done"};
  ASSERT_TRUE(ui::start_send(s.state, "t")) << s.state.notice;
  std::vector<std::string> groups;
  for (const auto& t : s.state.send_tasks) groups.push_back(t.group);
  groups.pop_back();
  EXPECT_EQ(groups, (std::vector<std::string>{"send:failed", "send:failed", "send:waiting"}));
  EXPECT_FALSE(s.state.archive_due.contains("send:done"));
  EXPECT_TRUE(s.state.expanded_send_groups.empty());
}

// A Send click never walks a folder on the UI thread: a folder the list has not counted (or has
// counted, but it changed since, or a filter is in force) is counted by a worker while the card
// says the send is being prepared; one the list counted and that is unchanged is taken as counted.
TEST(StartSend, FoldersAreCountedByAWorkerUnlessTheListsCountStillHolds) {
  ShellChildren s;
  send_script(s, "exec sleep 30");
  s.lan_peer("p", "kn1.t");
  const fs::path tree = fs::path(s.dir.path()) / "tree";
  test_support::write_file(tree / "a.txt", "alpha");
  test_support::write_file(tree / "sub/b.txt", "bravo!");
  test_support::write_file(tree / "sub/deeper/c.tmp", "c");
  auto add_tree = [&] {
    s.state.attachments.clear();
    return ui::add_attachment(s.state, tree, ui::ContentKind::Folder, false, std::nullopt);
  };
  struct Case {
    std::string name;
    std::function<void()> setup;
    bool worker;
    uint64_t files, bytes;
  };
  const std::vector<Case> cases = {
      {"not counted by the list yet", [&] { add_tree(); }, true, 3, 12},
      // The list's count is taken as it is: a count that differs from the tree shows it was.
      {"counted by the list, unchanged",
       [&] {
         auto scan = add_tree();
         ui::apply_folder_scan(s.state, scan->scan_id, ui::FolderStats{3, 7, 700});
       },
       false, 7, 700},
      {"counted by the list, changed since",
       [&] {
         auto scan = add_tree();
         ui::apply_folder_scan(s.state, scan->scan_id, ui::FolderStats{3, 7, 700});
         fs::last_write_time(tree, fs::last_write_time(tree) + 5s);
       },
       true, 3, 12},
      {"counted by the list, a filter in force",
       [&] {
         auto scan = add_tree();
         ui::apply_folder_scan(s.state, scan->scan_id, ui::FolderStats{3, 7, 700});
         s.state.settings["folderFilterSelected"] = "documents";
       },
       true, 2, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s.state.settings.erase("folderFilterSelected");
    c.setup();
    const uint64_t card = s.state.zori_task_id;
    ASSERT_TRUE(ui::start_send(s.state, "")) << s.state.notice;
    EXPECT_TRUE(s.state.attachments.empty());
    ASSERT_FALSE(s.state.send_tasks.empty());
    EXPECT_EQ(s.state.send_tasks.back().id, card);
    EXPECT_EQ(s.state.preparing_sends.size(), c.worker ? 1u : 0u);
    if (c.worker) {
      EXPECT_EQ(s.state.send_tasks.back().status, ui::TaskStatus::PreparingFiles);
      EXPECT_EQ(s.state.send_tasks.back().title, "tree");
      EXPECT_TRUE(s.state.processes.empty());
      EXPECT_TRUE(s.state.sessions.empty());
      finish_counts(s.state);
    }
    ASSERT_EQ(s.state.sessions.size(), 1u);
    const auto& [key, session] = *s.state.sessions.begin();
    EXPECT_TRUE(s.state.processes.contains(key));
    EXPECT_EQ(session.task_id, card) << "the card of the click is the send's card";
    EXPECT_EQ(s.state.send_tasks.back().group, key);
    EXPECT_EQ(s.state.send_tasks.back().status, ui::TaskStatus::AwaitingConnection);
    EXPECT_EQ(session.total_files, c.files);
    EXPECT_EQ(session.total_bytes, c.bytes);
    EXPECT_EQ(s.state.send_tasks.back().total_bytes, c.bytes);
    ui::stop_process(s.state, key);
    s.state.processes.at(key).child.wait();
    s.state.processes.clear();
    s.state.sessions.clear();
    s.state.send_tasks.clear();
  }
}

TEST(StartSend, ASendCancelledOrRefusedWhileItsFoldersAreCountedSendsNothing) {
  ShellChildren s;
  send_script(s, "exec sleep 30");
  s.lan_peer("p", "kn1.t");
  const fs::path tree = fs::path(s.dir.path()) / "tree";
  test_support::write_file(tree / "a.txt", "alpha");

  // Cancelled from its card: the count that comes back starts nothing.
  ui::add_attachment(s.state, tree, ui::ContentKind::Folder, false, std::nullopt);
  ASSERT_TRUE(ui::start_send(s.state, "words"));
  ASSERT_EQ(s.state.send_tasks.size(), 1u);
  EXPECT_EQ(s.state.send_tasks[0].title, "2 个待发送项目");
  ui::cancel_transfer_task(s.state, s.state.send_tasks[0].group);
  finish_counts(s.state);
  EXPECT_TRUE(s.state.processes.empty());
  EXPECT_TRUE(s.state.sessions.empty());
  ASSERT_EQ(s.state.send_tasks.size(), 1u);
  EXPECT_EQ(s.state.send_tasks[0].status, ui::TaskStatus::Cancelled);
  s.state.send_tasks.clear();

  // The count shows the filter leaves out every file: refused then, with the list given back and
  // what was added meanwhile kept after it.
  const fs::path scratch = fs::path(s.dir.path()) / "scratch";
  test_support::write_file(scratch / "x.tmp", "x");
  s.state.settings["folderFilterSelected"] = "documents";
  ui::add_attachment(s.state, scratch, ui::ContentKind::Folder, false, std::nullopt);
  ASSERT_TRUE(ui::start_send(s.state, ""));
  EXPECT_TRUE(s.state.attachments.empty());
  s.file("later.txt", "l");
  finish_counts(s.state);
  EXPECT_EQ(s.state.notice, "过滤规则排除了全部文件，请调整规则后重试。");
  EXPECT_TRUE(s.state.processes.empty());
  EXPECT_TRUE(s.state.send_tasks.empty());
  ASSERT_EQ(s.state.attachments.size(), 2u);
  EXPECT_EQ(fs::path(s.state.attachments[0].path).filename(), "scratch");
  EXPECT_EQ(fs::path(s.state.attachments[1].path).filename(), "later.txt");
}

// The counts a send starts with are the ones its end tells: files as the request counts them
// (loose files and the files inside folders; a text and an image are counted on their own, and a
// file gone since it was added is none), in the session the card reads and in the notification.
TEST(StartSend, TheNotificationCountsWhatTheSendCounted) {
  struct Case {
    std::string name;
    std::vector<std::string> files;  // listed files; "gone" ones are removed before the click
    bool tree, image;
    std::string text;
    uint64_t expected_files, expected_images, expected_folders;
  };
  const std::vector<Case> cases = {
      {"two files, one gone since it was added", {"a.bin", "gone.bin"}, false, false, "", 1, 0, 0},
      {"a folder with subfolders", {}, true, false, "", 3, 0, 1},
      {"a file, a folder, a text and an image", {"a.bin"}, true, true, "hi", 4, 1, 1},
      {"a text and an image", {}, false, true, "hello", 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShellChildren s;
    send_script(s, "exec sleep 30");
    s.lan_peer("p", "kn1.t");
    const fs::path root = s.dir.path();
    for (const auto& name : c.files) s.file(name, "12345");
    if (c.tree) {
      for (const char* name : {"a.txt", "s1/b.txt", "s1/s2/c.txt"})
        test_support::write_file(root / "tree" / name, "abc");
      auto scan =
          ui::add_attachment(s.state, root / "tree", ui::ContentKind::Folder, false, std::nullopt);
      ui::apply_folder_scan(s.state, scan->scan_id,
                            ui::scan_folder_stats_with_filter((root / "tree").string(), {}));
    }
    if (c.image) {
      test_support::write_file(root / "shot.png", "png!");
      ui::add_attachment(s.state, root / "shot.png", ui::ContentKind::Image, false, std::nullopt);
    }
    fs::remove(root / "gone.bin");
    ASSERT_TRUE(ui::start_send(s.state, c.text)) << s.state.notice;
    ASSERT_EQ(s.state.sessions.size(), 1u);
    const ui::TransferSession& session = s.state.sessions.begin()->second;
    EXPECT_EQ(session.total_files, c.expected_files);
    EXPECT_EQ(session.image_count, c.expected_images);
    EXPECT_EQ(session.folders.size(), c.expected_folders);
    for (bool success : {true, false}) {
      auto facts = ui::transfer_notification_facts(s.state, session, true, success, false, false);
      EXPECT_EQ(facts.files, c.expected_files);
      EXPECT_EQ(facts.images, c.expected_images);
      EXPECT_EQ(facts.folders, c.expected_folders);
      EXPECT_EQ(facts.text_bytes, c.text.size());
      EXPECT_EQ(facts.has_text_item, !c.text.empty());
    }
  }
}

}  // namespace
