// Adding a paired device by its identity code against a fake identity service, from the add
// button to the stored favourite, and the machine-identity dialog's new own code.
#include <string>
#include <vector>

#include "identity_fixture.h"
#include "ui/devices/codes.h"
#include "ui/devices/favorites.h"

namespace identity_test {
namespace {

const std::string kCode = "ABCD234567";

// Starts each test as if the add dialog were open with a code entered, on a machine that has its
// own identity and one favourite.
class PairedDevice : public IdentityTest {
 protected:
  void SetUp() override {
    IdentityTest::SetUp();
    own = new_endpoint();
    auto s = shared->borrow();
    s->settings["remoteReceiveCode"] = "OWNCD23456";
    // A real secret, since this machine's endpoint has to be recognisable when a lookup answers
    // with it; the refusal of the own endpoint below depends on that.
    s->settings["remoteReceiveSecret"] = own.secret;
    // The id is no real endpoint id; the tests use this entry for its code and as the one
    // favourite that must remain.
    s->favorites["e-known"] = {"KNOWN23456", "书房", "e-known", std::nullopt, false};
    window->set_show_add_device_dialog(true);
    window->set_add_device_code(QString::fromStdString(kCode));
    window->set_add_device_pending(true);
  }

  size_t lookups_of(const std::string& code) const {
    size_t n = 0;
    for (const auto& request : service.requests())
      if (request.method == "GET" && request.path == "/identity/" + code) ++n;
    return n;
  }

  std::string dialog_status() const { return window->get_add_device_status().toStdString(); }

  // Waits until the answer has been dispatched, not just received. With no code being verified it
  // is true after one poll, so it says something only after a raise that started a lookup.
  bool looked_up() {
    return dispatch_until([this] { return state().verifying_codes.empty(); });
  }

  Endpoint own;
};

// Codes that can be refused locally must not reach the service. The length counts after
// normalising: "abcd-23456" is ten characters as typed but nine without the dash, hence too short.
// "ownc-d23456" and "known23456" match the stored codes only once upper-cased.
TEST_F(PairedDevice, CodesRefusedBeforeAnyLookup) {
  struct Case {
    const char* name;
    std::string typed;
    std::string status;
    // A malformed code is reported in the notice. The other refusals go to the status text and
    // must empty the notice.
    bool in_notice;
  };
  const std::vector<Case> cases = {
      {"too short", "abcd-23456", "身份码必须为 10 位大写英文字母 A–Z 或数字 0–9。", true},
      {"too long", "ABCD2345678", "身份码必须为 10 位大写英文字母 A–Z 或数字 0–9。", true},
      {"own code, lower case with a dash", "ownc-d23456", "不能添加本机身份码。", false},
      {"a favourite's code", "known23456", "此设备已在常用设备中。", false},
  };
  for (const auto& c : cases) {
    {
      auto s = shared->borrow();
      // Filled beforehand so that a notice the handler cleared can be told from one it never
      // touched.
      s->notice = "earlier";
      s->status_text = "就绪";
    }
    raise("add_paired_device", QString::fromStdString(c.typed));
    EXPECT_EQ(dialog_status(), c.status) << c.name;
    if (c.in_notice) {
      EXPECT_EQ(state().notice, c.status) << c.name;
    } else {
      EXPECT_EQ(state().notice, "") << c.name;
      EXPECT_EQ(state().status_text, c.status) << c.name;
    }
    EXPECT_TRUE(state().verifying_codes.empty()) << c.name;
  }
  EXPECT_TRUE(service.requests().empty());
}

// The full path: press, lookup, candidate, name, favourite. The device's name is trimmed before it
// is offered, and the code is blocked both while its lookup runs and while the candidate waits for
// a name, so one request serves the whole sequence.
TEST_F(PairedDevice, AnOnlineDeviceIsVerifiedOnceNamedAndStored) {
  Endpoint device = new_endpoint();
  service.put_identity(kCode, identity_of(device, "  书房电脑 ", true));

  raise("add_paired_device", "abcd-234567");
  EXPECT_EQ(dialog_status(), "正在验证身份码…");
  EXPECT_TRUE(window->get_add_device_verifying());
  // A second press while the lookup runs starts none.
  raise("add_paired_device", "ABCD234567");
  EXPECT_EQ(dialog_status(), "此身份码正在验证或已验证。");
  ASSERT_TRUE(looked_up());
  EXPECT_EQ(lookups_of(kCode), 1u);

  EXPECT_FALSE(window->get_add_device_verifying());
  EXPECT_FALSE(window->get_show_add_device_dialog());
  EXPECT_EQ(window->get_add_device_code(), "");
  EXPECT_TRUE(window->get_show_device_name_dialog());
  EXPECT_EQ(window->get_device_name_dialog_title(), QString::fromUtf8("添加常用设备"));
  EXPECT_EQ(window->get_device_name_dialog_value(), QString::fromUtf8("书房电脑"));
  EXPECT_EQ(state().status_text, "身份码已验证，请设置名称。");
  // Asserted before the subscript below, which would insert an empty candidate if there were none.
  ASSERT_TRUE(state().paired_candidates.contains(kCode));
  EXPECT_EQ(state().paired_candidates[kCode],
            (ui::PairedDeviceCandidate{kCode, device.id, device.ticket}));
  // Verified and waiting for its name, the code is not looked up again.
  raise("add_paired_device", QString::fromStdString(kCode));
  EXPECT_EQ(dialog_status(), "此身份码正在验证或已验证。");

  // Confirming turns the candidate into a favourite under the device's endpoint id. The ticket
  // stays in memory; the saved list is checked for code and alias, as the status is not written.
  raise("confirm_device_name", "书房电脑");
  EXPECT_EQ(state().favorites[device.id],
            (ui::FavoriteDevice{kCode, "书房电脑", device.id, device.ticket, false}));
  auto saved = ui::parse_favorite_devices(saved_settings()["favoriteDevices"]);
  ASSERT_TRUE(saved.contains(device.id));
  EXPECT_EQ(saved[device.id].code, kCode);
  EXPECT_EQ(saved[device.id].alias, "书房电脑");
  EXPECT_EQ(lookups_of(kCode), 1u);
}

// The blank name trims to nothing, so the dialog offers a default. The fake still holds a ticket
// for this offline device, so the candidate's empty ticket shows that the handler ignores it
// unless the device is online.
TEST_F(PairedDevice, AnOfflineDeviceWithoutANameIsOfferedAsRemoteDevice) {
  Endpoint device = new_endpoint();
  service.put_identity(kCode, identity_of(device, " ", false));
  raise("add_paired_device", QString::fromStdString(kCode));
  ASSERT_TRUE(looked_up());
  EXPECT_EQ(state().status_text, "身份码已验证，设备离线；请设置名称。");
  EXPECT_EQ(window->get_device_name_dialog_value(), QString::fromUtf8("远程设备"));
  EXPECT_FALSE(state().paired_candidates[kCode].ticket);
}

// A failed lookup must release the code, otherwise the next case would be refused as already
// verifying. The dialog stays open for another try, and no candidate or favourite is added.
TEST_F(PairedDevice, RefusedIdentitiesStoreNothingAndTheCodeMayBeTriedAgain) {
  Endpoint device = new_endpoint(), other = new_endpoint();
  struct Case {
    const char* name;
    std::optional<fakes::FakeIdentity> held;
    std::string status;
  };
  // The identity names one endpoint while its ticket decodes to another, a contradiction the
  // lookup has to reject.
  auto foreign_ticket = identity_of(device, "x", true);
  foreign_ticket.ticket = other.ticket;
  const std::vector<Case> cases = {
      {"not registered", std::nullopt,
       "添加远程设备失败：请确认对方身份码已注册，再核对身份码和网络后重试。"},
      {"online with the ticket of another endpoint", foreign_ticket,
       "添加远程设备失败：身份服务返回的设备身份无效，请稍后重试。"},
      {"this device's own endpoint", identity_of(own, "me", true), "不能添加本机身份码。"},
  };
  // The fake keeps its requests across the cases, so the expected total grows by one each time: 1,
  // 2, 3.
  size_t tries = 0;
  for (const auto& c : cases) {
    service.remove_identity(kCode);
    if (c.held) service.put_identity(kCode, *c.held);
    raise("add_paired_device", QString::fromStdString(kCode));
    ASSERT_TRUE(looked_up()) << c.name;
    EXPECT_EQ(lookups_of(kCode), ++tries) << c.name;
    EXPECT_EQ(dialog_status(), c.status) << c.name;
    EXPECT_EQ(state().status_text, c.status) << c.name;
    EXPECT_TRUE(window->get_show_add_device_dialog()) << c.name;
    EXPECT_FALSE(window->get_show_device_name_dialog()) << c.name;
    EXPECT_TRUE(state().paired_candidates.empty()) << c.name;
    EXPECT_EQ(state().favorites.size(), 1u) << c.name;
  }
}

// The device is recognised by its endpoint id, not its code. The existing favourite keeps its
// alias "客厅" instead of the service's "whatever", takes the new code and ticket, and loses its
// repair flag; no name is asked for and the change is saved at once.
TEST_F(PairedDevice, AKnownDeviceUnderANewCodeTakesTheCodeWithoutAName) {
  Endpoint device = new_endpoint();
  {
    // Borrowed in a block of its own so that it is released before the handler runs.
    auto s = shared->borrow();
    s->favorites[device.id] = {"OLDCD23456", "客厅", device.id, std::nullopt, true};
  }
  service.put_identity(kCode, identity_of(device, "whatever", true));
  raise("add_paired_device", QString::fromStdString(kCode));
  ASSERT_TRUE(looked_up());
  EXPECT_EQ(state().favorites[device.id],
            (ui::FavoriteDevice{kCode, "客厅", device.id, device.ticket, false}));
  EXPECT_EQ(state().status_text, "此设备已在常用设备中。");
  EXPECT_FALSE(window->get_show_add_device_dialog());
  EXPECT_FALSE(window->get_show_device_name_dialog());
  EXPECT_EQ(ui::parse_favorite_devices(saved_settings()["favoriteDevices"])[device.id].code, kCode);
}

// A new own code makes the stored token void: the handler must replace the one and empty the
// other, in the state as well as in the file, and close the dialog.
TEST_F(PairedDevice, ConfirmingTheMachineDialogGivesANewOwnCode) {
  {
    auto s = shared->borrow();
    s->settings["remoteReceiveToken"] = std::string(48, 'a');
  }
  window->set_show_mismatch_dialog(true);
  raise("register_new_remote_identity");
  EXPECT_FALSE(window->get_show_mismatch_dialog());
  std::string code = state().settings["remoteReceiveCode"];
  EXPECT_TRUE(ui::is_valid_identity_code(code)) << code;
  EXPECT_NE(code, "OWNCD23456");
  EXPECT_EQ(state().settings["remoteReceiveToken"], "");
  EXPECT_EQ(saved_settings()["remoteReceiveCode"], code);
  // A key missing from the file also reads as an empty string here, so this accepts a token that
  // was saved empty or left out.
  EXPECT_EQ(saved_settings()["remoteReceiveToken"], "");
}

}  // namespace
}  // namespace identity_test
