// The worker events that need only a few steps of the dispatcher.
#include <gtest/gtest.h>

#include <QQuickWindow>

#include <optional>
#include <string>
#include <vector>

#include "dispatch_fixture.h"

namespace dispatch_test {
namespace {

// Sets only the id and the name; a test that cares about the ticket or the address adds it itself.
ui::PeerDevice peer_device(const std::string& id, const std::string& name) {
  ui::PeerDevice device;
  device.device_id = id;
  device.name = name;
  return device;
}

update::UpdateInfo update_info(const std::string& version, const std::string& sha256,
                               uint64_t size) {
  update::UpdateInfo info;
  info.version = version;
  info.sha256 = sha256;
  info.size = size;
  return info;
}

// Both numbers must arrive unchanged: a time for the primary server and the -1 that stands for an
// unreachable one.
TEST_F(Dispatch, ServerProbeGoesToTheWindow) {
  ui::dispatch_event(*window, state, ui::UiEvent::ServerProbe{.primary = 35, .backup = -1});
  EXPECT_EQ(window->get_primary_server_state(), 35);
  EXPECT_EQ(window->get_backup_server_state(), -1);
}

TEST_F(Dispatch, OutputClosedSavesTheRelayTrafficOfItsChild) {
  // Five seconds back, so that a save, which moves this time to now, can be told from no save.
  state.relay_usage_saved_at = now - 5s;
  state.relay_bytes_by_process["recv:1"] = 10;
  // The ten bytes of recv:1 are in the month's total already. Closing its output must write that
  // total as it is, so 10 and not 20 is expected on disk.
  state.settings["relayUsageMonthBytes"] = "10";
  // No relay bytes are recorded for send:2, so its end is noted in closed_outputs but writes no
  // settings and leaves the save time alone.
  ui::dispatch_event(*window, state, ui::UiEvent::ProcessOutputClosed{"send:2"});
  EXPECT_FALSE(settings_saved());
  EXPECT_EQ(state.relay_usage_saved_at, now - 5s);
  EXPECT_TRUE(state.closed_outputs.contains("send:2"));

  ui::dispatch_event(*window, state, ui::UiEvent::ProcessOutputClosed{"recv:1"});
  EXPECT_EQ(saved_settings()["relayUsageMonthBytes"], "10");
  EXPECT_EQ(state.relay_usage_saved_at, now);
  EXPECT_FALSE(state.relay_bytes_by_process.contains("recv:1"));
  EXPECT_TRUE(state.closed_outputs.contains("recv:1"));
}

TEST_F(Dispatch, RelayTrafficOfAChildReachesTheDiskWhenItsOutputEnds) {
  state.settings["relayUsageMonthKey"] = month;
  state.relay_usage_saved_at = now;
  now += 10s;
  // The line and the end of the output wait in the queue together, so a single turn of the
  // dispatcher has to count the bytes first and then save them.
  push_event(state.events, ui::UiEvent::ProcessLine{"recv:1", "RELAY_USAGE_BYTES\t2048"});
  push_event(state.events, ui::UiEvent::ProcessOutputClosed{"recv:1"});
  ui::poll_events(*window, state);
  EXPECT_EQ(saved_settings()["relayUsageMonthBytes"], "2048");
}

// The lines of one read of the pipe come as one event; each is handled as if it had come alone.
TEST_F(Dispatch, EveryLineOfAReadIsHandled) {
  state.settings["relayUsageMonthKey"] = month;
  push_event(state.events,
             ui::UiEvent::ProcessLine{
                 "recv:1", "RELAY_USAGE_BYTES\t2048\nitem-size-bytes: 9\n\nRELAY_USAGE_BYTES\t1"});
  ui::poll_events(*window, state);
  // Four lines arrive in one event: 2048 bytes, an item size, an empty line and 1 byte. Only the
  // two usage lines count, which gives 2048 + 1 = 2049; a handler that stopped after the first
  // line would leave 2048.
  EXPECT_EQ(state.relay_bytes_by_process["recv:1"], 2049u);
}

TEST_F(Dispatch, FolderScanResultGoesToTheItemWaitingForIt) {
  // Two items carry scan id 6 on purpose. The result for 6 belongs to the first match, /b, while
  // /a waits for another scan and /c stays without a result although its id is the same.
  for (auto [path, scan] : {std::pair{"/a", 5}, std::pair{"/b", 6}, std::pair{"/c", 6}}) {
    ui::Attachment item;
    item.path = path;
    item.kind = ui::ContentKind::Folder;
    item.scan_id = uint64_t(scan);
    state.attachments.push_back(item);
  }
  ui::FolderStats stats{.folders = 2, .files = 3, .bytes = 4};
  ui::dispatch_event(*window, state, ui::UiEvent::FolderScanned{6, stats});
  EXPECT_FALSE(state.attachments[0].folder_stats);
  EXPECT_EQ(state.attachments[1].folder_stats, stats);
  EXPECT_FALSE(state.attachments[2].folder_stats);
}

// A preview counts only if its id equals the current request, here 4. Id 3 comes before there is
// any result and must not create one; id 2 comes after the accepted result and must not overwrite
// its 11 files with 0.
TEST_F(Dispatch, FilterPreviewOfAnOlderRequestIsDropped) {
  state.folder_preview_request = 4;
  ui::dispatch_event(*window, state, ui::UiEvent::FilterPreviewReady{3, 10, 100});
  EXPECT_FALSE(state.folder_preview_result);
  ui::dispatch_event(*window, state, ui::UiEvent::FilterPreviewReady{4, 11, 110});
  // The result is optional, so it has to be present before the lines below read through it.
  ASSERT_TRUE(state.folder_preview_result);
  EXPECT_EQ(state.folder_preview_result->request_id, 4u);
  EXPECT_EQ(state.folder_preview_result->files_excluded, 11u);
  EXPECT_EQ(state.folder_preview_result->bytes_excluded, 110u);
  ui::dispatch_event(*window, state, ui::UiEvent::FilterPreviewReady{2, 0, 0});
  EXPECT_EQ(state.folder_preview_result->files_excluded, 11u);
}

// The second announcement replaces the whole entry instead of being merged into it. The ticket of
// the first is therefore gone, since the second brought none, while the name and address are the
// new ones.
TEST_F(Dispatch, LanPeerSeenReplacesTheDeviceAsHeardWithItsTime) {
  ui::PeerDevice first = peer_device("abcdef123456", "设备 abcdef");
  first.ticket = "kn1.t1";
  ui::dispatch_event(*window, state, ui::UiEvent::LanPeerSeen{first});
  ASSERT_TRUE(state.lan_peers.contains("abcdef123456"));
  EXPECT_EQ(state.lan_peers["abcdef123456"].name, "设备 abcdef");
  EXPECT_EQ(state.lan_peers["abcdef123456"].last_seen_ms, wall_ms);

  // Moves the test's wall clock on, so that the second stamp differs from the first and an entry
  // that kept its old time would fail.
  wall_ms += 1500;
  ui::PeerDevice again = peer_device("abcdef123456", "Office PC");
  again.address = "10.0.0.2";
  ui::dispatch_event(*window, state, ui::UiEvent::LanPeerSeen{again});
  ASSERT_EQ(state.lan_peers.size(), 1u);
  const ui::PeerDevice& peer = state.lan_peers["abcdef123456"];
  EXPECT_EQ(peer.name, "Office PC");
  EXPECT_EQ(peer.address, "10.0.0.2");
  EXPECT_FALSE(peer.ticket);
  EXPECT_EQ(peer.last_seen_ms, wall_ms);
}

// Removing a leaves the selection on b, removing b empties it, and an id that is not in the list
// changes nothing.
TEST_F(Dispatch, LanPeerGoneClearsTheSelectionOnlyForThatDevice) {
  state.lan_peers["a"] = peer_device("a", "");
  state.lan_peers["b"] = peer_device("b", "");
  state.selected_device = "b";
  ui::dispatch_event(*window, state, ui::UiEvent::LanPeerGone{"a"});
  EXPECT_FALSE(state.lan_peers.contains("a"));
  EXPECT_EQ(state.selected_device, "b");
  ui::dispatch_event(*window, state, ui::UiEvent::LanPeerGone{"b"});
  EXPECT_TRUE(state.lan_peers.empty());
  EXPECT_EQ(state.selected_device, "");
  ui::dispatch_event(*window, state, ui::UiEvent::LanPeerGone{"unknown"});
  EXPECT_EQ(state.selected_device, "");
}

// A window that shows an update found before, as an earlier check left it.
void show_earlier_update(ui::AppWindow& window, ui::AppState& state) {
  // State and window both get values that differ from the cleared ones, so that a field the
  // handler forgets to reset makes a later check fail.
  state.update_check_running = true;
  state.update_info = update_info("1.9.0", "aa", 10);
  state.downloaded_update = "/tmp/old-update.zip";
  window.set_update_checking(true);
  window.set_update_error("old error");
  window.set_update_available(true);
  window.set_update_version("1.9.0");
  window.set_update_size("10 B");
  window.set_update_sha256("aa");
  window.set_update_ready(true);
}

// Both outcomes must wipe the earlier update and differ only in the status and the log. With an
// error, the status shows a general message, the cause goes to the log alone, and the error
// property is still emptied.
TEST_F(Dispatch, UpdateCheckWithoutAnUpdateClearsWhatWasShown) {
  struct Case {
    std::optional<std::string> error;
    const char* status;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "已是最新版本", {}},
      {"timed out", "检查更新失败，请稍后重试。", {"update check failed: timed out"}},
  };
  for (const auto& c : cases) {
    // The log is compared as a whole, so the lines of the row before have to go first.
    state.log_lines.clear();
    show_earlier_update(*window, state);
    ui::dispatch_event(*window, state, ui::UiEvent::UpdateChecked{std::nullopt, c.error});
    EXPECT_FALSE(state.update_check_running);
    EXPECT_FALSE(state.update_info);
    EXPECT_FALSE(state.downloaded_update);
    EXPECT_FALSE(window->get_update_checking());
    EXPECT_EQ(window->get_update_error(), "");
    EXPECT_FALSE(window->get_update_available());
    EXPECT_EQ(window->get_update_version(), "");
    EXPECT_EQ(window->get_update_size(), "");
    EXPECT_EQ(window->get_update_sha256(), "");
    EXPECT_FALSE(window->get_update_ready());
    EXPECT_EQ(window->get_update_status(), QString::fromUtf8(c.status));
    EXPECT_EQ(log(), c.log);
  }
}

// The event carries an update and an error at once. The update wins: the error reaches neither the
// window nor the log.
TEST_F(Dispatch, UpdateCheckWithAnUpdateShowsIt) {
  show_earlier_update(*window, state);
  // 1572864 bytes are 1.5 times 1048576, which the window has to show as 1.5 MB.
  update::UpdateInfo info = update_info("2.0.0", std::string(64, 'f'), 1572864);
  ui::dispatch_event(*window, state, ui::UiEvent::UpdateChecked{info, "ignored"});
  EXPECT_FALSE(state.update_check_running);
  EXPECT_EQ(state.update_info, info);
  EXPECT_FALSE(state.downloaded_update);
  EXPECT_EQ(window->get_update_status(), QString::fromUtf8("发现新版本 2.0.0"));
  EXPECT_TRUE(window->get_update_available());
  EXPECT_EQ(window->get_update_version(), "2.0.0");
  EXPECT_EQ(window->get_update_size(), "1.5 MB");
  EXPECT_EQ(window->get_update_sha256(), QString(64, 'f'));
  EXPECT_FALSE(window->get_update_ready());
  EXPECT_EQ(window->get_update_error(), "");
  EXPECT_TRUE(log().empty());
}

// A failed download shows the same general message as error and as status, and only the log names
// the cause. An event without an error text and without a file counts as a failure too and is
// logged as an unknown one.
TEST_F(Dispatch, UpdateDownloadFailureAndSuccess) {
  const QString failed = QString::fromUtf8("下载更新失败，请检查网络后重试。");
  struct Case {
    std::optional<std::string> error;
    std::string log;
  };
  for (const auto& c :
       std::vector<Case>{{"checksum mismatch", "update download failed: checksum mismatch"},
                         {std::nullopt, "update download failed: unknown failure"}}) {
    state.log_lines.clear();
    state.update_download_running = true;
    // A file and a ready flag from an earlier download are set first, because a failure has to
    // withdraw them as well.
    state.downloaded_update = "/tmp/old.zip";
    window->set_update_downloading(true);
    window->set_update_ready(true);
    ui::dispatch_event(*window, state, ui::UiEvent::UpdateDownload{c.error});
    EXPECT_FALSE(state.update_download_running);
    EXPECT_FALSE(window->get_update_downloading());
    EXPECT_FALSE(state.downloaded_update);
    EXPECT_FALSE(window->get_update_ready());
    EXPECT_EQ(window->get_update_error(), failed);
    EXPECT_EQ(window->get_update_status(), failed);
    EXPECT_EQ(log(), std::vector<std::string>{c.log});
  }

  // The window still shows the error of the last failed row, so the empty error expected below
  // proves that a success clears it.
  state.update_download_running = true;
  ui::dispatch_event(*window, state,
                     ui::UiEvent::UpdateDownload{fs::path("/tmp/kavri-update.zip")});
  EXPECT_FALSE(state.update_download_running);
  EXPECT_EQ(state.downloaded_update, "/tmp/kavri-update.zip");
  EXPECT_TRUE(window->get_update_ready());
  EXPECT_EQ(window->get_update_error(), "");
  EXPECT_EQ(window->get_update_status(),
            QString::fromUtf8("更新已下载，重新启动应用即可完成安装。"));
}

// Each final event clears the flag of its own worker. The first must leave the device search
// running; the second ends that search and also puts the status text back to its idle wording.
TEST_F(Dispatch, FinalEventsOfWorkersClearTheirRunningFlags) {
  state.favorite_status_running = true;
  state.lan_refresh_running = true;
  state.status_text = "正在搜索设备";
  ui::dispatch_event(*window, state, ui::UiEvent::FavoriteStatusDone{});
  EXPECT_FALSE(state.favorite_status_running);
  EXPECT_TRUE(state.lan_refresh_running);
  ui::dispatch_event(*window, state, ui::UiEvent::BusyCleared{});
  EXPECT_FALSE(state.lan_refresh_running);
  EXPECT_EQ(state.status_text, "就绪");
}

// The setting follows what was applied, not what was requested, in memory and on disk. The status
// changes only where the two differ: a request for true with false applied ends as "false" with
// the notice, while true with true applied keeps the idle text.
TEST_F(Dispatch, FirewallResultWritesTheSettingBack) {
  struct Case {
    bool requested, applied;
    const char* setting;
    const char* status;
  };
  const std::vector<Case> cases = {
      {true, false, "false", "增强型设备发现状态已按当前防火墙规则恢复。"},
      {false, false, "false", "就绪"},
      {true, true, "true", "就绪"},
      {false, true, "true", "增强型设备发现状态已按当前防火墙规则恢复。"},
  };
  for (const auto& c : cases) {
    state.enhanced_discovery_applying = true;
    state.status_text = "就绪";
    // Starts from the requested value, so in the rows where the two differ the handler really has
    // to change the setting.
    state.settings["enhancedDeviceDiscovery"] = c.requested ? "true" : "false";
    ui::dispatch_event(*window, state,
                       ui::UiEvent::DiscoveryFirewallResult{c.requested, c.applied});
    EXPECT_FALSE(state.enhanced_discovery_applying);
    EXPECT_EQ(state.setting("enhancedDeviceDiscovery"), c.setting);
    EXPECT_EQ(saved_settings()["enhancedDeviceDiscovery"], c.setting);
    EXPECT_EQ(state.status_text, c.status);
  }
}

}  // namespace
}  // namespace dispatch_test
