// The device cards' callbacks raised from the markup: the send target, pairing-code rooms, the
// naming and delete dialogs of favourites, and the pure checks of the code and name fields.
#include <QClipboard>
#include <QGuiApplication>

#include <string>
#include <vector>

#include "identity_fixture.h"
#include "support/files_and_tickets.h"
#include "ui/devices/favorites.h"

namespace identity_test {
namespace {

const std::string kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";

QString q(const std::string& text) {
  return QString::fromStdString(text);
}

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

class DeviceHandlers : public IdentityTest {
 protected:
  void SetUp() override {
    IdentityTest::SetUp();
    auto s = shared->borrow();
    s->favorites["e-online"] = {"ONLNE23456", "Office Mac", "e-online", "kn1.t", false};
    s->favorites["e-offline"] = {"OFFLN23456", "书房", "e-offline", std::nullopt, false};
    s->favorites["e-repair"] = {"REPAR23456", "客厅", "e-repair", std::nullopt, true};
    s->lan_peers["host:1"].room_process_key = "host:1";
    s->lan_peers["host:1"].room_code = "ROOM2345";
    s->lan_peers["dev-1"].name = "LAN";
  }
};

TEST_F(DeviceHandlers, PureChecksAnswerWhileTheStateIsBusy) {
  struct Case {
    const char* callback;
    std::string typed;
    QVariant answer;
  };
  const std::vector<Case> cases = {
      {"normalize_pairing_code", "ab-12 cd9x", "AB12CD9X"},
      {"normalize_pairing_code", "\u00e4bc12345678", "BC123456"},
      {"normalize_identity_code", "abcde-12345-xyz", "ABCDE12345"},
      {"normalize_identity_code", "", ""},
      {"pairing_code_valid", "ab12c", false},
      {"pairing_code_valid", "ab-12-cd", true},
      {"pairing_code_valid", "abcd1234", true},
      {"pairing_code_valid", "abcd12345", false},
      {"identity_code_valid", "abcde-12345", true},
      {"identity_code_valid", "abcdefghijk", false},
      {"identity_code_valid", "abcde-1234", false},
      {"validate_favorite_name", "   ", false},
      {"validate_favorite_name", repeated(kFamily, 20), true},
      {"validate_favorite_name", repeated(kFamily, 21), false},
      {"validate_favorite_name", "Office\tMac", false},
      {"validate_favorite_name", "  Office Mac  ", true},
      {"limit_favorite_name", "  " + std::string(30, 'x'), q("  " + std::string(18, 'x'))},
      {"limit_favorite_name", repeated(kFamily, 21), q(repeated(kFamily, 20))},
  };
  // The fields call them from their bindings, also during a publishing pass.
  auto busy = shared->borrow();
  for (const auto& c : cases) {
    QVariant answer = ask(c.callback, q(c.typed));
    if (c.answer.typeId() == QMetaType::Bool)
      EXPECT_EQ(answer.toBool(), c.answer.toBool()) << c.callback << " " << c.typed;
    else
      EXPECT_EQ(answer.toString(), c.answer.toString()) << c.callback << " " << c.typed;
  }
}

TEST_F(DeviceHandlers, ChoosingTheSendTarget) {
  struct Case {
    const char* name;
    std::string before;
    std::string key;
    bool staging;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"online favourite", "dev-1", "favorite:e-online", false, "favorite:e-online"},
      {"offline favourite while staging works", "", "favorite:e-offline", true,
       "favorite:e-offline"},
      {"offline favourite without staging", "dev-1", "favorite:e-offline", false, "dev-1"},
      {"favourite that needs repair", "dev-1", "favorite:e-repair", true, "dev-1"},
      {"unknown favourite", "dev-1", "favorite:e-gone", true, "dev-1"},
      {"favourite key without an id", "dev-1", "favorite:", true, "dev-1"},
      {"LAN device, taken as given", "", "dev-unknown", false, "dev-unknown"},
      {"pairing-code card", "dev-1", "host:1", false, "host:1"},
      {"nothing while a pairing-code card is chosen", "host:1", "", false, "host:1"},
      {"nothing while a LAN device is chosen", "dev-1", "", false, ""},
      {"nothing while a favourite is chosen", "favorite:e-online", "", false, ""},
  };
  for (const auto& c : cases) {
    {
      auto s = shared->borrow();
      s->selected_device = c.before;
      s->staging_capabilities.enabled = c.staging;
      s->notice = "earlier notice";
    }
    raise("select_device", q(c.key));
    EXPECT_EQ(state().selected_device, c.after) << c.name;
    EXPECT_EQ(state().notice, "") << c.name;
  }
}

TEST_F(DeviceHandlers, RenamingAFavourite) {
  {
    auto s = shared->borrow();
    s->favorites["e-online"].alias = repeated(kFamily, 22);
  }
  raise("rename_device", "favorite:e-unknown");
  EXPECT_FALSE(window->get_show_device_name_dialog());
  EXPECT_FALSE(state().naming_device);

  raise("rename_device", "favorite:e-online");
  ASSERT_TRUE(window->get_show_device_name_dialog());
  EXPECT_EQ(window->get_device_name_dialog_title(), QString::fromUtf8("修改设备名称"));
  EXPECT_EQ(window->get_device_name_dialog_value(), q(repeated(kFamily, 20)));
  EXPECT_TRUE(window->get_device_name_dialog_valid());
  ASSERT_TRUE(state().naming_device);
  EXPECT_EQ(state().naming_device->code, "e-online");
  EXPECT_TRUE(state().naming_device->rename);

  const std::vector<std::pair<std::string, std::string>> refused = {
      {repeated(kFamily, 21), "常用设备名称不能超过 20 个字符。"},
      {"   ", "请输入设备名称。"},
      {"Office\tMac", "请输入设备名称。"},
  };
  for (const auto& [name, notice] : refused) {
    window->set_device_name_dialog_valid(true);
    raise("confirm_device_name", q(name));
    EXPECT_EQ(state().notice, notice) << name;
    EXPECT_TRUE(window->get_show_device_name_dialog()) << name;
    EXPECT_FALSE(window->get_device_name_dialog_valid()) << name;
  }
  EXPECT_EQ(state().favorites["e-online"].alias, repeated(kFamily, 22));

  raise("confirm_device_name", "  新名字 ");
  EXPECT_EQ(state().favorites["e-online"].alias, "新名字");
  EXPECT_EQ(state().status_text, "设备名称已更新。");
  EXPECT_EQ(state().notice, "");
  EXPECT_FALSE(window->get_show_device_name_dialog());
  EXPECT_FALSE(state().naming_device);
  EXPECT_NE(saved_settings()["favoriteDevices"].find(R"({"alias":"新名字","code":"ONLNE23456")"),
            std::string::npos)
      << saved_settings()["favoriteDevices"];

  // With the dialog closed a confirmation does nothing.
  raise("confirm_device_name", "另一个");
  EXPECT_EQ(state().favorites["e-online"].alias, "新名字");
}

TEST_F(DeviceHandlers, NamingAVerifiedDeviceMakesItAFavouriteAndCancellingForgetsIt) {
  Endpoint device = new_endpoint();
  {
    auto s = shared->borrow();
    s->paired_candidates["NEWDV23456"] = {"NEWDV23456", device.id, device.ticket};
    s->paired_candidates["OTHER23456"] = {"OTHER23456", "e-other", std::nullopt};
    s->naming_device = ui::NamingDevice{"NEWDV23456", false};
  }
  window->set_show_device_name_dialog(true);
  raise("confirm_device_name", " 卧室 ");
  EXPECT_EQ(state().favorites[device.id],
            (ui::FavoriteDevice{"NEWDV23456", "卧室", device.id, device.ticket, false}));
  EXPECT_FALSE(state().paired_candidates.contains("NEWDV23456"));
  EXPECT_EQ(state().status_text, "设备已添加到常用设备。");
  EXPECT_FALSE(window->get_show_device_name_dialog());
  EXPECT_EQ(ui::parse_favorite_devices(saved_settings()["favoriteDevices"]).size(), 4u);

  {
    auto s = shared->borrow();
    s->naming_device = ui::NamingDevice{"OTHER23456", false};
  }
  window->set_show_device_name_dialog(true);
  raise("cancel_device_name");
  EXPECT_FALSE(state().paired_candidates.contains("OTHER23456"));
  EXPECT_FALSE(state().naming_device);
  EXPECT_FALSE(window->get_show_device_name_dialog());
  EXPECT_FALSE(state().favorites.contains("e-other"));
}

TEST_F(DeviceHandlers, RemovingTheChosenFavouriteClearsTheChoice) {
  {
    auto s = shared->borrow();
    s->selected_device = "favorite:e-online";
  }
  raise("delete_device", "dev-1");
  EXPECT_FALSE(window->get_show_delete_device_dialog());

  raise("delete_device", "favorite:e-online");
  EXPECT_TRUE(window->get_show_delete_device_dialog());
  EXPECT_EQ(window->get_delete_device_name(),
            QString::fromUtf8("确定要从常用设备中移除“Office Mac”吗？"));
  raise("cancel_delete_device");
  EXPECT_FALSE(window->get_show_delete_device_dialog());
  EXPECT_EQ(window->get_delete_device_name(), "");
  EXPECT_FALSE(state().deleting_device);
  EXPECT_TRUE(state().favorites.contains("e-online"));

  raise("delete_device", "favorite:e-online");
  raise("confirm_delete_device");
  EXPECT_FALSE(state().favorites.contains("e-online"));
  EXPECT_EQ(state().selected_device, "");
  EXPECT_EQ(state().status_text, "设备已删除。");
  EXPECT_FALSE(window->get_show_delete_device_dialog());
  EXPECT_EQ(window->get_delete_device_name(), "");
  auto saved = ui::parse_favorite_devices(saved_settings()["favoriteDevices"]);
  EXPECT_EQ(saved.size(), 2u);
  EXPECT_FALSE(saved.contains("e-online"));
}

TEST_F(DeviceHandlers, ACodeIsCopiedOnlyOnceItsRoomIsConfirmed) {
  QGuiApplication::clipboard()->setText("before");
  raise("copy_room", "host:1");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  EXPECT_EQ(state().toast, "");

  {
    auto s = shared->borrow();
    s->sessions["host:1"].ready = true;
  }
  raise("copy_room", "dev-1");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  raise("copy_room", "host:1");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "ROOM2345");
  EXPECT_EQ(state().toast, "配对码已复制");
}

TEST_F(DeviceHandlers, ASecondRefreshWhileOneRunsIsIgnored) {
  {
    auto s = shared->borrow();
    s->lan_refresh_running = true;
    s->status_text = "就绪";
  }
  raise("refresh_devices");
  EXPECT_EQ(state().status_text, "就绪");
  EXPECT_TRUE(state().lan_refresh_running);
}

TEST_F(DeviceHandlers, APairingCodeRoomIsOpenedAndClosedWithItsHostChild) {
  {
    auto s = shared->borrow();
    s->engine_executable = KAVRI_BINARY;
    s->lan_peers.erase("host:1");
  }
  // The host child starts with the Settings page's values.
  window->set_send_rendezvous(q(service.url()));
  window->set_connection_mode("direct");
  raise("create_room");
  std::string key;
  for (const auto& [peer, device] : state().lan_peers)
    if (device.room_process_key) key = peer;
  ASSERT_FALSE(key.empty()) << state().notice;
  EXPECT_TRUE(key.starts_with("host:"));
  EXPECT_EQ(state().lan_peers[key].room_code->size(), 8u);
  EXPECT_TRUE(state().processes.contains(key));
  EXPECT_EQ(state().settings["sendRendezvous"], service.url());

  raise("close_room", "dev-1");
  EXPECT_TRUE(state().processes.contains(key));
  raise("close_room", q(key));
  EXPECT_FALSE(state().lan_peers.contains(key));
  EXPECT_TRUE(dispatch_until([&] { return !state().processes.contains(key); }, 20s))
      << "the host child ends after it was told to";
}

}  // namespace
}  // namespace identity_test
