// Staging to an offline favourite end to end: real receive-service children register their
// identity codes with the fake service, the desktop stages a folder, a text and a pasted image
// through the fake staging area, and the receiver picks the package up at its next start. The
// faults: a full staging area, staging switched off on the server, and a cancel mid-upload.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/identity.h"
#include "fakes/fake_rendezvous.h"
#include "fakes/fake_staging.h"
#include "integration/ui_process/engine_services.h"
#include "support/files_and_tickets.h"
#include "support/offscreen_qt.h"
#include "support/png_bytes.h"
#include "support/process.h"
#include "ui/dispatch/poll_events.h"
#include "ui/settings/settings_file.h"
#include "ui/staging_send/staging_send.h"
#include "ui/transfers/cancellation.h"
#include "ui/transfers/launch.h"
#include "ui/transfers/receive_starters.h"
#include "ui/windows/windows.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::TempDir;

struct Services : testing::Environment, ui_process_test::EngineServices {
  void SetUp() override {
    start();
    staging = std::make_unique<fakes::FakeStaging>(*rendezvous, dir / "storage");
  }
  void TearDown() override { staging.reset(); }
  std::unique_ptr<fakes::FakeStaging> staging;
};

Services* services = static_cast<Services*>(testing::AddGlobalTestEnvironment(new Services));
const auto* const qt = testing::AddGlobalTestEnvironment(
    new test_support::OffscreenQt<>("integration_ui_staging_send"));

constexpr const char* kToken = "a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718";

std::string secret_of(unsigned seed) {
  return util::hex(test_support::random_bytes(32, seed));
}

// One desktop: its state in its own data and receive folders, its main window offscreen.
struct Desk {
  TempDir data, out;
  std::shared_ptr<ui::AppWindow> window;
  ui::AppState state;

  Desk(const std::string& code, const std::string& secret) {
    auto created = ui::AppWindow::create();
    EXPECT_TRUE(created);
    window = *created;
    state.data_dir = data.path();
    state.events = ui::make_event_queue();
    state.engine_executable = KAVRI_BINARY;
    state.transfer_logs_enabled->store(true);
    state.notify_transfer = [](const ui::TransferNotificationFacts&) {};
    // Texts are compared in their Chinese source form.
    state.settings = {{"language", "zh-CN"},
                      {"connectionMode", "direct"},
                      {"deviceName", "Desk " + code},
                      {"recvOut", out.path()},
                      {"remoteReceiveCode", code},
                      {"remoteReceiveSecret", secret},
                      {"sendRendezvous", services->rendezvous->url()},
                      {"recvRendezvous", services->rendezvous->url()}};
  }
  ~Desk() {
    for (auto& [key, process] : state.processes)
      if (process.child.kill()) process.child.wait();
  }

  bool tick_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      ui::poll_events(*window, state);
      QCoreApplication::processEvents();
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(10ms);
    }
  }

  // Starts the receive service until the service gave it its identity token, then quits it.
  void register_identity() {
    // The settings are the state's own: no Settings page was published to copy back.
    ui::start_lan_receive_service(state, nullptr);
    ASSERT_TRUE(state.processes.contains("lan-recv")) << state.notice;
    ASSERT_TRUE(tick_until([&] { return !state.setting("remoteReceiveToken").empty(); }))
        << state.status_text;
    ui::stop_process(state, "lan-recv");
    ASSERT_TRUE(tick_until([&] { return !state.processes.contains("lan-recv"); }));
  }

  void befriend(const std::string& code, const std::string& endpoint) {
    state.favorites[endpoint] = ui::FavoriteDevice{code, "Desk B", endpoint, std::nullopt, false};
    state.selected_device = "favorite:" + endpoint;
  }

  void load_capabilities() {
    state.refresh_staging_capabilities(true);
    ASSERT_TRUE(tick_until([&] { return !state.staging_capabilities_running; }));
    ASSERT_TRUE(state.staging_capabilities.enabled);
  }

  const ui::TransferRecord* record_of_kind(const std::string& kind) const {
    for (const auto& record : state.history)
      if (record.kind == kind) return &record;
    return nullptr;
  }
};

TEST(StagingEndToEnd, AnOfflineFavouriteGetsTheFolderTextAndImageAtItsNextStart) {
  // Each run registers both codes afresh.
  for (const char* code : {"AAAAA22222", "BBBBB22222"}) services->rendezvous->remove_identity(code);
  const std::string secret_b = secret_of(11);
  const std::string endpoint_b = *engine::identity_endpoint_id_from_secret(secret_b);
  fs::path b_settings;
  TempDir b_out;
  {
    Desk b("BBBBB22222", secret_b);
    b.state.settings["recvOut"] = b_out.path();
    ASSERT_NO_FATAL_FAILURE(b.register_identity());
    b_settings = ui::settings_file_path(b.state.data_dir);
    ASSERT_TRUE(fs::exists(b_settings));
    fs::copy_file(b_settings, fs::path(b_out.path()) / "../b-settings.json",
                  fs::copy_options::overwrite_existing);
    b_settings = fs::path(b_out.path()) / "../b-settings.json";
  }

  Desk a("AAAAA22222", secret_of(12));
  ASSERT_NO_FATAL_FAILURE(a.register_identity());
  a.befriend("BBBBB22222", endpoint_b);
  ASSERT_NO_FATAL_FAILURE(a.load_capabilities());

  TempDir source;
  const fs::path tree = fs::path(source.path()) / "tree";
  test_support::write_file(tree / "a.txt", "alpha\n");
  test_support::write_file(tree / "deeper/b.bin", test_support::random_bytes(200000, 3));
  ui::Attachment folder;
  folder.path = tree.string();
  folder.kind = ui::ContentKind::Folder;
  const std::string png = test_support::png_of(7, 5);
  ui::Attachment image;
  image.path = (fs::path(a.data.path()) / "memory-payloads/clipboard-image-1.png").string();
  image.kind = ui::ContentKind::Image;
  image.payload = std::make_shared<const std::vector<uint8_t>>(png.begin(), png.end());
  image.in_memory = true;
  a.state.attachments = {folder, image};
  const std::string text = "  hello staging 世界\n";

  ASSERT_TRUE(ui::start_staging_send(a.state, text)) << a.state.notice;
  const std::string key = *a.state.staging_task_id;
  bool progressed = false;
  ASSERT_TRUE(a.tick_until([&] {
    progressed = progressed || a.state.staging_work_status.source_text().starts_with("暂存 暂存包：");
    return !a.state.staging_upload_active;
  }));
  EXPECT_TRUE(progressed);
  EXPECT_EQ(a.state.notice, "");
  EXPECT_EQ(a.state.toast,
            "已暂存，对方设备上线后取件；只有对方设备能取走，知道身份码的人取不走。");
  EXPECT_TRUE(a.state.attachments.empty()) << "the staged sources leave the list";
  ASSERT_EQ(a.state.send_tasks.size(), 1u);
  EXPECT_EQ(a.state.send_tasks[0].group, key);
  EXPECT_EQ(a.state.send_tasks[0].status, ui::TaskStatus::Complete);

  auto objects = services->staging->objects();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_TRUE(objects[0].confirmed);
  EXPECT_EQ(objects[0].sender_code, "AAAAA22222");
  EXPECT_EQ(objects[0].receiver_code, "BBBBB22222");
  const ui::TransferRecord* sent = a.record_of_kind("staging");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->direction, ui::TransferDirection::Sent);
  EXPECT_TRUE(sent->success);
  EXPECT_EQ(sent->title, "暂存包");
  EXPECT_EQ(sent->status, "仅对方设备可取");
  auto location = nlohmann::ordered_json::parse(sent->location);
  std::vector<std::string> keys;
  for (const auto& [k, v] : location.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"expires_at_ms", "id", "transfer_id"}));
  EXPECT_EQ(location["id"], objects[0].id);
  EXPECT_EQ(location["expires_at_ms"], objects[0].expires_at_ms);
  EXPECT_EQ(ui::staging_expiry_ms(*sent), objects[0].expires_at_ms);
  ASSERT_EQ(sent->items.size(), 2u);
  EXPECT_EQ(sent->items[0].kind, "text");
  EXPECT_EQ(sent->items[0].text, text);
  EXPECT_EQ(sent->items[1].kind, "clipboard-image");

  // B starts again from its saved settings and collects the package at the first heartbeat of
  // its keep-alive loop, a minute after its start.
  Desk b("BBBBB22222", secret_b);
  b.state.settings = ui::load_settings(b_settings).settings;
  ASSERT_EQ(b.state.setting("recvOut"), b_out.path());
  ui::start_lan_receive_service(b.state, nullptr);
  ASSERT_TRUE(b.tick_until([&] { return b.record_of_kind("staging-received") != nullptr; }, 100s))
      << b.state.status_text << "\n"
      << test_support::read_file(*b.state.last_log_path);
  const ui::TransferRecord* received = b.record_of_kind("staging-received");
  EXPECT_EQ(received->target, "AAAAA22222");
  EXPECT_EQ(received->location, b_out.path());
  std::map<std::string, std::string> by_kind;
  for (const auto& item : received->items)
    if (item.kind != "folder") by_kind[item.kind] += test_support::read_file(item.path);
  EXPECT_EQ(by_kind["text"], text);
  EXPECT_EQ(by_kind["image"], png);
  EXPECT_EQ(ui_process_test::tree_of(fs::path(b_out.path()) / "tree"),
            ui_process_test::tree_of(tree));
  EXPECT_TRUE(b.tick_until([&] { return services->staging->objects().empty(); }, 20s));

  // A, still running, finds B online at its next check of the favourites: its History stops
  // counting down to the expiry and says the package was retrieved.
  EXPECT_EQ(ui::staging_collected_ms(*a.record_of_kind("staging")), 0u);
  a.state.favorite_status_due = a.state.now();
  a.state.refresh_favorite_status();
  ASSERT_TRUE(a.tick_until([&] { return !a.state.favorite_status_running; }));
  EXPECT_NE(ui::staging_collected_ms(*a.record_of_kind("staging")), 0u);
  EXPECT_FALSE(ui::staging_history_can_retry(*a.record_of_kind("staging"), UINT64_MAX - 1));
}

// A storage that takes the request's head and then reads nothing until it is released, so that
// the upload stands still mid-body.
class GatedStorage {
 public:
  GatedStorage() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listen_fd_, 4);
    socklen_t length = sizeof address;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      int client = ::accept(listen_fd_, nullptr, nullptr);
      if (client < 0) return;
      while (!released_.load()) std::this_thread::sleep_for(5ms);
      char buffer[65536];
      while (::read(client, buffer, sizeof buffer) > 0) {
      }
      ::close(client);
    });
  }
  ~GatedStorage() {
    release();
    ::shutdown(listen_fd_, SHUT_RDWR);
    ::close(listen_fd_);
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/put/gated"; }
  void release() { released_.store(true); }

 private:
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> released_{false};
  std::thread thread_;
};

class StagingFaults : public testing::Test {
 protected:
  void SetUp() override {
    fakes::FakeIdentity own;
    own.token = kToken;
    services->rendezvous->put_identity("CCCCC33333", own);
    services->rendezvous->put_identity("DDDDD44444", fakes::FakeIdentity{});
    desk.state.settings["remoteReceiveToken"] = kToken;
    desk.befriend("DDDDD44444", *engine::identity_endpoint_id_from_secret(secret_of(21)));
    ASSERT_NO_FATAL_FAILURE(desk.load_capabilities());
    test_support::write_file(fs::path(source.path()) / "big.bin",
                             test_support::random_bytes(16 << 20, 5));
    ui::Attachment file;
    file.path = (fs::path(source.path()) / "big.bin").string();
    file.kind = ui::ContentKind::File;
    desk.state.attachments = {file};
  }
  void TearDown() override {
    services->staging->set_capabilities(
        R"({"enabled":true,"configured":true,"max_file_bytes":2147483648,"ttl_hours":72,)"
        R"("remaining_bytes":10737418240})");
  }

  Desk desk{"CCCCC33333", secret_of(22)};
  TempDir source;
};

TEST_F(StagingFaults, EachEndsTheTaskWithItsNoticeAndRecord) {
  struct Case {
    const char* name;
    std::function<void()> fault;
    const char* notice;
  };
  const std::vector<Case> cases = {
      {"staging area full",
       [] {
         services->rendezvous->script({fakes::Scripted::Action::Reply,
                                       "POST",
                                       "/v1/staging/upload",
                                       403,
                                       {},
                                       R"({"error":"quota_exceeded"})"});
       },
       "暂存空间已满，请稍后重试或直接发送给在线设备。"},
      {"staging switched off", [] { services->staging->set_capabilities(R"({"enabled":false})"); },
       "服务器暂存功能当前不可用，请稍后重试。"},
  };
  for (const auto& c : cases) {
    desk.state.notice.clear();
    size_t records = desk.state.history.size();
    c.fault();
    ASSERT_TRUE(ui::start_staging_send(desk.state, "")) << c.name << desk.state.notice;
    const std::string key = *desk.state.staging_task_id;
    ASSERT_TRUE(desk.tick_until([&] { return !desk.state.staging_upload_active; })) << c.name;
    EXPECT_EQ(desk.state.notice, c.notice) << c.name;
    EXPECT_EQ(desk.state.toast, c.notice) << c.name;
    EXPECT_EQ(desk.state.attachments.size(), 1u) << c.name;
    ASSERT_EQ(desk.state.history.size(), records + 1) << c.name;
    EXPECT_FALSE(desk.state.history.back().success) << c.name;
    EXPECT_EQ(desk.state.history.back().status, c.notice) << c.name;
    bool failed = false;
    for (const auto& task : desk.state.send_tasks)
      if (task.group == key) failed = task.status == ui::TaskStatus::Failed;
    EXPECT_TRUE(failed) << c.name;
    // The end of a send asks for the capabilities again at once.
    ASSERT_TRUE(desk.tick_until([&] { return !desk.state.staging_capabilities_running; }));
    TearDown();
    ASSERT_NO_FATAL_FAILURE(desk.load_capabilities());
  }
}

TEST_F(StagingFaults, ACancelMidUploadEndsTheTaskAsCancelled) {
  GatedStorage storage;
  nlohmann::json slot = {{"id", "stg-gated"}, {"upload_url", storage.url()}, {"expires_at_ms", 1}};
  services->rendezvous->script(
      {fakes::Scripted::Action::Reply, "POST", "/v1/staging/upload", 201, {}, slot.dump()});
  ASSERT_TRUE(ui::start_staging_send(desk.state, "")) << desk.state.notice;
  const std::string key = *desk.state.staging_task_id;
  std::string status;
  auto task_status = [&] {
    for (const auto& task : desk.state.send_tasks)
      if (task.group == key) status = ui::status_text(task.status);
    return status;
  };
  ASSERT_TRUE(desk.tick_until([&] { return task_status() == "传输中"; }));
  EXPECT_TRUE(desk.state.staging_work_status.source_text().starts_with("暂存 暂存包："))
      << desk.state.staging_work_status;
  EXPECT_LT(desk.state.staging_percent, 100u);
  ui::cancel_transfer_task(desk.state, key);
  EXPECT_EQ(task_status(), "正在取消…");
  storage.release();
  ASSERT_TRUE(desk.tick_until([&] { return !desk.state.staging_upload_active; }));
  EXPECT_EQ(desk.state.notice, "");
  ASSERT_FALSE(desk.state.history.empty());
  EXPECT_TRUE(desk.state.history.back().cancelled);
  EXPECT_FALSE(desk.state.history.back().success);
  EXPECT_EQ(desk.state.history.back().status, "已取消，未完成任何项目");
  EXPECT_EQ(desk.state.attachments.size(), 1u);
}

}  // namespace
