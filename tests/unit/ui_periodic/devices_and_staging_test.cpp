// Identity-code lookups for adding a device, the favourites' online check, the staging capability
// query, and the progress, end and failure messages of staging sends, with real keys and tickets.
#include <gtest/gtest.h>

#include <limits>

#include "core/identity.h"
#include "core/ticket.h"
#include "fixture.h"
#include "ui/dispatch/poll_events.h"

namespace periodic_test {
namespace {

// The three values belong together: the id is derived from the secret, and the ticket encodes that
// id.
struct Endpoint {
  std::string secret;
  std::string id;
  std::string ticket;
};

Endpoint new_endpoint() {
  Endpoint e;
  e.secret = engine::generate_secret_key_hex();
  e.id = *engine::identity_endpoint_id_from_secret(e.secret);
  // The ticket carries the id and an empty address list. Pairing one endpoint's id with another's
  // ticket gives a ticket that decodes well but names the wrong device, which several cases below
  // need.
  e.ticket = engine::encode_ticket(p2p::EndpointAddr{*p2p::EndpointId::from_hex(e.id), {}});
  return e;
}

// The record's code is not set here; the tests pass the code beside the record, in the event.
room::IdentityRecord record(std::string endpoint, bool online, std::optional<std::string> ticket,
                            std::string name = "书房电脑") {
  room::IdentityRecord r;
  r.endpoint_id = std::move(endpoint);
  r.online = online;
  r.ticket = std::move(ticket);
  r.name = std::move(name);
  return r;
}

std::string text(const QString& value) {
  return value.toStdString();
}

// The code under lookup throughout the PairedDevices tests: open_dialog marks it as being verified
// and found answers for it.
const std::string kCode = "ABCD234567";
const std::string kAlready = "此设备已在常用设备中。";
const std::string kInvalid = "添加远程设备失败：身份服务返回的设备身份无效，请稍后重试。";

class PairedDevices : public DispatcherTest {
 protected:
  void SetUp() override {
    DispatcherTest::SetUp();
    own = new_endpoint();
    // The handler gets no endpoint of its own as an argument, so the secret in the settings is
    // what ties this device to own.id in the test that adds the own code.
    state.settings["remoteReceiveSecret"] = own.secret;
    open_dialog();
  }

  // The add-device dialog while a lookup runs.
  void open_dialog() {
    // SetUp calls this once, and the test of valid records calls it again for each case, because a
    // success closes this dialog and opens the naming one. Both are put back so that no case
    // passes on what the last one left.
    state.verifying_codes.insert(kCode);
    window->set_show_device_name_dialog(false);
    window->set_show_add_device_dialog(true);
    window->set_add_device_code(QString::fromStdString(kCode));
    window->set_add_device_pending(true);
    window->set_add_device_verifying(true);
    window->set_add_device_status("正在验证");
  }

  // Delivers a lookup result for kCode. A record means the service answered; an optional string
  // means it gave no usable record, with the error text if there is one and empty if nothing was
  // found. Whatever the result, the code must leave verifying_codes and the dialog must stop
  // showing that it is verifying.
  void found(std::variant<room::IdentityRecord, std::optional<std::string>> result) {
    ui::handle_paired_device_found(*window, state, {kCode, std::move(result)});
    EXPECT_FALSE(state.verifying_codes.contains(kCode));
    EXPECT_FALSE(window->get_add_device_verifying());
  }

  // The state after a refused code: nothing waits to be named, and the add dialog stays open so
  // that the user can correct the code.
  void expect_no_candidate() {
    EXPECT_TRUE(state.paired_candidates.empty());
    EXPECT_EQ(state.naming_device, std::nullopt);
    EXPECT_FALSE(window->get_show_device_name_dialog());
    EXPECT_TRUE(window->get_show_add_device_dialog());
  }

  Endpoint own;
};

TEST_F(PairedDevices, ACodeThatAFavouriteHasChangesNothingWhateverTheLookupSaid) {
  auto other = new_endpoint();
  // One result of each kind: a valid online record, a failure with an error text, and a lookup
  // that found nothing.
  const std::vector<std::variant<room::IdentityRecord, std::optional<std::string>>> results = {
      record(other.id, true, other.ticket), std::optional<std::string>("timeout"),
      std::optional<std::string>()};
  for (const auto& result : results) {
    state.favorites.clear();
    // The favourite's endpoint "e1" differs from the record's, so only the code can match.
    // needs_repair starts as true and must stay so, which shows that even a valid record does not
    // update this favourite.
    state.favorites["e1"] = ui::FavoriteDevice{kCode, "客厅", "e1", std::nullopt, true};
    state.notice = "旧提示";
    found(result);
    EXPECT_EQ(state.status_text, kAlready);
    EXPECT_EQ(text(window->get_add_device_status()), kAlready);
    EXPECT_EQ(state.notice, "旧提示");
    EXPECT_TRUE(state.favorites.at("e1").needs_repair);
    expect_no_candidate();
  }
}

TEST_F(PairedDevices, TheOwnIdentityCodeCannotBeAdded) {
  state.notice = "旧提示";
  // The blanks and the newline around the id require trimming before it is compared with the own
  // id. The ticket is valid, so nothing but the identity can cause the refusal.
  found(record("  " + own.id + "\n", true, own.ticket));
  EXPECT_EQ(state.status_text, "不能添加本机身份码。");
  EXPECT_EQ(text(window->get_add_device_status()), "不能添加本机身份码。");
  // Unlike the case of a known favourite, this refusal clears the old notice.
  EXPECT_EQ(state.notice, "");
  expect_no_candidate();
}

TEST_F(PairedDevices, AnInvalidEndpointOrTicketAddsNoCandidate) {
  auto device = new_endpoint(), stranger = new_endpoint();
  struct Case {
    const char* name;
    room::IdentityRecord record;
  };
  // Each row breaks one requirement. An online record needs a ticket that decodes and names the
  // same endpoint; the last row is offline, where no ticket is needed, so only its blank endpoint
  // can be the cause.
  const std::vector<Case> cases = {
      {"online with another endpoint's ticket", record(device.id, true, stranger.ticket)},
      {"online without a ticket", record(device.id, true, std::nullopt)},
      {"online with a ticket that does not decode", record(device.id, true, "kn1.garbage")},
      {"blank endpoint", record("   ", false, std::nullopt)},
  };
  for (const auto& c : cases) {
    // Cleared for each case, since all of them expect the same line and an earlier one would
    // satisfy the check.
    state.log_lines.clear();
    found(c.record);
    EXPECT_EQ(state.status_text, kInvalid) << c.name;
    EXPECT_EQ(text(window->get_add_device_status()), kInvalid) << c.name;
    EXPECT_TRUE(
        logged("identity lookup for " + kCode + " returned an invalid endpoint identity or ticket"))
        << c.name;
    expect_no_candidate();
  }
}

TEST_F(PairedDevices, AValidRecordBecomesACandidateAndOpensTheNamingDialog) {
  auto device = new_endpoint();
  struct Case {
    const char* name;
    room::IdentityRecord record;
    std::optional<std::string> ticket;
    std::string dialog_name, status;
  };
  // The offline record carries a valid ticket, yet the candidate must hold none; only the online
  // one keeps its ticket. The rows also cover the name and the id: "  书房电脑 " loses its blanks, an
  // empty name becomes "远程设备", and the blank before the endpoint id is dropped.
  const std::vector<Case> cases = {
      {"offline", record(device.id, false, device.ticket, "  书房电脑 "), std::nullopt, "书房电脑",
       "身份码已验证，设备离线；请设置名称。"},
      {"online with its own ticket", record(" " + device.id, true, device.ticket, ""),
       device.ticket, "远程设备", "身份码已验证，请设置名称。"},
  };
  for (const auto& c : cases) {
    open_dialog();
    found(c.record);
    ASSERT_TRUE(state.paired_candidates.contains(kCode)) << c.name;
    // Candidates are not cleared between the cases and both use kCode, so the second case must
    // replace the first one's entry, which had no ticket.
    EXPECT_EQ(state.paired_candidates.at(kCode),
              (ui::PairedDeviceCandidate{kCode, device.id, c.ticket}))
        << c.name;
    ASSERT_TRUE(state.naming_device) << c.name;
    EXPECT_EQ(state.naming_device->code, kCode);
    EXPECT_FALSE(state.naming_device->rename);
    EXPECT_EQ(state.status_text, c.status) << c.name;
    EXPECT_FALSE(window->get_show_add_device_dialog());
    EXPECT_EQ(window->get_add_device_code(), "");
    EXPECT_FALSE(window->get_add_device_pending());
    EXPECT_EQ(window->get_add_device_status(), "");
    EXPECT_TRUE(window->get_show_device_name_dialog());
    EXPECT_EQ(text(window->get_device_name_dialog_title()), "添加常用设备");
    EXPECT_EQ(text(window->get_device_name_dialog_value()), c.dialog_name) << c.name;
    EXPECT_TRUE(window->get_device_name_dialog_valid());
  }
}

TEST_F(PairedDevices, AFavouriteKnownUnderAnotherCodeTakesTheNewCodeAndTicket) {
  auto device = new_endpoint();
  // Favourites are keyed by endpoint id. The stored code differs from kCode, so the match can come
  // only from the endpoint in the record.
  state.favorites[device.id] = ui::FavoriteDevice{"OLDCODE234", "客厅", device.id, {}, true};
  found(record(device.id, true, device.ticket));
  const auto& favorite = state.favorites.at(device.id);
  EXPECT_EQ(favorite.code, kCode);
  EXPECT_EQ(favorite.ticket, device.ticket);
  // The record's ticket fits the endpoint, so the repair mark set above is taken away.
  EXPECT_FALSE(favorite.needs_repair);
  // The saved form holds alias, code and endpoint id only; the ticket and the repair mark exist in
  // memory alone. Keys are in alphabetical order, and the comparison is on the exact text.
  EXPECT_EQ(state.setting("favoriteDevices"),
            R"([{"alias":"客厅","code":")" + kCode + R"(","endpoint_id":")" + device.id + R"("}])");
  // The message goes to the main status only. The dialog's own status is emptied because the
  // dialog closes, while a favourite found by its code leaves the dialog open with the message in
  // it.
  EXPECT_EQ(state.status_text, kAlready);
  EXPECT_EQ(window->get_add_device_status(), "");
  EXPECT_FALSE(window->get_show_add_device_dialog());
  EXPECT_EQ(window->get_add_device_code(), "");
  EXPECT_FALSE(window->get_add_device_pending());
  EXPECT_TRUE(state.paired_candidates.empty());
  EXPECT_FALSE(window->get_show_device_name_dialog());
}

TEST_F(PairedDevices, AFailedLookupLogsAndLeavesTheDialogOpenWithTheFailure) {
  const std::string failure =
      "添加远程设备失败：请确认对方身份码已注册，再核对身份码和网络后重试。";
  struct Case {
    std::optional<std::string> error;
    std::string log;
  };
  // Both kinds of failure show the user the same text; only the log tells them apart, by the error
  // or by a fixed phrase when there is none.
  const std::vector<Case> cases = {
      {"connection refused", "identity code lookup failed for " + kCode + ": connection refused"},
      {std::nullopt, "identity code lookup failed for " + kCode +
                         ": identity was not found or returned no valid device identity"},
  };
  for (const auto& c : cases) {
    state.notice = "旧提示";
    // The optional string selects the second alternative of the result, so the empty one means
    // "not found" and not a missing result.
    found(c.error);
    EXPECT_TRUE(logged(c.log)) << c.log;
    EXPECT_EQ(state.notice, "");
    EXPECT_EQ(state.status_text, failure);
    EXPECT_EQ(text(window->get_add_device_status()), failure);
    expect_no_candidate();
  }
}

using Favourites = DispatcherTest;

TEST_F(Favourites, TheOnlineCheckUpdatesTheFavouriteAndTheSelection) {
  auto device = new_endpoint(), stranger = new_endpoint();
  struct Case {
    const char* name;
    std::optional<room::IdentityRecord> record;
    bool staging;
    std::optional<std::string> ticket;
    bool needs_repair, stays_selected;
  };
  // A selected favourite stays selected while it can be reached: with a valid ticket, or through
  // staging if it needs no repair. So "offline, staging on" keeps the selection, but "online with
  // another's ticket" loses it although staging is on, because the mismatch marks the favourite
  // for repair.
  const std::vector<Case> cases = {
      {"lookup failed, staging off", std::nullopt, false, {}, false, false},
      {"lookup failed, staging on", std::nullopt, true, {}, false, true},
      {"online with its ticket", record(device.id, true, device.ticket), false, device.ticket,
       false, true},
      {"online with another's ticket",
       record(device.id, true, stranger.ticket),
       true,
       {},
       true,
       false},
      {"offline, staging on", record(device.id, false, device.ticket), true, {}, false, true},
      {"offline, staging off", record(device.id, false, std::nullopt), false, {}, false, false},
      {"code now answers for another endpoint",
       record(stranger.id, true, stranger.ticket),
       true,
       {},
       true,
       false},
  };
  for (const auto& c : cases) {
    state.favorites.clear();
    // Each case starts with an old ticket and the repair mark set. A failed lookup must therefore
    // drop the ticket and also clear the mark, since it says nothing about a wrong identity.
    state.favorites[device.id] =
        ui::FavoriteDevice{"CODE234567", "客厅", device.id, "kn1.old", true};
    state.staging_capabilities.enabled = c.staging;
    state.selected_device = "favorite:" + device.id;
    ui::handle_favorite_status(state, {"CODE234567", c.record});
    const auto& favorite = state.favorites.at(device.id);
    EXPECT_EQ(favorite.ticket, c.ticket) << c.name;
    EXPECT_EQ(favorite.needs_repair, c.needs_repair) << c.name;
    EXPECT_EQ(state.selected_device, c.stays_selected ? "favorite:" + device.id : "") << c.name;
  }
}

TEST_F(Favourites, AStatusForAnUnknownCodeChangesNoFavouriteButStillChecksTheSelection) {
  state.favorites["e1"] = ui::FavoriteDevice{"CODE234567", "客厅", "e1", "kn1.t", false};
  // The selection names a favourite that does not exist, so it is cleared even though the status
  // itself matched no favourite.
  state.selected_device = "favorite:gone";
  ui::handle_favorite_status(state, {"OTHER23456", std::nullopt});
  EXPECT_EQ(state.favorites.at("e1").ticket, "kn1.t");
  EXPECT_EQ(state.selected_device, "");
  // An id without the "favorite:" prefix is not the favourites' concern, so the same status leaves
  // it selected.
  state.selected_device = "lan-device";
  ui::handle_favorite_status(state, {"OTHER23456", std::nullopt});
  EXPECT_EQ(state.selected_device, "lan-device");
}

TEST_F(Favourites, AFailedCapabilityQueryClearsAnOfflineFavouriteAndRetriesSooner) {
  // The favourite has no ticket, so only enabled staging can keep it selected.
  state.favorites["e1"] = ui::FavoriteDevice{"CODE234567", "客厅", "e1", std::nullopt, false};
  state.selected_device = "favorite:e1";
  state.staging_capabilities_running = true;
  staging::StagingCapabilities capabilities;
  capabilities.enabled = true;
  capabilities.max_total_bytes = 1 << 30;

  ui::handle_staging_capabilities(state, {capabilities, std::nullopt});
  EXPECT_FALSE(state.staging_capabilities_running);
  EXPECT_EQ(state.staging_capabilities, capabilities);
  // A successful answer holds for 600 seconds, while a failed one is asked again after 60.
  EXPECT_EQ(state.staging_capabilities_due, start() + 600s);
  EXPECT_EQ(state.selected_device, "favorite:e1");

  state.staging_capabilities_running = true;
  ui::handle_staging_capabilities(state, {std::nullopt, "HTTP 503"});
  EXPECT_FALSE(state.staging_capabilities_running);
  // A failure does not keep the last known capabilities: they return to their defaults. Staging
  // then no longer counts as available, which is why the selection is lost below.
  EXPECT_EQ(state.staging_capabilities, staging::StagingCapabilities{});
  EXPECT_EQ(state.staging_capabilities_due, start() + 60s);
  EXPECT_TRUE(logged("staging capabilities query failed: HTTP 503"));
  EXPECT_EQ(state.selected_device, "");
}

class Staging : public DispatcherTest {
 protected:
  // Sets up an upload halfway through, with nonzero progress, a status text and a live cancel
  // flag, so that a reset is visible as well as an event that is wrongly applied.
  void SetUp() override {
    DispatcherTest::SetUp();
    state.staging_upload_active = true;
    state.staging_upload_id = 7;
    state.staging_task_id = "staging:1";
    state.staging_cancel = std::make_shared<std::atomic<bool>>(false);
    // Two of the three attachments added below are being sent; "b.txt" is not, and must remain
    // after a success.
    state.staging_sources = {data_dir_ / "a.txt", data_dir_ / "dir"};
    state.staging_percent = 40;
    state.staging_work_status = "暂存中";
    ui::TransferTask first, second, other;
    first.group = second.group = "staging:1";
    first.id = 1;
    second.id = 2;
    other.group = "send:9";
    first.status = second.status = other.status = ui::TaskStatus::Transferring;
    // A task of another group comes first, so the tests find the upload's own tasks at indexes 1
    // and 2 and can check that index 0 is left alone.
    state.send_tasks = {other, first, second};
    for (auto name : {"a.txt", "b.txt", "dir"}) {
      ui::Attachment item;
      item.path = (data_dir_ / name).string();
      state.attachments.push_back(item);
    }
  }

  ui::UiEvent::StagingSendResult result(
      std::variant<staging::StagingUploadReceipt, std::string> outcome, bool cancelled = false) {
    ui::UiEvent::StagingSendResult event;
    // Equal to the id in SetUp; a result with another id is ignored, so a test of stale results
    // has to change it.
    event.upload_id = 7;
    event.cancelled = cancelled;
    event.outcome = std::move(outcome);
    // These paths lie outside data_dir_, so the attachments removed after a success match the
    // paths in staging_sources, not those of the items.
    event.items = {{"a.txt", "", "file", "/x/a.txt", ""}, {"dir", "", "folder", "/x/dir", ""}};
    event.target_label = "客厅";
    event.receiver_endpoint_id = "e1";
    return event;
  }

  // Holds for success, failure and cancelling alike. A new field that describes the running upload
  // belongs in SetUp with a value other than its default, and here with the default.
  void expect_staging_ended() {
    EXPECT_EQ(state.staging_task_id, std::nullopt);
    EXPECT_EQ(state.staging_cancel, nullptr);
    EXPECT_FALSE(state.staging_upload_active);
    EXPECT_EQ(state.staging_percent, 0u);
    EXPECT_EQ(state.staging_work_status, "");
    EXPECT_TRUE(state.staging_sources.empty());
    // A forced capability query follows every end, so quotas shown are current.
    EXPECT_TRUE(state.staging_capabilities_running);
    EXPECT_EQ(state.staging_capabilities_due, start() + 600s);
  }
};

TEST_F(Staging, ProgressPercentIsBoundedAndTheTaskFollows) {
  constexpr uint64_t max = std::numeric_limits<uint64_t>::max();
  struct Case {
    uint64_t sent, total;
    uint32_t percent;
    std::string status;
  };
  // A total of 0 gives 0 percent instead of a division by zero, 50 of 200 gives 25, and 300 of 200
  // would be 150 but is capped at 100. In the last row, sent * 100 does not fit in 64 bits. Its
  // size text follows from 2^64 / 2^40 = 2^24 = 16777216 TB.
  const std::vector<Case> cases = {
      {0, 0, 0, "暂存 包：0 B / 0 B"},
      {500, 0, 0, "暂存 包：500 B / 0 B"},
      {50, 200, 25, "暂存 包：50 B / 200 B"},
      {300, 200, 100, "暂存 包：300 B / 200 B"},
      {max, 1, 100, "暂存 包：16777216.0 TB / 1 B"},
  };
  // Gets the same byte counts at the same times as the task's own speed window, so the expected
  // speed needs no formula here. It must live outside the loop, because a speed depends on earlier
  // samples.
  throughput::ThroughputWindow reference;
  for (const auto& c : cases) {
    advance(1s);
    ui::handle_staging_progress(state, {7, c.sent, c.total, "包"});
    EXPECT_EQ(state.staging_percent, c.percent) << c.sent << "/" << c.total;
    EXPECT_EQ(state.staging_work_status, c.status);
    EXPECT_EQ(state.send_tasks[1].total_bytes, c.total);
    EXPECT_EQ(state.send_tasks[1].done_bytes, c.sent);
    EXPECT_EQ(state.send_tasks[1].speed, reference.sample_at(c.sent, steady_));
  }
  EXPECT_EQ(state.send_tasks[1].status, ui::TaskStatus::Transferring);
  EXPECT_EQ(state.send_tasks[2].done_bytes, 0u);  // only the group's first task
  EXPECT_EQ(state.send_tasks[0].done_bytes, 0u);
}

TEST_F(Staging, ProgressOfAnotherUploadOrAfterCancelLeavesTheTask) {
  // Differs from the Transferring that SetUp gives, so that a progress event which wrongly touches
  // the task shows up in its status.
  state.send_tasks[1].status = ui::TaskStatus::AwaitingConnection;
  // The first event has another upload's id; the second has the right id but comes when no upload
  // is active. Either one must leave the 40 percent of SetUp.
  ui::handle_staging_progress(state, {8, 10, 100, "包"});
  EXPECT_EQ(state.staging_percent, 40u);
  state.staging_upload_active = false;
  ui::handle_staging_progress(state, {7, 10, 100, "包"});
  EXPECT_EQ(state.staging_percent, 40u);

  state.staging_upload_active = true;
  // After cancelling, the upload still counts as active until its result arrives. The overall
  // percentage therefore moves on to 10 * 100 / 100 = 10, while the task keeps its status and byte
  // count.
  state.staging_cancel->store(true);
  ui::handle_staging_progress(state, {7, 10, 100, "包"});
  EXPECT_EQ(state.staging_percent, 10u);
  EXPECT_EQ(state.send_tasks[1].status, ui::TaskStatus::AwaitingConnection);
  EXPECT_EQ(state.send_tasks[1].done_bytes, 0u);
}

TEST_F(Staging, AReceiptFinishesTheTasksClearsTheSentItemsAndRecordsTheHistory) {
  // The values come back below: both ids and the expiry time in the history record's location, and
  // the 4096 bytes in the tasks and the record.
  staging::StagingUploadReceipt receipt{"stg-42", "tr-9", 1'700'086'400'000, 4096};
  // The record names the favourite by its identity code, which its retry looks for.
  ui::FavoriteDevice favorite;
  favorite.code = "K7Q2M9X3AB";
  favorite.alias = "客厅";
  favorite.endpoint_id = "e1";
  state.favorites["e1"] = favorite;
  auto before = state.folder_preview_request;
  ui::handle_staging_result(state, result(receipt));
  expect_staging_ended();
  // Progress events reach only the first task of the group, but the receipt completes both, each
  // with the full 4096 bytes.
  for (size_t i : {1, 2}) {
    EXPECT_EQ(state.send_tasks[i].status, ui::TaskStatus::Complete);
    EXPECT_EQ(state.send_tasks[i].total_bytes, 4096u);
    EXPECT_EQ(state.send_tasks[i].done_bytes, 4096u);
    EXPECT_EQ(state.send_tasks[i].speed, 0);
  }
  EXPECT_EQ(state.send_tasks[0].status, ui::TaskStatus::Transferring);
  // Finished tasks stay in the list for five more seconds before they are due for archiving.
  EXPECT_EQ(state.archive_due.at("staging:1"), start() + 5s);
  ASSERT_EQ(state.attachments.size(), 1u);
  EXPECT_EQ(state.attachments[0].path, (data_dir_ / "b.txt").string());
  // Removing the sent attachments also has to change the folder preview request.
  EXPECT_NE(state.folder_preview_request, before);

  ASSERT_EQ(state.history.size(), 1u);
  ui::TransferRecord expected;
  // The id is generated, so it is copied from the result to let the whole record be compared. The
  // separate check that it is not empty is needed, since the comparison would accept an empty one.
  expected.id = state.history[0].id;
  expected.time_ms = wall_ms();
  expected.direction = ui::TransferDirection::Sent;
  expected.kind = "staging";
  expected.title = "暂存包";
  expected.status = "仅对方设备可取";
  expected.location = R"({"expires_at_ms":1700086400000,"id":"stg-42","transfer_id":"tr-9"})";
  expected.success = true;
  expected.target = "客厅";
  expected.bytes = 4096;
  expected.peer = "暂存";
  expected.item_names = {"a.txt", "dir"};
  // The helper builds the same items on each call, so a second call gives the expected list.
  expected.items = result(receipt).items;
  expected.peer_endpoint_id = "K7Q2M9X3AB";
  EXPECT_EQ(state.history[0], expected);
  EXPECT_FALSE(expected.id.empty());
  EXPECT_EQ(state.notice, "");
  EXPECT_EQ(state.toast, "已暂存，对方设备上线后取件；只有对方设备能取走，知道身份码的人取不走。");
}

TEST_F(Staging, ACancelledSendShowsNoNoticeNorToastAndIsArchived) {
  state.notice = "旧提示";
  // The outcome is an error text, just as for a failed send; the cancelled flag alone is what
  // keeps it from being shown.
  ui::handle_staging_result(state, result(std::string("upload cancelled"), true));
  expect_staging_ended();
  EXPECT_EQ(state.notice, "旧提示");
  EXPECT_EQ(state.toast, "");
  // The group's history, as a cancelled send.
  ASSERT_EQ(state.history.size(), 1u);
  EXPECT_TRUE(state.history[0].cancelled);
  EXPECT_EQ(state.history[0].direction, ui::TransferDirection::Sent);
  EXPECT_TRUE(state.archive_due.contains("staging:1"));
  // Nothing was delivered, so all three attachments remain and can be sent again.
  EXPECT_EQ(state.attachments.size(), 3u);
}

TEST_F(Staging, AFailedSendShowsItsMessageAsNoticeAndToast) {
  // The raw text passes through the same mapping as in the table at the end: "403" within it
  // selects the identity message, and the user sees neither the prefix nor the HTTP text.
  ui::handle_staging_result(state, result(std::string("upload: HTTP 403: FORBIDDEN")));
  expect_staging_ended();
  EXPECT_EQ(state.notice, "暂存身份验证失败，请稍后重试。");
  EXPECT_EQ(state.toast, "暂存身份验证失败，请稍后重试。");
  EXPECT_EQ(state.toast_until, start() + 4s);
  EXPECT_TRUE(state.archive_due.contains("staging:1"));
  // The group's history, as a failed send.
  ASSERT_EQ(state.history.size(), 1u);
  EXPECT_FALSE(state.history[0].success);
  EXPECT_FALSE(state.history[0].cancelled);
  EXPECT_EQ(state.attachments.size(), 3u);
}

TEST_F(Staging, AResultOfAnEarlierUploadIsDropped) {
  auto event = result(std::string("boom"));
  // One less than the active id 7. The result must not end the running upload, and it must not
  // start a capability query either.
  event.upload_id = 6;
  ui::handle_staging_result(state, event);
  EXPECT_TRUE(state.staging_upload_active);
  EXPECT_EQ(state.staging_task_id, "staging:1");
  EXPECT_EQ(state.notice, "");
  EXPECT_FALSE(state.staging_capabilities_running);
}

TEST(StagingFailureMessage, MapsServiceErrorsToUserMessages) {
  struct Case {
    std::string error, message;
  };
  // The order of the checks matters, because some codes contain others: "sender_quota_exceeded"
  // contains "quota_exceeded", and "receiver_not_found" contains "not_found", so the longer ones
  // have to be tried first. Matching ignores case, but the fallback repeats the error as it came,
  // as "Connection Refused" shows. For a source that is too large, the second number is the limit:
  // 2048 becomes 2.0 KB. If either number does not parse, the later checks still run, so "2048
  // bytes quota_exceeded" gives the quota message.
  const std::vector<Case> cases = {
      {"upload: staging_source_too_large:5000:2048", "暂存功能不能超过总大小 2.0 KB"},
      {"staging_source_too_large:+5000:1048576:more", "暂存功能不能超过总大小 1.0 MB"},
      {"staging_source_too_large:5000:x2048", "暂存发送失败：staging_source_too_large:5000:x2048"},
      {"staging_source_too_large:big:2048", "暂存发送失败：staging_source_too_large:big:2048"},
      {"staging_source_too_large:5000", "暂存发送失败：staging_source_too_large:5000"},
      {"staging_source_too_large:5000:2048 bytes quota_exceeded",
       "暂存空间已满，请稍后重试或直接发送给在线设备。"},
      {"HTTP 403 ForBidden", "暂存身份验证失败，请稍后重试。"},
      {"SENDER_QUOTA_EXCEEDED", "本设备暂存件已达上限，请等对方取件后再试。"},
      {"quota_exceeded", "暂存空间已满，请稍后重试或直接发送给在线设备。"},
      {"receiver_not_found", "对方身份码未注册，无法暂存。"},
      {"sender_not_found", "本机身份码尚未注册，暂时无法发送到暂存。"},
      {"not_found", "暂存目标不存在，请检查对方身份码后重试。"},
      {"staging_disabled", "服务器暂存功能当前不可用，请稍后重试。"},
      {"bad_size", "打包后的暂存内容超过服务器单件大小限制，请改为在线直传或拆分后重试。"},
      {"storage_unavailable", "暂存存储服务暂时无法连接，请稍后重试。"},
      {"S3: MissingContentLength", "暂存存储服务拒绝了上传请求，请检查网络或稍后重试。"},
      {"411 Length Required", "暂存存储服务拒绝了上传请求，请检查网络或稍后重试。"},
      {"upload_incomplete", "暂存上传未完整完成，请重新发送。"},
      {"size_mismatch", "暂存上传未完整完成，请重新发送。"},
      {"bad_meta", "暂存请求信息无效，请检查身份设置后重试。"},
      {"bad_hash", "暂存请求信息无效，请检查身份设置后重试。"},
      {"bad_code", "暂存请求信息无效，请检查身份设置后重试。"},
      {"Internal Server Error", "暂存服务器发生错误，请稍后重试。"},
      {"connect: Connection Refused", "暂存发送失败：connect: Connection Refused"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui::staging_failure_message(ui::Wording::verbatim(c.error)), c.message) << c.error;
}

}  // namespace
}  // namespace periodic_test
