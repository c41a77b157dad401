// The desktop's starters against the real engine on 127.0.0.1: a send of a file, a folder and a
// text to a CLI receiver; the receive service with its secrets and its decisions; a pairing-code
// room claimed by a typed code, and an unused room closed. The line interpreter is not part of
// this test: it drains the children's lines and reads what the children did.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "core/engine_events.h"
#include "fakes/fake_rendezvous.h"
#include "integration/ui_process/child_events.h"
#include "integration/ui_process/engine_services.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "ui/composer/send_list.h"
#include "ui/logs/lifecycle_log.h"
#include "ui/tasks/failure_kinds.h"
#include "ui/transfers/command_lines.h"
#include "ui/transfers/launch.h"
#include "ui/transfers/receive_starters.h"
#include "ui/transfers/rooms.h"
#include "ui/transfers/send_starter.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::TempDir;

// Set as the desktop's remoteReceiveSecret and then searched for in arguments, environments and
// logs. It has to stay distinctive: a value that could turn up by chance would make those searches
// fail for no reason.
constexpr const char* kSecret = "5ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7";
// The same token goes into the settings and into the fake rendezvous's identity, so the service
// can take over that identity. Changing it in one place only would break that.
constexpr const char* kToken = "tok-5ec7e7-identity-token";

// Process-wide: the fake rendezvous every child reaches, and where the engines keep messages.
using Services = ui_process_test::EngineServicesEnvironment;

// GoogleTest owns the registered environment and deletes it, so this pointer must not be deleted
// here. It is set during static initialisation, and the tests read services->rendezvous only once
// they run.
Services* services = static_cast<Services*>(testing::AddGlobalTestEnvironment(new Services));

// Linux keeps the block as NAME=value entries, each ended by a NUL byte. Callers therefore search
// for an entry with '\0' appended, which pins the end of the value.
std::string environ_of(pid_t pid) {
  return test_support::read_file("/proc/" + std::to_string(pid) + "/environ");
}

// /proc lists the program itself as the first argument, so an expected command line needs it in
// front before the two can be compared.
std::vector<std::string> with_program(std::vector<std::string> args) {
  args.insert(args.begin(), KAVRI_BINARY);
  return args;
}

// One desktop with its own data, receive and source folders. Members are destroyed in reverse
// order after the destructor body has run, so the children are killed first, then the state goes,
// then the events whose queue it holds, and the folders last.
struct Desk {
  TempDir data, out, source;
  ui_process_test::ChildEvents events;
  ui::AppState state;

  Desk() {
    state.data_dir = data.path();
    state.events = events.queue;
    // The desktop's children and the CLI peers run the same binary, so both ends of a transfer are
    // the real engine.
    state.engine_executable = KAVRI_BINARY;
    // Texts are compared in their Chinese source form.
    state.settings = {{"language", "zh-CN"},
                      {"connectionMode", "direct"},
                      {"tries", "4"},
                      {"probeSecs", "8"},
                      {"observeSecs", "0"},
                      {"deviceName", "Test desk"},
                      {"recvOut", out.path()},
                      {"sendRendezvous", services->rendezvous->url()},
                      {"recvRendezvous", services->rendezvous->url()}};
  }
  // A failed test leaves no engine running.
  ~Desk() {
    // The wait follows only a kill that reported success, so a child for which kill returns false
    // is passed over.
    for (auto& [key, process] : state.processes)
      if (process.child.kill()) process.child.wait();
  }

  // An unknown key throws from at() and fails the test, where operator[] would quietly add an
  // empty process.
  ui::ManagedProcess& child(const std::string& key) { return state.processes.at(key); }

  // Returns the first key of that kind, or an empty string if there is none. It is only
  // unambiguous while one child of the kind exists, which is why the room test looks for its
  // second host itself.
  std::string key_of(std::string_view kind) {
    for (const auto& [key, process] : state.processes)
      if (ui::process_kind(key) == kind) return key;
    return "";
  }

  // Gives null when the line has not come within the limit, so callers assert on the pointer
  // before using it. The between callback is for work that must go on meanwhile, such as draining
  // another child's output.
  const std::string* wait_line(const std::string& key, const std::string& start,
                               std::chrono::milliseconds limit = 60s,
                               const std::function<void()>& between = {}) {
    const std::string* line = nullptr;
    // The condition stores what it finds on each look, so the last look decides the result and a
    // timeout leaves the pointer null.
    events.wait_until([&] { return (line = events.find_line(key, start)) != nullptr; }, limit,
                      between);
    return line;
  }

  // An empty result means the child was still running at the limit. Comparing it with 0 then
  // fails, so a hang is not mistaken for a successful exit.
  std::optional<int> wait_exit(const std::string& key, std::chrono::milliseconds limit,
                               const std::function<void()>& between = {}) {
    std::optional<int> code;
    events.wait_until([&] { return (code = child(key).child.try_exit_code()).has_value(); }, limit,
                      between);
    return code;
  }
};

// The send goes through two stages because it holds a folder: start_send only makes a card, and
// the child starts when the folder's count is handed back. The test checks the state at each stage
// and then compares what arrived with the source.
TEST(Transfers, ASendOfAFileAFolderAndATextArrivesWhole) {
  Desk desk;
  TempDir receiver_home;
  const fs::path src = desk.source.path();
  // The second argument selects the content: equal arguments give equal bytes, which the room test
  // relies on when it generates its file again for comparison.
  test_support::write_file(src / "one.bin", test_support::random_bytes(300000, 1));
  test_support::write_file(src / "tree/a.txt", "alpha\n");
  test_support::write_file(src / "tree/deeper/b.bin", test_support::random_bytes(70000, 2));
  // An empty file adds one to the file count and nothing to the byte count, and it must still
  // arrive.
  test_support::write_file(src / "tree/deeper/empty", "");
  ui::add_attachment(desk.state, src / "one.bin", ui::ContentKind::File, false, std::nullopt);
  ui::add_attachment(desk.state, src / "tree", ui::ContentKind::File, false, std::nullopt);
  // The same path a second time. The session below holds three attachments, the text, the file and
  // the folder, so the repeat is not sent twice.
  ui::add_attachment(desk.state, src / "one.bin", ui::ContentKind::File, false, std::nullopt);

  auto command = test_support::engine({"recv", "--out", desk.out.path(), "--no-relay"});
  // A data home of its own keeps the receiver's messages apart from those of other engines, so
  // exactly one message can be expected at the end.
  command.env["XDG_DATA_HOME"] = receiver_home.path();
  test_support::Child receiver(command);
  ASSERT_TRUE(receiver.wait_for_output("kn1.", 60s)) << receiver.out() << receiver.err();
  // The ticket runs from its prefix to the end of the line. Anything printed before the prefix on
  // that line is left out.
  const size_t at = receiver.out().find("kn1.");
  const std::string ticket =
      test_support::loopback_only(receiver.out().substr(at, receiver.out().find('\n', at) - at));
  ui::PeerDevice peer;
  peer.device_id = "peer-1";
  peer.name = "Receiver";
  peer.ticket = ticket;
  desk.state.lan_peers["peer-1"] = peer;
  // The selection names the peer by its key in lan_peers, and start_send takes the ticket and
  // partner name from that entry.
  desk.state.selected_device = "peer-1";

  // The receiver waits while the send child's command line is read.
  ASSERT_EQ(kill(receiver.pid(), SIGSTOP), 0);
  // A descriptor the desktop opened without close-on-exec stays with the desktop.
  const fs::path marker = fs::path(desk.data.path()) / "desktop-only";
  test_support::write_file(marker, "");
  // Opened without O_CLOEXEC on purpose: by default such a descriptor survives exec, so the
  // starter has to keep it from the child itself.
  const int leaked = ::open(marker.c_str(), O_RDONLY);
  // Numbers 0 to 2 are the standard streams, which a child may have for itself. From 3 on, the
  // descriptor can only be in the child by inheritance.
  ASSERT_GE(leaked, 3);
  // Leading blanks, a final newline and multibyte characters show up any trimming or re-encoding.
  // The size is in bytes: 2 blanks, 5 letters, 1 blank, 6 bytes for the two characters and 1
  // newline make 15.
  const std::string text = "  hello 世界\n";
  // Read before the send, because starting it hands out this id and moves the counter on by one.
  uint64_t first_id = desk.state.zori_task_id;
  ASSERT_TRUE(ui::start_send(desk.state, text)) << desk.state.notice;
  // The folder is counted by a worker; the card says so until its count comes back.
  ASSERT_EQ(desk.state.send_tasks.size(), 1u);
  EXPECT_EQ(desk.state.send_tasks[0].status, ui::TaskStatus::PreparingFiles);
  // No engine may start before the count is back, since the plan it is given needs the folder's
  // totals.
  EXPECT_TRUE(desk.state.processes.empty());
  ASSERT_TRUE(desk.events.wait_until([&] { return !desk.events.counted.empty(); }, 20s));
  // The test stands in for the desktop's main loop here: it passes the worker's result on, and
  // this call launches the child.
  ui::finish_send_preparation(desk.state, std::move(desk.events.counted[0]), nullptr);
  const std::string key = desk.key_of("send");
  ASSERT_EQ(key.rfind("send:", 0), 0u);
  // The child cannot finish its transfer while the receiver is stopped, so its /proc entries stay
  // readable for the checks that follow.
  const pid_t pid = desk.child(key).child.pid();
  // The tries and the two time limits come from the Desk settings. Neither the text nor a file
  // path is on the command line; --plan-stdin has them come through the child's input.
  EXPECT_EQ(
      test_support::process_arguments(pid),
      with_program({"send", ticket, "--cancel-stdin", "--tries", "4", "--probe-secs", "8",
                    "--observe-secs", "0", "--bind-port", "0", "--no-relay", "--plan-stdin"}));
  const std::string env = environ_of(pid);
  // The terminator is added as a character to a std::string, because a literal passed as a C
  // string would end at the NUL and the check would accept a longer value.
  EXPECT_NE(env.find(std::string("KAVRI_DEVICE_NAME=Test desk") + '\0'), std::string::npos);
  EXPECT_NE(env.find(std::string("KAVRI_TRACE=warn") + '\0'), std::string::npos);
  // The receive service does get this variable, as the next test shows; a send child must not.
  EXPECT_EQ(env.find("KAVRI_APP_DATA_DIR="), std::string::npos);
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    // The error-code overload returns an empty path when a descriptor has been closed since the
    // listing, so that case does not throw.
    std::error_code error;
    EXPECT_NE(fs::read_symlink(fd.path(), error), marker) << fd.path();
  }
  ::close(leaked);
  ASSERT_EQ(kill(receiver.pid(), SIGCONT), 0);

  // One placeholder task and its session under the child's key; the list is emptied.
  EXPECT_TRUE(desk.state.attachments.empty());
  // Still one task: the finished preparation filled in the placeholder and did not add a second
  // card.
  ASSERT_EQ(desk.state.send_tasks.size(), 1u);
  const ui::TransferTask& task = desk.state.send_tasks[0];
  EXPECT_EQ(task.group, key);
  // The title reads "3 items to send": the folder counts as one item here, whatever it contains.
  EXPECT_EQ(task.title, "3 个待发送项目");
  EXPECT_EQ(task.partner, "Receiver");
  EXPECT_EQ(task.id, first_id);
  EXPECT_EQ(desk.state.zori_task_id, first_id + 1);
  EXPECT_TRUE(task.batch);
  // 15 bytes of text, 300000 of one.bin, 6 of a.txt and 70000 of b.bin make 370021; the empty file
  // adds none.
  EXPECT_EQ(task.total_bytes, text.size() + 300000 + 6 + 70000);
  ASSERT_TRUE(desk.state.sessions.contains(key));
  const ui::TransferSession& session = desk.state.sessions.at(key);
  EXPECT_EQ(session.task_id, first_id);
  EXPECT_EQ(session.group, key);
  EXPECT_EQ(session.partner, "Receiver");
  EXPECT_EQ(session.code, "");
  ASSERT_EQ(session.attachments.size(), 3u);
  // The text comes first although the file and the folder were attached before it was given.
  EXPECT_EQ(session.attachments[0].kind, ui::ContentKind::Text);
  // Counted as files: the folder's subfolder is none of them.
  EXPECT_EQ(session.folders, (ui::FolderInfos{{"tree", {3, 70006}}}));
  // one.bin and the folder's three files make 4 files; the text makes the fifth item.
  EXPECT_EQ(session.total_files, 4u);
  EXPECT_EQ(session.total_items, 5u);
  EXPECT_EQ(session.total_bytes, text.size() + 300000 + 6 + 70000);
  EXPECT_EQ(session.text_bytes, text.size());
  EXPECT_EQ(desk.state.status_text, "正在准备文件");

  // The plan reached the engine whole: the text, the file and the folder's three files, as the
  // engine's summary tells the desktop (its human lines reach a desktop only for its log).
  const std::string* summary =
      desk.wait_line(key, "EVENT_SEND_SUMMARY\t", 60s, [&] { receiver.pump(0ms); });
  ASSERT_TRUE(summary) << desk.events.all(key);
  auto read = engine::events::read_event_line(*summary);
  // Two checks before the value is used: the outer one for the reading itself, the inner one for
  // an event having been found in the line.
  ASSERT_TRUE(read && *read);
  const auto* counted = std::get_if<engine::events::SendSummary>(&**read);
  ASSERT_TRUE(counted);
  EXPECT_EQ(counted->total_files, 4u);
  EXPECT_EQ(counted->total_text_bytes, text.size());
  // The receiver was started without a loop option, so it ends by itself after this one transfer.
  auto received = receiver.wait(120s);
  EXPECT_EQ(received.exit_status, 0) << received.out << received.err;
  EXPECT_EQ(desk.wait_exit(key, 60s), 0) << desk.events.all(key);

  // The whole trees are compared, so a missing, additional or altered file fails the test.
  auto expected = ui_process_test::tree_of(src);
  EXPECT_EQ(ui_process_test::tree_of(desk.out.path()), expected);
  EXPECT_TRUE(fs::is_directory(fs::path(desk.out.path()) / "tree/deeper"));
  auto messages =
      ui_process_test::tree_of(fs::path(receiver_home.path()) / "RarorUvud" / "Messages");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages.begin()->second, text) << "the text as typed, blanks included";
}

// One service lives through the whole test and gets three requests in order: a paired send that is
// declined and two CLI sends that are accepted. The indexes used with request_ids() depend on that
// order.
TEST(Transfers, TheReceiveServiceKeepsItsSecretsAndTakesDecisionsByRequest) {
  Desk desk;
  // With transfer logs on, the starters add --log with a file name. Those files are searched for
  // the secrets at the end.
  desk.state.transfer_logs_enabled->store(true);
  desk.state.settings["remoteReceiveCode"] = "ABCDE12345";
  desk.state.settings["remoteReceiveSecret"] = kSecret;
  desk.state.settings["remoteReceiveToken"] = kToken;
  desk.state.settings["language"] = "en";
  fakes::FakeIdentity identity;
  // The token must equal the one in the settings, as it is what entitles the service to the
  // existing code.
  identity.token = kToken;
  services->rendezvous->put_identity("ABCDE12345", identity);

  ui::start_lan_receive_service(desk.state, nullptr);
  ASSERT_TRUE(desk.state.processes.contains("lan-recv")) << desk.state.notice;
  // The status is shown in the chosen language.
  EXPECT_EQ(desk.state.status_text.in("en"),
            "Getting an identity code and starting the receive service. Please wait.");
  ASSERT_TRUE(desk.state.sessions.contains("lan-recv"));
  EXPECT_TRUE(desk.state.sessions.at("lan-recv").ready);
  // The partner name stays in its Chinese source form ("LAN device") even with English chosen,
  // unlike the status text, which is asked for by language.
  EXPECT_EQ(desk.state.sessions.at("lan-recv").partner, "局域网设备");
  const pid_t service = desk.child("lan-recv").child.pid();
  // Copied at once, because a later start replaces last_log_path with its own file.
  const fs::path log = *desk.state.last_log_path;
  // The identity code is public and may be an argument. The secret and the token are not in this
  // list, since other local users can usually read a command line; they travel in the environment.
  EXPECT_EQ(test_support::process_arguments(service),
            with_program({"recv", "--out", desk.out.path(), "--loop", "--manual-accept",
                          "--bind-port", "0", "--identity-code", "ABCDE12345", "--rendezvous-url",
                          services->rendezvous->url(), "--no-relay", "--log", log.string()}));
  const std::string env = environ_of(service);
  for (std::string var :
       {std::string("KAVRI_ENDPOINT_SECRET=") + kSecret,
        std::string("KAVRI_IDENTITY_TOKEN=") + kToken, std::string("KAVRI_IDENTITY_TOKEN_IPC=1"),
        "KAVRI_APP_DATA_DIR=" + desk.state.data_dir.string(),
        std::string("KAVRI_ANNOUNCEMENT_LANG=en"), std::string("KAVRI_DEVICE_NAME=Test desk")})
    EXPECT_NE(env.find(var + '\0'), std::string::npos) << var;

  // A send child and a code receive started beside it get neither secret.
  ASSERT_TRUE(desk.wait_line("lan-recv", "endpoint id: ")) << desk.events.all("lan-recv");
  // The prefix "endpoint id: " is 13 characters long, so the rest of the line is the id.
  const std::string endpoint = desk.events.find_line("lan-recv", "endpoint id: ")->substr(13);
  // The identity was taken over with its token, which keeps the endpoint it was made with; the
  // service's endpoint comes from the secret.
  ASSERT_TRUE(desk.wait_line("lan-recv", "REMOTE_IDENTITY_ONLINE")) << desk.events.all("lan-recv");
  auto registered = services->rendezvous->identity("ABCDE12345");
  ASSERT_TRUE(registered && registered->ticket);
  // The change is made on a copy of the identity and takes effect only when it is put back.
  // Without it the paired send, which insists on this peer id, would find another endpoint under
  // the code.
  registered->endpoint_id = endpoint;
  services->rendezvous->put_identity("ABCDE12345", *registered);
  desk.state.favorites[endpoint] =
      ui::FavoriteDevice{"ABCDE12345", "Self", endpoint, "online", false};
  // A favourite is selected by the prefix "favorite:" and its key in favorites, not by its
  // identity code.
  desk.state.selected_device = "favorite:" + endpoint;
  // The test makes no room for this code. The child is here as a second process whose arguments
  // and environment are examined.
  ASSERT_TRUE(ui::start_receive(desk.state, "QWERTY")) << desk.state.notice;
  // A text alone has no folder to count, so the child exists as soon as this returns and its key
  // can be looked up directly.
  ASSERT_TRUE(ui::start_send(desk.state, "paired text")) << desk.state.notice;
  const std::string send_key = desk.key_of("send");
  // A favourite is reached by its code as a room and not by a ticket, with the expected peer id
  // tying the send to that one endpoint.
  EXPECT_EQ(test_support::process_arguments(desk.child(send_key).child.pid()),
            with_program({"send", "--room", "ABCDE12345", "--expected-peer-id", endpoint,
                          "--cancel-stdin", "--tries", "4", "--probe-secs", "8", "--observe-secs",
                          "0", "--bind-port", "0", "--no-relay", "--plan-stdin", "--log",
                          *desk.state.last_log_path}));
  for (const auto& [key, process] : desk.state.processes) {
    std::string args;
    for (const auto& a : test_support::process_arguments(process.child.pid())) args += a + " ";
    EXPECT_EQ(args.find(kSecret), std::string::npos) << key;
    EXPECT_EQ(args.find(kToken), std::string::npos) << key;
    // The service needs both values in its environment, so it leaves the loop here, after its
    // arguments have been checked like the others'.
    if (key == "lan-recv") continue;
    EXPECT_EQ(environ_of(process.child.pid()).find(kSecret), std::string::npos) << key;
    EXPECT_EQ(environ_of(process.child.pid()).find(kToken), std::string::npos) << key;
  }
  // The /proc file shows the environment the test process began with, while getenv shows the
  // current one. Both are checked, so a starter that sets a variable in the desktop and lets
  // children inherit it is noticed.
  EXPECT_EQ(test_support::read_file("/proc/self/environ").find(kSecret), std::string::npos);
  EXPECT_EQ(std::getenv("KAVRI_ENDPOINT_SECRET"), nullptr);
  EXPECT_EQ(std::getenv("KAVRI_IDENTITY_TOKEN"), nullptr);

  // The paired send reaches the service through its identity code; the service asks, and the
  // decision goes back by request id.
  auto request_ids = [&] {
    // The lines are scanned afresh on each call and the ids come out in order of arrival. The id
    // is the field between the prefix and the next tab: with a field of 7 the result holds "7".
    std::vector<std::string> ids;
    const std::string prefix = "KAVRI_DESKTOP_REQUEST\t";
    for (const auto& l : desk.events.lines["lan-recv"])
      if (l.rfind(prefix, 0) == 0 && l.find("\tEVENT_REQUEST_INCOMING\t") != std::string::npos)
        ids.push_back(l.substr(prefix.size(), l.find('\t', prefix.size()) - prefix.size()));
    return ids;
  };
  ASSERT_TRUE(desk.events.wait_until([&] { return request_ids().size() == 1; }, 60s))
      << desk.events.all("lan-recv") << desk.events.all(send_key);
  ASSERT_TRUE(ui::write_child_input(desk.child("lan-recv"),
                                    ui::request_command("DECLINE", request_ids()[0])));
  // A declined send ends with exit status 1, so the sender can tell it from a delivered one.
  EXPECT_EQ(desk.wait_exit(send_key, 60s), 1) << desk.events.all(send_key);

  // CLI senders on the LAN ticket, accepted; the second after the receive folder changed.
  const std::string* ticket_line = desk.wait_line("lan-recv", "kn1.");
  ASSERT_TRUE(ticket_line);
  const std::string ticket = test_support::loopback_only(*ticket_line);
  const fs::path doc = fs::path(desk.source.path()) / "doc.bin";
  test_support::write_file(doc, test_support::random_bytes(120000, 9));
  // The argument is the index of the request this send will cause, counted from 0. Index 0 was the
  // declined one, so the calls pass 1 and 2, and each waits until index + 1 requests are there.
  auto accepted_send = [&](size_t request) {
    test_support::Child sender(test_support::engine({"send", ticket, doc.string(), "--no-relay"}));
    EXPECT_TRUE(desk.events.wait_until([&] { return request_ids().size() == request + 1; }, 60s,
                                       [&] { sender.pump(0ms); }))
        << desk.events.all("lan-recv");
    // Without the request there is no id to answer, and indexing would run past the end. The -2
    // makes the caller's comparison with 0 fail.
    if (request_ids().size() <= request) return -2;
    EXPECT_TRUE(ui::write_child_input(desk.child("lan-recv"),
                                      ui::request_command("ACCEPT", request_ids()[request])));
    auto sent = sender.wait(120s);
    return sent.exit_status;
  };
  EXPECT_EQ(accepted_send(1), 0);
  const std::map<std::string, std::string> received = {{"doc.bin", test_support::read_file(doc)}};
  // The comparison covers the whole folder, so nothing but the accepted file may be in it.
  EXPECT_EQ(ui_process_test::tree_of(desk.out.path()), received);
  const fs::path moved = fs::path(desk.data.path()) / "moved";
  fs::create_directories(moved);
  // The running service is told the new folder and is not restarted: the next send still uses the
  // old ticket and the same child.
  ui::update_running_receive_directories(desk.state, moved.string());
  EXPECT_EQ(accepted_send(2), 0);
  EXPECT_EQ(ui_process_test::tree_of(moved), received);

  // No log holds a secret: not the in-app log, the lifecycle log or a child's log file.
  ui::stop_process(desk.state, "lan-recv");
  // The service should have ended before its log is read, or lines written while it stops could be
  // missed.
  desk.wait_exit("lan-recv", 30s);
  for (const auto& line : desk.state.log_lines) {
    EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    EXPECT_EQ(line.find(kToken), std::string::npos) << line;
  }
  std::vector<fs::path> logs = {services->lifecycle_log};
  for (const auto& entry : fs::directory_iterator(fs::path(desk.data.path()) / "logs"))
    logs.push_back(entry.path());
  // The lifecycle log and one file for each of the three children started make 4. Without this
  // check an empty log folder would pass the search.
  EXPECT_GE(logs.size(), 4u);
  for (const auto& file : logs) {
    std::string content = test_support::read_file(file);
    EXPECT_EQ(content.find(kSecret), std::string::npos) << file;
    EXPECT_EQ(content.find(kToken), std::string::npos) << file;
  }
}

// One host child carries the first room from creation to delivery: start_send hands the plan to
// that waiting process and starts no new one. The second room covers the other ending, where
// nothing is ever sent.
TEST(Transfers, ARoomIsClaimedByATypedCodeAndAnUnusedRoomClosesOnQuit) {
  Desk desk;
  // An earlier selection shows that creating a room moves the selection to it.
  desk.state.selected_device = "earlier";
  ui::create_random_send_room(desk.state, 1);
  const std::string host = desk.key_of("host");
  ASSERT_FALSE(host.empty()) << desk.state.notice;
  const std::string code = desk.state.sessions.at(host).code;
  EXPECT_EQ(desk.state.selected_device, host);
  EXPECT_EQ(desk.state.current_page, "send");
  EXPECT_EQ(desk.state.status_text, "正在创建发送配对 " + code + "…");
  EXPECT_EQ(desk.state.room_code_attempts.at(host), 1u);
  // This refers to the entry inside lan_peers, which the successful send below erases, so it must
  // not be used after that point.
  const ui::PeerDevice& card = desk.state.lan_peers.at(host);
  EXPECT_EQ(card.name, "发送配对");
  EXPECT_EQ(card.room_code, code);
  EXPECT_EQ(card.room_process_key, host);
  // A room has no ticket; the send finds its way through the code and the process key on the card.
  EXPECT_FALSE(card.ticket);
  EXPECT_EQ(desk.state.sessions.at(host).partner, "配对码 " + code);
  EXPECT_EQ(test_support::process_arguments(desk.child(host).child.pid()),
            with_program({"host", "--room-code", code, "--tries", "4", "--probe-secs", "8",
                          "--observe-secs", "0", "--bind-port", "0", "--rendezvous-url",
                          services->rendezvous->url(), "--no-relay"}));
  // The expected line is built by the engine's own formatter, so the test does not repeat the
  // format. Once it is seen, the rendezvous must know the room.
  ASSERT_TRUE(desk.wait_line(host, engine::events::event_line(engine::events::RoomCode{code})))
      << desk.events.all(host);
  EXPECT_TRUE(services->rendezvous->room(code));

  // Not yet confirmed by the desktop (the interpreter marks it ready): a send is refused.
  test_support::write_file(fs::path(desk.source.path()) / "r.bin",
                           test_support::random_bytes(50000, 4));
  ui::add_attachment(desk.state, fs::path(desk.source.path()) / "r.bin", ui::ContentKind::File,
                     false, std::nullopt);
  // The refusal must leave the attachment in place, as the send that succeeds later still carries
  // r.bin.
  EXPECT_FALSE(ui::start_send(desk.state, ""));
  EXPECT_EQ(desk.state.notice, "发送配对尚未准备好，请稍后再试。");
  // Set by hand, because no interpreter runs here to do it when the room's line arrives.
  desk.state.sessions.at(host).ready = true;

  // The code is typed with a dash after its fourth character: ABCD1234 would be typed as
  // ABCD-1234. The claim command below has the code without the dash.
  ASSERT_TRUE(ui::start_receive(desk.state, code.substr(0, 4) + "-" + code.substr(4)));
  const std::string claim = desk.key_of("recv");
  EXPECT_EQ(desk.state.current_page, "receive");
  EXPECT_EQ(desk.state.status_text, "正在验证配对码 " + code + "…");
  EXPECT_EQ(desk.state.pending_code_receives.at(claim), "正在验证配对码…");
  EXPECT_EQ(desk.state.sessions.at(claim).partner, "配对码 " + code);
  EXPECT_EQ(test_support::process_arguments(desk.child(claim).child.pid()),
            with_program({"recv", "--claim", code, "--out", desk.out.path(), "--manual-accept",
                          "--bind-port", "0", "--rendezvous-url", services->rendezvous->url(),
                          "--no-relay"}));

  // The text is empty, so the plan is the one attached file and the task takes that file's name as
  // its title.
  ASSERT_TRUE(ui::start_send(desk.state, "")) << desk.state.notice;
  EXPECT_TRUE(desk.state.sessions.at(host).plan_sent);
  EXPECT_FALSE(desk.state.lan_peers.contains(host)) << "the card goes once the room is used";
  EXPECT_EQ(desk.state.selected_device, "");
  ASSERT_EQ(desk.state.send_tasks.size(), 1u);
  EXPECT_EQ(desk.state.send_tasks[0].group, host);
  EXPECT_EQ(desk.state.send_tasks[0].title, "r.bin");
  EXPECT_EQ(desk.state.send_tasks[0].partner, "配对码 " + code);
  EXPECT_EQ(desk.state.sessions.at(host).task_id, desk.state.send_tasks[0].id);
  // Using the room cleared the selection, so another send has no destination and is refused with a
  // request to choose one.
  EXPECT_FALSE(ui::start_send(desk.state, "again"));
  EXPECT_EQ(desk.state.notice, "请先选择一个局域网设备或已创建的发送配对。");

  ASSERT_TRUE(desk.wait_line(claim, "EVENT_REQUEST_INCOMING")) << desk.events.all(claim);
  // This child serves a single claim, so the answer needs no request id, unlike the looping
  // service's.
  ASSERT_TRUE(ui::write_child_input(desk.child(claim), "ACCEPT\n"));
  EXPECT_EQ(desk.wait_exit(claim, 120s), 0) << desk.events.all(claim);
  EXPECT_EQ(desk.wait_exit(host, 60s), 0) << desk.events.all(host);
  EXPECT_EQ(test_support::read_file(fs::path(desk.out.path()) / "r.bin"),
            test_support::random_bytes(50000, 4));

  // A second room, closed before anything was sent into it, ends by itself on "QUIT".
  ui::create_random_send_room(desk.state, 1);
  std::string unused;
  // The finished first host may still be in the map, so its key is ruled out explicitly.
  for (const auto& [key, process] : desk.state.processes)
    if (key.starts_with("host:") && key != host) unused = key;
  ASSERT_FALSE(unused.empty()) << desk.state.notice;
  const std::string unused_code = desk.state.sessions.at(unused).code;
  // The room has to be open before it is stopped, so that the quit reaches a host that is really
  // waiting and not one still starting up.
  ASSERT_TRUE(
      desk.wait_line(unused, engine::events::event_line(engine::events::RoomCode{unused_code})))
      << desk.events.all(unused);
  ui::stop_process(desk.state, unused);
  // The session stays, marked as closing, while the child winds down; the card goes at once so
  // nobody can pick the room.
  EXPECT_TRUE(desk.state.sessions.at(unused).closing);
  EXPECT_EQ(desk.state.status_text, "正在关闭发送配对");
  EXPECT_FALSE(desk.state.lan_peers.contains(unused));
  auto code_after_quit = desk.wait_exit(unused, 30s);
  ASSERT_TRUE(code_after_quit) << desk.events.all(unused);
  // Any exit status of its own will do here. Only -1, which stands for a killed child, shows that
  // it did not end by itself.
  EXPECT_NE(*code_after_quit, -1) << "not killed: " << desk.events.all(unused);
}

}  // namespace
