// What the UI thread makes of the discovery threads' events: devices heard and gone, and the end
// of a refresh. (The 35 s silence rule has its table with the periodic work.)
#include <gtest/gtest.h>

#include <string>

#include "lan_fixture.h"
#include "ui/dispatch/poll_events.h"

namespace lan_test {
namespace {

TEST_F(LanState, DatagramsNeverTouchAPairingCodeCard) {
  const std::string key = "host:18c2f-3a1-7";
  ui::PeerDevice own_card = card(key, "K7P2QX", wall_ms - 5);
  state.lan_peers[key] = own_card;
  state.selected_device = key;

  // A stranger announcing the card's key as its device id gets neither its ticket in nor it out.
  ui::PeerDevice stranger = lan_device(key, "Evil", "10.0.0.66");
  ui::dispatch_event(*window, state, ui::UiEvent::LanPeerSeen{stranger});
  ui::dispatch_event(*window, state, ui::UiEvent::LanPeerGone{key});
  ASSERT_TRUE(state.lan_peers.contains(key));
  EXPECT_EQ(state.lan_peers[key], own_card);
  EXPECT_EQ(state.selected_device, key);

  // A device heard is stored as heard; a goodbye removes it and its selection at once.
  ui::PeerDevice heard = lan_device("peer-1", "Desk");
  ui::dispatch_event(*window, state, ui::UiEvent::LanPeerSeen{heard});
  heard.last_seen_ms = wall_ms;
  EXPECT_EQ(state.lan_peers["peer-1"], heard);
  state.selected_device = "peer-1";
  ui::dispatch_event(*window, state, ui::UiEvent::LanPeerGone{"peer-1"});
  EXPECT_FALSE(state.lan_peers.contains("peer-1"));
  EXPECT_EQ(state.selected_device, "");
  EXPECT_EQ(state.lan_peers.size(), 1u);
}

TEST_F(LanState, TheEndOfARefreshClearsTheFlagAndSaysReady) {
  state.lan_refresh_running = true;
  state.status_text = "正在刷新附近设备…";
  ui::dispatch_event(*window, state, ui::UiEvent::BusyCleared{});
  EXPECT_FALSE(state.lan_refresh_running);
  EXPECT_EQ(state.status_text, "就绪");
}

}  // namespace
}  // namespace lan_test
