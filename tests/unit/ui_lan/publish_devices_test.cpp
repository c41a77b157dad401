// The Send page's device cards and send route as one pass publishes them: which cards appear in
// which list and order, what they say, and which send buttons the chosen target allows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/ticket.h"
#include "lan_fixture.h"
#include "support/process.h"
#include "ui/publishing/publish.h"

namespace lan_test {
namespace {

namespace fs = std::filesystem;

// Rows are read in model order, so comparing the result checks the order of the cards as well as
// which ones are there.
std::vector<std::string> keys(const ui::DeviceModel& model) {
  std::vector<std::string> out;
  for (int i = 0; i < model.count(); ++i) out.push_back(model.row(i).key.toStdString());
  return out;
}

// Being online is expressed only by having a ticket; without one the favourite counts as offline.
// The need to re-pair is set separately, so a favourite can be online and still need it.
ui::FavoriteDevice favorite(const std::string& endpoint, const std::string& alias, bool online,
                            bool needs_repair = false) {
  ui::FavoriteDevice device;
  device.code = "ABCDE12345";
  device.alias = alias;
  device.endpoint_id = endpoint;
  if (online) device.ticket = "kn1.ticket-of-" + endpoint;
  device.needs_repair = needs_repair;
  return device;
}

// A real ticket of the endpoint whose 32 bytes are all `byte`.
std::string ticket_of(uint8_t byte) {
  // The bytes must form a ticket that decodes, because a test reads the endpoint id back out of it
  // to match a card with a candidate.
  std::array<uint8_t, 32> id{};
  id.fill(byte);
  p2p::EndpointAddr addr;
  addr.id = p2p::EndpointId(id);
  return engine::encode_ticket(addr);
}

// A host child whose standard input is still open (the write end of a pipe nobody reads).
ui::ManagedProcess host_with_input() {
  // With the read end closed, a write to this pipe would fail with a broken pipe. The child is
  // therefore only good for tests that look at whether its input is open, not for ones that send.
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  ui::ManagedProcess process;
  process.stdin.emplace(fds[1]);
  return process;
}

// The field order is shared by three places: the braces in the case tables, route() and the
// printer below. A new field has to go into the same position in all of them, since six bools
// convert silently if swapped.
struct Route {
  bool send, direct, choice, usable, required, guide;
  bool operator==(const Route&) const = default;
};

// Each test changes the state, calls publish() and then reads the window and the list models. The
// window shows what the last pass put there, so a change of state needs another publish() before
// it is checked.
class PublishDevices : public LanState {
 protected:
  // Runs the four publishers of the Send page over one state, as a single pass. The language is
  // passed in by hand, so the texts stay Chinese even after a test has emptied the settings.
  void publish() {
    ui::publish_lan_peer_reachable(*window, state, "zh-CN");
    ui::publish_device_lists(*window, state, "zh-CN");
    ui::publish_active_room_code(*window, state, "zh-CN");
    ui::publish_send_route(*window, state, "zh-CN");
  }
  // The temporary stream closes at the end of its statement, so the content is on disk before the
  // path is handed out. Asking twice for one name rewrites the same file.
  std::string file(const std::string& name) {
    fs::path path = fs::path(dir.path()) / name;
    std::ofstream(path) << "content";
    return path.string();
  }
  // Nothing here checks the path or the kind. That lets a test list a file that does not exist, or
  // call a folder a file.
  void attach(const std::string& path, ui::ContentKind kind = ui::ContentKind::File) {
    ui::Attachment item;
    item.path = path;
    item.kind = kind;
    state.attachments.push_back(item);
  }
  // Reads the route back from the window instead of computing it, so the comparison is against
  // what the page would show. The last value is inverted: the window holds "dismissed", the table
  // holds "guide shown".
  Route route() const {
    return {window->get_send_enabled(),
            window->get_direct_send_enabled(),
            window->get_staging_choice_available(),
            window->get_staging_usable(),
            window->get_staging_required(),
            !window->get_staging_quick_guide_dismissed()};
  }

  // Holds the attached files; each test gets its own directory, so names such as kept.txt cannot
  // meet those of another test.
  test_support::TempDir dir;
};

// Lets a failed comparison print named flags instead of raw bytes. It must stay in the namespace
// of Route, where the test library finds it by argument lookup.
std::ostream& operator<<(std::ostream& out, const Route& r) {
  return out << "send=" << r.send << " direct=" << r.direct << " choice=" << r.choice
             << " usable=" << r.usable << " required=" << r.required << " guide=" << r.guide;
}

// One favourite, ep1, is the target throughout; the rows vary what is to be sent, the state of the
// favourite and the state of staging.
TEST_F(PublishDevices, SendRouteForFavourites) {
  // The last value lists both files, the kept one and the missing one, so one bad item among good
  // ones is covered.
  enum Files { none, existing, existing_and_deleted };
  struct Case {
    std::string what;
    std::string text;
    Files files;
    bool online, needs_repair, staging_enabled, uploading, dismissed;
    Route expected;
  };
  // The expected flags follow one pattern. Send is direct or usable, choice is both, required is
  // usable without direct, and guide is choice while not dismissed. For "offline with staging",
  // direct is false and usable true, which gives send true, choice false, required true. A running
  // upload switches everything off, even for an online favourite with text.
  const std::vector<Case> cases = {
      {"blank text, nothing listed",
       " \t ",
       none,
       true,
       false,
       true,
       false,
       false,
       {false, false, false, false, false, false}},
      {"online with text",
       "hi",
       none,
       true,
       false,
       false,
       false,
       false,
       {true, true, false, false, false, false}},
      {"online with text and staging",
       "hi",
       none,
       true,
       false,
       true,
       false,
       false,
       {true, true, true, true, false, true}},
      {"hint dismissed",
       "hi",
       none,
       true,
       false,
       true,
       false,
       true,
       {true, true, true, true, false, false}},
      {"offline with staging",
       "",
       existing,
       false,
       false,
       true,
       false,
       false,
       {true, false, false, true, true, false}},
      {"offline without staging",
       "",
       existing,
       false,
       false,
       false,
       false,
       false,
       {false, false, false, false, false, false}},
      {"needs re-pairing",
       "hi",
       none,
       true,
       true,
       true,
       false,
       false,
       {true, false, false, true, true, false}},
      {"a listed file is gone",
       "hi",
       existing_and_deleted,
       true,
       false,
       true,
       false,
       false,
       {true, true, false, false, false, false}},
      {"only a gone file",
       "",
       existing_and_deleted,
       true,
       false,
       true,
       false,
       false,
       {true, true, false, false, false, false}},
      {"staging upload running",
       "hi",
       existing,
       true,
       false,
       true,
       true,
       false,
       {false, false, false, false, false, false}},
  };
  for (const auto& c : cases) {
    // The rows share one state, so whatever an earlier row may have left must go first. Without
    // this, the dismissed hint of the fourth row would hide the guide in later ones and
    // attachments would pile up.
    state.attachments.clear();
    state.settings.clear();
    state.favorites["ep1"] = favorite("ep1", "Laptop", c.online, c.needs_repair);
    state.selected_device = "favorite:ep1";
    state.staging_capabilities.enabled = c.staging_enabled;
    state.staging_upload_active = c.uploading;
    // The dismissal is kept as the text "true" in the settings; with the key absent, the guide is
    // shown, as the third row expects.
    if (c.dismissed) state.settings["stagingQuickGuideDismissed"] = "true";
    if (c.files != none) attach(file("kept.txt"));
    // This name is never created in the directory, so the path points at nothing from the start.
    if (c.files == existing_and_deleted) attach((fs::path(dir.path()) / "deleted.txt").string());
    window->set_send_text(QString::fromStdString(c.text));
    publish();
    EXPECT_EQ(route(), c.expected) << c.what;
    // The name of the target and the upload flag do not depend on the route: the name is expected
    // even in rows where no button is enabled.
    EXPECT_EQ(window->get_selected_device_name().toStdString(), "Laptop") << c.what;
    EXPECT_EQ(window->get_staging_in_progress(), c.uploading) << c.what;
  }
}

// The favourite is offline, so direct sending is out and "required" is true exactly when staging
// can take the items. That makes the one flag enough to judge each item.
TEST_F(PublishDevices, StagingNeedsEveryItemToBeWhatItSays) {
  state.favorites["ep1"] = favorite("ep1", "Laptop", false);
  state.selected_device = "favorite:ep1";
  state.staging_capabilities.enabled = true;
  fs::create_directory(fs::path(dir.path()) / "folder");
  struct Case {
    std::string what;
    std::string path;
    ui::ContentKind kind;
    bool staging;
  };
  // The files are created while this table is being built, so they all exist before the first
  // pass. The last two rows give a path that exists but is of the other kind, which must rule
  // staging out just as a missing file does.
  const std::vector<Case> cases = {
      {"file", file("a.txt"), ui::ContentKind::File, true},
      {"folder", (fs::path(dir.path()) / "folder").string(), ui::ContentKind::Folder, true},
      {"folder that is a file", file("b.txt"), ui::ContentKind::Folder, false},
      {"file that is a folder", (fs::path(dir.path()) / "folder").string(), ui::ContentKind::File,
       false},
  };
  for (const auto& c : cases) {
    // Each row is judged alone; an unsuitable item left in the list would spoil the rows after it.
    state.attachments.clear();
    attach(c.path, c.kind);
    publish();
    EXPECT_EQ(window->get_staging_required(), c.staging) << c.what;
  }
  // An item held only in memory needs no file.
  state.attachments.clear();
  // The path names no file on disk. The item counts through its three payload bytes and the
  // in-memory flag, where the same path as an ordinary attachment would be a missing file.
  ui::Attachment pasted;
  pasted.path = "/memory/clipboard-1.png";
  pasted.kind = ui::ContentKind::Image;
  pasted.payload = std::make_shared<const std::vector<uint8_t>>(3, uint8_t(7));
  pasted.in_memory = true;
  state.attachments.push_back(pasted);
  publish();
  EXPECT_TRUE(window->get_staging_required());
  // Only the enabled flag was set, so the lifetime and both sizes are still zero and are published
  // as such. Staging stays usable all the same: the zeros do not block it in this pass.
  EXPECT_EQ(window->get_staging_terms().toStdString(),
            "有效期 0 小时 · 单件不超过 0 B · 剩余空间 0 B");
}

// Three cards in three stages: host:a has a confirmed session and a running child, host:b a
// running child only, host:c neither. The selected card and the newest card differ on purpose,
// because some values follow the one and some the other.
TEST_F(PublishDevices, PairingCodeCardsAsTargets) {
  state.lan_peers["host:a"] = card("host:a", "AAA111", wall_ms);
  state.lan_peers["host:b"] = card("host:b", "BBB222", wall_ms);
  state.lan_peers["host:c"] = card("host:c", "CCC333", wall_ms - 1);
  state.sessions["host:a"].ready = true;
  state.processes["host:a"] = host_with_input();
  state.processes["host:b"] = host_with_input();
  // Expiry is measured on the steady clock, while the age of a card uses the wall clock. 65 s
  // ahead shows as 01:05 and one second in the past stops at 00:00. host:b has no entry, so its
  // card says it is still being created.
  state.room_expiry["host:a"] = now + 65s;
  state.room_expiry["host:c"] = now - 1s;
  state.selected_device = "host:a";
  window->set_send_text("hello");
  publish();

  // The newest card by time, the later key on a tie.
  EXPECT_EQ(window->get_active_remote_name().toStdString(), "BBB222");
  // This flag follows the newest card, host:b, which is not confirmed; the confirmed session of
  // the selected host:a does not count here.
  EXPECT_FALSE(window->get_remote_session_ready());
  // This one follows the selection: host:a is confirmed, its input is open and no plan has been
  // sent to it yet.
  EXPECT_TRUE(window->get_direct_send_enabled());
  EXPECT_EQ(window->get_selected_device_name().toStdString(), "AAA111");
  EXPECT_TRUE(window->get_open_code_session()) << "host:b runs and is not confirmed";
  // The count goes by sessions, not by cards or children. Only host:a has a session so far,
  // although two children run and three cards are listed.
  EXPECT_EQ(window->get_pairing_codes_active(), 1);
  EXPECT_EQ(window->get_pairing_code_limit(), 3);
  // Pairing-code cards live in the same map as devices heard on the network, but do not make a LAN
  // peer reachable.
  EXPECT_FALSE(window->get_lan_peer_reachable());

  // Online (confirmed) cards first; key order otherwise.
  EXPECT_EQ(keys(*state.models.devices_via_code),
            (std::vector<std::string>{"host:a", "host:b", "host:c"}));
  // A card made for a code belongs to its own list and must not turn up a second time among the
  // nearby devices.
  EXPECT_EQ(state.models.other_devices->count(), 0);
  const auto& models = *state.models.devices_via_code;
  EXPECT_EQ(models.row(0).status_text.toStdString(), "剩余有效时间 01:05");
  EXPECT_EQ(models.row(1).status_text.toStdString(), "创建中");
  EXPECT_EQ(models.row(2).status_text.toStdString(), "剩余有效时间 00:00");
  EXPECT_TRUE(models.row(0).selected && models.row(0).online && models.row(0).reachable);
  EXPECT_FALSE(models.row(0).waiting);
  EXPECT_TRUE(models.row(1).waiting);
  EXPECT_FALSE(models.row(2).waiting) << "no host child runs for it";
  // The card is called by its code; the name stored in the peer, the same for every such card, is
  // not shown.
  EXPECT_EQ(models.row(0).nickname.toStdString(), "AAA111");
  EXPECT_TRUE(models.row(0).pairing_code_room);

  // Once the plan went to the host it is no longer a target.
  state.sessions["host:a"].plan_sent = true;
  publish();
  EXPECT_FALSE(window->get_direct_send_enabled());
  // A confirmed room counts as ready for the newest card only.
  state.sessions["host:b"].ready = true;
  publish();
  EXPECT_TRUE(window->get_remote_session_ready());
  // A claimed room no longer counts, which takes host:a out. host:x counts with nothing but a
  // default session, while the bare prefix "host:" has no id after it and is left out. That leaves
  // two.
  state.claimed_rooms.insert("host:a");
  state.sessions["host:x"] = {};
  state.sessions["host:"] = {};
  publish();
  EXPECT_EQ(window->get_pairing_codes_active(), 2) << "host:b and host:x";
}

// Five announced devices, each with one peculiarity; the keys start with a to e, so the expected
// order can be read off the names.
TEST_F(PublishDevices, NearbyCardsAndNames) {
  std::string waiting_ticket = ticket_of(0x11);
  ui::PeerDevice named = lan_device("a-named", "Desk", "10.0.0.7");
  // This name is the prefix plus the first six characters of the id, the form treated as a
  // default. With no model to replace it, it stays on the card; the last device has such a name
  // and a model, and shows the model.
  ui::PeerDevice defaulted = lan_device("b-abcdef99", "设备 b-abcd", "10.0.0.8");
  ui::PeerDevice being_added = lan_device("c-paired", "Phone", "10.0.0.9");
  // The candidate below is given the endpoint id of this same ticket. That is the only link
  // between the two, since its code and the device id differ.
  being_added.ticket = waiting_ticket;
  ui::PeerDevice bad_ticket = lan_device("d-odd", "Odd", "10.0.0.10");
  // A ticket that cannot be decoded gives no endpoint to compare. The device must stay listed, not
  // vanish or stop the pass.
  bad_ticket.ticket = "kn1.not-a-ticket";
  ui::PeerDevice no_ticket = lan_device("e-abcdef", "设备 e-abcd", "");
  no_ticket.ticket.reset();
  no_ticket.model = "Pi 5";
  for (const auto& peer : {named, defaulted, being_added, bad_ticket, no_ticket})
    state.lan_peers[peer.device_id] = peer;
  state.paired_candidates["ZZZZZ99999"] = {
      "ZZZZZ99999", *engine::ticket_endpoint_id(waiting_ticket), {}};
  state.selected_device = "b-abcdef99";
  publish();

  EXPECT_TRUE(window->get_lan_peer_reachable());
  EXPECT_EQ(keys(*state.models.other_devices),
            (std::vector<std::string>{"a-named", "b-abcdef99", "d-odd", "e-abcdef"}));
  // The reference is kept over the second publish(), so the last check also relies on the pass
  // refilling the same model object.
  const auto& rows = *state.models.other_devices;
  EXPECT_EQ(rows.row(0).nickname.toStdString(), "Desk");
  EXPECT_EQ(rows.row(0).detail.toStdString(), "10.0.0.7");
  EXPECT_EQ(rows.row(0).icon_key.toStdString(), "macos");
  EXPECT_TRUE(rows.row(0).online && rows.row(0).reachable);
  EXPECT_EQ(rows.row(0).status_text.toStdString(), "");
  EXPECT_EQ(rows.row(1).nickname.toStdString(), "设备 b-abcd");
  EXPECT_TRUE(rows.row(1).selected);
  EXPECT_EQ(rows.row(3).nickname.toStdString(), "Pi 5") << "the model stands in for a default name";
  EXPECT_EQ(rows.row(3).detail.toStdString(), "");
  // Without a ticket the card is listed but offline, with the same "being created" text as a code
  // card that has no expiry.
  EXPECT_EQ(rows.row(3).status_text.toStdString(), "创建中");
  EXPECT_FALSE(rows.row(3).online);
  EXPECT_EQ(window->get_selected_device_name().toStdString(), "设备 b-abcd");
  for (int i = 0; i < rows.count(); ++i)
    EXPECT_FALSE(rows.row(i).favorite || rows.row(i).is_remote);

  // The device leaves the naming dialog: it is back among the cards.
  state.paired_candidates.clear();
  publish();
  EXPECT_EQ(rows.count(), 5);
}

// Aliases are ordered without regard to case: A, b, beta, Zed. A plain byte comparison would put
// Zed before b. Alpha and alpha are then equal, and e1 stays before e6.
TEST_F(PublishDevices, FavouritesOnlineFirstThenByAlias) {
  state.favorites["e1"] = favorite("e1", "Alpha", false);
  state.favorites["e2"] = favorite("e2", "beta", true);
  state.favorites["e3"] = favorite("e3", "b", true);
  state.favorites["e4"] = favorite("e4", "A", true);
  // It has a ticket, so it sorts and lists among the online ones, yet its row is neither reachable
  // nor called online.
  state.favorites["e5"] = favorite("e5", "Zed", true, true);
  state.favorites["e6"] = favorite("e6", "alpha", false);
  state.selected_device = "favorite:e3";
  publish();
  EXPECT_EQ(keys(*state.models.favorite_devices),
            (std::vector<std::string>{"favorite:e4", "favorite:e3", "favorite:e2", "favorite:e5",
                                      "favorite:e1", "favorite:e6"}));
  // The two partial lists divide the full one at the change from online to offline and keep its
  // order.
  EXPECT_EQ(keys(*state.models.favorite_devices_online),
            (std::vector<std::string>{"favorite:e4", "favorite:e3", "favorite:e2", "favorite:e5"}));
  EXPECT_EQ(keys(*state.models.favorite_devices_offline),
            (std::vector<std::string>{"favorite:e1", "favorite:e6"}));

  const auto& rows = *state.models.favorite_devices;
  struct Expect {
    std::string status;
    bool reachable, selected, needs_repair;
  };
  // Listed by row, not by favourite: the second row is the selected e3 and the fourth is e5.
  const std::vector<Expect> expected = {
      {"在线", true, false, false},  {"在线", true, true, false},
      {"在线", true, false, false},  {"远端身份已变化，请重新配对", false, false, true},
      {"离线", false, false, false}, {"离线", false, false, false}};
  for (int i = 0; i < rows.count(); ++i) {
    const auto& row = rows.row(i);
    EXPECT_EQ(row.status_text.toStdString(), expected[size_t(i)].status) << i;
    EXPECT_EQ(row.reachable, expected[size_t(i)].reachable) << i;
    EXPECT_EQ(row.selected, expected[size_t(i)].selected) << i;
    EXPECT_EQ(row.needs_repair, expected[size_t(i)].needs_repair) << i;
    EXPECT_TRUE(row.favorite && row.is_remote) << i;
    EXPECT_EQ(row.icon_key.toStdString(), "other");
    EXPECT_EQ(row.detail.toStdString(), "");
  }
  // With staging usable an offline favourite can be reached; one that needs re-pairing cannot.
  state.staging_capabilities.enabled = true;
  publish();
  // Row 4 is e1, the first offline favourite, and row 3 is e5. Staging was off in the first pass,
  // which is why e1 was unreachable there.
  EXPECT_TRUE(rows.row(4).reachable);
  EXPECT_FALSE(rows.row(3).reachable);
}

// There is text to send, so the missing target is the only thing that can keep the button off.
TEST_F(PublishDevices, UnknownSelectionsGiveNoTargetAndNoName) {
  window->set_send_text("hello");
  // In turn: nothing selected, a favourite that is not stored, the favourite prefix with no id,
  // and a device key that is not in the list.
  for (std::string selected : {"", "favorite:gone", "favorite:", "gone-device"}) {
    state.selected_device = selected;
    publish();
    EXPECT_FALSE(window->get_send_enabled()) << selected;
    EXPECT_EQ(window->get_selected_device_name().toStdString(), "") << selected;
  }
}

}  // namespace
}  // namespace lan_test
