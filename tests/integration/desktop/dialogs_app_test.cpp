// The running application's dialogs, opened from their real buttons and answered with the real
// keyboard and pointer: the pairing-code receive, adding a favourite against the identity service
// in every way the lookup can end, renaming and unpinning it. What the dialogs show is read the
// way a screen reader reads it; what they do is read from the children the desktop starts and the
// files it writes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/identity.h"
#include "core/ticket.h"
#include "dialogs_lab.h"
#include "p2p/addr.h"
#include "p2p/keys.h"
#include "service/settings.h"

namespace {

using namespace desktop_lab;
namespace fs = std::filesystem;

constexpr const char* kTooLong = "常用设备名称不能超过 20 个字符。";
constexpr const char* kLookupFailed =
    "添加远程设备失败：请确认对方身份码已注册，再核对身份码和网络后重试。";
constexpr const char* kInvalidIdentity =
    "添加远程设备失败：身份服务返回的设备身份无效，请稍后重试。";
constexpr const char* kAddMessage =
    "输入对方在设置中分享的 10 位身份码；验证后命名即可加入常用设备。";
constexpr const char* kPairingMessage = "输入发送方提供的 6–8 位配对码，仅支持 A–Z 和 0–9。";

// A fresh endpoint id, as 64 hex digits.
std::string new_endpoint() {
  return *engine::identity_endpoint_id_from_secret(engine::generate_secret_key_hex());
}

// A ticket of `endpoint` that reaches it where `model`, another ticket, does.
std::string ticket_of(const std::string& endpoint, const std::string& model) {
  auto address = engine::decode_ticket(model);
  if (!address) return {};
  address->id = *p2p::EndpointId::from_hex(endpoint);
  return engine::encode_ticket(*address);
}

using Dialogs = DialogsApp;

// The pairing dialog cleans what is typed and claims the room with it; the add-device dialog
// answers each kind of identity in its status line, in red, and opens the naming dialog for a
// device it may add, whose name is checked before it is saved.
TEST_F(Dialogs, PairingClaimsTheCleanedCodeAndAddingADeviceAnswersEveryIdentity) {
  start("zh-CN", "light");
  auto [own_code, own] = own_identity();
  ASSERT_TRUE(own.ticket) << "the desktop never registered its identity\n" << log_text();

  // A room a sender made and waits in, so that the claim waits too.
  fakes::FakeRoom room;
  room.empty_created = true;
  room.expires = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  rendezvous->put_room("AB12CD", room);
  open_page("接收");
  ASSERT_TRUE(click("使用配对码接收", kRolePushButton)) << screen_reader->dump();
  ASSERT_TRUE(screen_reader->wait_for(kPairingMessage)) << screen_reader->dump();
  type("ab-12 cd");
  std::optional<AccessibleNode> typed;
  EXPECT_TRUE(wait_until([&] { return (typed = field()) && typed->text == "AB12CD"; }, 5s))
      << (typed ? typed->text : screen_reader->dump());
  picture("dialogs_pairing_light_zh");
  key("Return");
  EXPECT_TRUE(screen_reader->wait_gone(kPairingMessage)) << screen_reader->dump();
  std::vector<std::string> claim;
  EXPECT_TRUE(wait_until([&] {
    for (auto& args : children()) {
      auto at = std::find(args.begin(), args.end(), "--claim");
      if (at != args.end() && std::next(at) != args.end() && *std::next(at) == "AB12CD" &&
          std::find(args.begin(), args.end(), "recv") != args.end())
        return (claim = args), true;
    }
    return false;
  })) << log_text();
  // The desktop's own program, in its engine role.
  if (!claim.empty()) {
    EXPECT_EQ(
        claim.front(),
        fs::read_symlink("/proc/" + std::to_string(desktop->process().pid()) + "/exe").string());
  }

  // The claim's task comes up in the tasks window over the main window: Cancel there ends it, and
  // the window is closed.
  ASSERT_TRUE(click("取消", kRolePushButton)) << screen_reader->dump();
  EXPECT_TRUE(wait_until([&] {
    for (auto& args : children())
      if (std::find(args.begin(), args.end(), "--claim") != args.end()) return false;
    return true;
  })) << log_text();
  if (auto tasks = find_window(lab.display(), "传输任务")) {
    request_close(lab.display(), *tasks);
    EXPECT_TRUE(wait_until([&] {
      auto info = window_info(lab.display(), *tasks);
      return !info || !info->viewable;
    }));
  }

  const std::string first = new_endpoint(), second = new_endpoint(), third = new_endpoint();
  const std::string first_ticket = ticket_of(first, *own.ticket);
  ASSERT_FALSE(first_ticket.empty());
  auto identity = [](std::string endpoint, bool online, std::optional<std::string> ticket,
                     std::string name = "Studio") {
    fakes::FakeIdentity id;
    id.name = std::move(name);
    id.endpoint_id = std::move(endpoint);
    id.online = online;
    id.ticket = std::move(ticket);
    return id;
  };
  rendezvous->put_identity("OWNENDP001", identity(own.endpoint_id, false, std::nullopt));
  rendezvous->put_identity("EMPTYEND01", identity("", false, std::nullopt));
  rendezvous->put_identity("FOREIGN001", identity(third, true, first_ticket));
  // 25 characters: more than a favourite's name may have.
  rendezvous->put_identity("ONLINE0001",
                           identity(first, true, first_ticket, "Studio-Workstation-Second"));
  rendezvous->put_identity("OFFLINE001", identity(second, false, std::nullopt));

  open_page("发送");
  ASSERT_TRUE(click("添加常用设备", kRolePushButton)) << screen_reader->dump();
  ASSERT_TRUE(screen_reader->wait_for(kAddMessage)) << screen_reader->dump();
  picture("dialogs_add_device_light_zh");
  struct Refusal {
    const char* what;
    std::string typed;
    const char* status;
  };
  const std::vector<Refusal> refusals = {
      {"own code", own_code, "不能添加本机身份码。"},
      {"own endpoint", "ownendp-001", "不能添加本机身份码。"},
      {"empty endpoint", "EMPTYEND01", kInvalidIdentity},
      {"ticket of another endpoint", "FOREIGN001", kInvalidIdentity},
      {"unknown code (404)", "MISSING001", kLookupFailed},
  };
  for (const auto& refusal : refusals) {
    retype(refusal.typed);
    key("Return");
    auto status = dialog_status(refusal.status);
    ASSERT_TRUE(status) << refusal.what << "\n" << screen_reader->dump();
    QImage screen = picture_with(*status, kFailureRed, "dialogs_add_device_failed_light_zh");
    EXPECT_TRUE(drawn_in(screen, *status, kFailureRed)) << refusal.what;
    EXPECT_FALSE(drawn_in(screen, *status, kAccentColour)) << refusal.what;
    // The dialog stays with the code; the next code is typed into it.
    auto code = field();
    ASSERT_TRUE(code) << refusal.what;
  }

  // A device that may be added: the naming dialog takes over with the name the device reports.
  retype("online0001");
  key("Return");
  ASSERT_TRUE(screen_reader->wait_for(kNameMessage)) << screen_reader->dump();
  EXPECT_FALSE(screen_reader->find(kAddMessage));
  EXPECT_TRUE(screen_reader->find("添加常用设备"));
  auto name = field();
  ASSERT_TRUE(name);
  EXPECT_EQ(name->text, "Studio-Workstation-Second");
  picture("dialogs_device_name_light_zh");
  // Too long to keep: the notice says why, and the naming dialog stays behind it.
  key("Return");
  ASSERT_TRUE(screen_reader->wait_for(kTooLong)) << screen_reader->dump();
  picture("dialogs_notice_light_zh");
  ASSERT_TRUE(click("确定", kRolePushButton));
  EXPECT_TRUE(screen_reader->wait_gone(kTooLong));
  EXPECT_TRUE(screen_reader->find(kNameMessage));
  EXPECT_TRUE(favourite_aliases(home).empty());
  retype("Studio");
  key("Return");
  EXPECT_TRUE(screen_reader->wait_gone(kNameMessage)) << screen_reader->dump();
  std::map<std::string, std::string> saved;
  EXPECT_TRUE(wait_until([&] { return !(saved = favourite_aliases(home)).empty(); }));
  EXPECT_EQ(saved, (std::map<std::string, std::string>{{first, "Studio"}}));

  // A favourite is not added twice; an offline device may be named, and Cancel adds nothing.
  ASSERT_TRUE(click("添加常用设备", kRolePushButton));
  ASSERT_TRUE(screen_reader->wait_for(kAddMessage));
  retype("ONLINE0001");
  key("Return");
  auto again = dialog_status("此设备已在常用设备中。");
  ASSERT_TRUE(again) << screen_reader->dump();
  EXPECT_TRUE(drawn_in(picture_with(*again, kFailureRed), *again, kFailureRed));
  retype("OFFLINE001");
  key("Return");
  ASSERT_TRUE(screen_reader->wait_for(kNameMessage)) << screen_reader->dump();
  EXPECT_EQ(field()->text, "Studio");
  ASSERT_TRUE(click("取消", kRolePushButton));
  EXPECT_TRUE(screen_reader->wait_gone(kNameMessage));
  EXPECT_EQ(favourite_aliases(home), saved);
}

}  // namespace

namespace {

// While the identity service keeps the lookup waiting, the dialog is locked: the field and Cancel
// are disabled, Escape does not close it and the status line, in the accent colour, says it is
// verifying. Return pressed twice asks the service once. The silence ends as a failure.
TEST_F(Dialogs, AddingADeviceIsLockedUntilTheServiceAnswersAndTwoReturnsAskOnce) {
  fakes::Scripted silence;
  silence.action = fakes::Scripted::Action::Hang;
  silence.method = "GET";
  silence.path_prefix = "/identity/SILENT0001";
  silence.times = 10;
  rendezvous->script(silence);
  start("zh-CN", "light");
  open_page("发送");
  ASSERT_TRUE(click("添加常用设备", kRolePushButton)) << screen_reader->dump();
  ASSERT_TRUE(screen_reader->wait_for(kAddMessage)) << screen_reader->dump();
  type("SILENT0001");
  key("Return Return");
  auto verifying = dialog_status("正在验证身份码…");
  ASSERT_TRUE(verifying) << screen_reader->dump();
  QImage screen = picture_with(*verifying, kAccentColour, "dialogs_add_device_verifying_light_zh");
  EXPECT_TRUE(drawn_in(screen, *verifying, kAccentColour));
  EXPECT_FALSE(drawn_in(screen, *verifying, kFailureRed));
  auto cancel = screen_reader->find("取消", kRolePushButton);
  ASSERT_TRUE(cancel) << screen_reader->dump();
  EXPECT_TRUE(screen_reader->find("正在添加…", kRolePushButton)) << screen_reader->dump();
  // Neither keys, Escape nor Cancel change or close it.
  key("BackSpace");
  key("Escape");
  click(*cancel);
  const auto lookups = [&] {
    std::vector<std::chrono::steady_clock::time_point> at;
    for (const auto& request : rendezvous->requests())
      if (request.method == "GET" && request.path == "/identity/SILENT0001")
        at.push_back(request.arrived);
    return at;
  };
  // The second Return asked nothing more: whatever came after the first request is the client's
  // retry once that attempt's time limit had passed, however slowly the machine got here.
  std::this_thread::sleep_for(1500ms);
  const auto asked = lookups();
  ASSERT_FALSE(asked.empty());
  for (size_t i = 1; i < asked.size(); ++i) {
    EXPECT_GE(asked[i] - asked[i - 1], service::kRequestTimeout) << "request " << i;
  }
  EXPECT_TRUE(dialog_status("正在验证身份码…", 1s)) << screen_reader->dump();
  EXPECT_TRUE(screen_reader->find(kAddMessage));
  auto code = field();
  ASSERT_TRUE(code);
  EXPECT_EQ(code->text, "SILENT0001");

  auto failed = dialog_status(kLookupFailed, 45s);
  ASSERT_TRUE(failed) << screen_reader->dump();
  EXPECT_TRUE(drawn_in(picture_with(*failed, kFailureRed), *failed, kFailureRed));
  // Unlocked again: the field takes keys.
  key("BackSpace");
  EXPECT_TRUE(wait_until([&] { return (code = field()) && code->text == "SILENT000"; }, 5s));
}

// In LAN-only mode the pairing code is refused with the notice, which OK takes away; an identity
// service whose port is closed fails the lookup in red.
TEST_F(Dialogs, LanOnlyRefusesThePairingCodeAndAClosedServiceFailsTheLookup) {
  std::string closed;
  in_namespace(ns, [&] { closed = fakes::closed_port_url(); });
  start("zh-CN", "light", {{"connectionMode", "lan"}, {"sendRendezvous", closed}});
  open_page("接收");
  ASSERT_TRUE(click("使用配对码接收", kRolePushButton)) << screen_reader->dump();
  ASSERT_TRUE(screen_reader->wait_for(kPairingMessage)) << screen_reader->dump();
  type("abc123");
  key("Return");
  constexpr const char* kLanOnly = "仅局域网模式不能使用远程配对码接收。";
  ASSERT_TRUE(screen_reader->wait_for(kLanOnly)) << screen_reader->dump();
  EXPECT_FALSE(screen_reader->find(kPairingMessage));
  picture("dialogs_notice_lan_only_light_zh");
  ASSERT_TRUE(click("确定", kRolePushButton)) << screen_reader->dump();
  EXPECT_TRUE(screen_reader->wait_gone(kLanOnly)) << screen_reader->dump();
  for (auto& args : children())
    EXPECT_EQ(std::find(args.begin(), args.end(), "--claim"), args.end());

  open_page("发送");
  ASSERT_TRUE(click("添加常用设备", kRolePushButton)) << screen_reader->dump();
  ASSERT_TRUE(screen_reader->wait_for(kAddMessage)) << screen_reader->dump();
  type("CLOSED0001");
  key("Return");
  auto failed = dialog_status(kLookupFailed, 30s);
  ASSERT_TRUE(failed) << screen_reader->dump();
  EXPECT_TRUE(drawn_in(picture_with(*failed, kFailureRed), *failed, kFailureRed));
}

}  // namespace
