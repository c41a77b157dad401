// The running application's dialogs over what it keeps on disk: renaming and unpinning a
// favourite, deleting history entries and clearing the history, and the dialog that follows an
// identity code found bound to another computer. Each is opened from its real button and
// answered with the real keyboard and pointer; the settings and history files show the outcome.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialogs_lab.h"
#include "ui/history/history_file.h"

namespace {

using namespace desktop_lab;
namespace fs = std::filesystem;

ino_t inode(const fs::path& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

using Favourites = DialogsApp;

// The card's menu renames the favourite, its name cut at 20 user-perceived characters however
// many code points the last one takes, and unpins it after the confirmation; the settings file
// is replaced as a whole each time.
TEST_F(Favourites, RenameKeepsTwentyCharactersAndUnpinRemovesTheFavourite) {
  const std::string endpoint(64, 'a');
  home.write_settings({{"favoriteDevices", nlohmann::json::array({{{"alias", "Studio"},
                                                                   {"code", "STUDIO0001"},
                                                                   {"endpoint_id", endpoint}}})
                                               .dump()}});
  start("zh-CN", "light");
  open_page("发送");
  ASSERT_TRUE(click("更多设备操作", kRolePushButton)) << screen_reader->dump();
  // The menu's row, not the dialog's title of the same words.
  ASSERT_TRUE(click("修改设备名称")) << screen_reader->dump();
  ASSERT_TRUE(screen_reader->wait_for(kNameMessage)) << screen_reader->dump();
  auto name = field();
  ASSERT_TRUE(name);
  EXPECT_EQ(name->text, "Studio");
  picture("dialogs_rename_light_zh");

  // A paste is one edit, however many code points its last character takes; typed, each code
  // point is an edit of its own, and a flag's first half is already the 21st character.
  const std::string twenty = "abcdefghijklmnopqrst", nineteen = "abcdefghijklmnopqrs";
  struct Edit {
    const char* what;
    bool paste;
    std::string text, kept;
  };
  const std::vector<Edit> edits = {
      {"a pasted flag as the 21st", true, twenty + "🇨🇳", twenty},
      {"a pasted joined sequence as the 21st", true, twenty + "👩‍💻", twenty},
      {"a pasted flag as the 20th, then more", true, nineteen + "🇨🇳x", nineteen + "🇨🇳"},
      {"a typed flag as the 21st", false, twenty + "🇨🇳", twenty},
      {"a pasted joined sequence as the 20th, then more", true, nineteen + "👩‍💻x",
       nineteen + "👩‍💻"},
  };
  const fs::path clip = fs::path(out.path()) / "clip.txt";
  for (const auto& edit : edits) {
    if (edit.paste) {
      test_support::write_file(clip, edit.text);
      EXPECT_EQ(here("xclip -selection clipboard -i < '" + clip.string() + "' > /dev/null 2>&1"),
                "");
      key("ctrl+a ctrl+v");
    } else {
      retype(edit.text);
    }
    std::optional<AccessibleNode> now;
    EXPECT_TRUE(wait_until([&] { return (now = field()) && now->text == edit.kept; }, 5s))
        << edit.what << ": " << (now ? now->text : "no field");
  }
  const ino_t before = inode(home.settings_file());
  key("Return");
  EXPECT_TRUE(screen_reader->wait_gone(kNameMessage)) << screen_reader->dump();
  std::map<std::string, std::string> saved;
  EXPECT_TRUE(wait_until([&] { return (saved = favourite_aliases(home))[endpoint] != "Studio"; }));
  EXPECT_EQ(saved, (std::map<std::string, std::string>{{endpoint, nineteen + "👩‍💻"}}));
  EXPECT_NE(inode(home.settings_file()), before);

  // Unpinning asks first; Cancel keeps the favourite, Delete removes it.
  ASSERT_TRUE(click("更多设备操作", kRolePushButton)) << screen_reader->dump();
  ASSERT_TRUE(click("取消固定此设备")) << screen_reader->dump();
  ASSERT_TRUE(screen_reader->wait_for("确认取消固定")) << screen_reader->dump();
  picture("dialogs_unpin_light_zh");
  const std::string kept = settings_text();
  ASSERT_TRUE(click("取消", kRolePushButton)) << screen_reader->dump();
  EXPECT_TRUE(screen_reader->wait_gone("确认取消固定"));
  EXPECT_EQ(settings_text(), kept);
  ASSERT_TRUE(click("更多设备操作", kRolePushButton));
  ASSERT_TRUE(click("取消固定此设备"));
  ASSERT_TRUE(screen_reader->wait_for("确认取消固定"));
  const ino_t pinned = inode(home.settings_file());
  ASSERT_TRUE(click("删除", kRolePushButton)) << screen_reader->dump();
  EXPECT_TRUE(screen_reader->wait_gone("确认取消固定"));
  EXPECT_TRUE(wait_until([&] { return favourite_aliases(home).empty(); })) << settings_text();
  EXPECT_NE(inode(home.settings_file()), pinned);
  EXPECT_FALSE(screen_reader->find("更多设备操作", kRolePushButton));
}

}  // namespace

namespace {

using History = DialogsApp;

std::vector<ui::TransferRecord> seeded_history(int count) {
  const uint64_t now = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count());
  std::vector<ui::TransferRecord> records;
  for (int i = 0; i < count; ++i) {
    ui::TransferRecord r;
    r.id = "r-" + std::to_string(i);
    r.time_ms = now - uint64_t(i + 1) * 60000;
    r.direction = i % 2 ? ui::TransferDirection::Sent : ui::TransferDirection::Received;
    r.kind = "file";
    r.title = "note " + std::to_string(i);
    r.status = "完成";
    r.success = true;
    r.peer = "Studio";
    r.item_names = {r.title};
    r.items = {{r.title, "", "file", "/nonexistent/" + r.title, ""}};
    records.push_back(std::move(r));
  }
  return records;
}

std::vector<std::string> ids(const Home& home) {
  std::vector<std::string> found;
  for (const auto& record :
       ui::parse_history_text(test_support::read_file(home.data_dir() / ui::kHistoryFileName))
           .records)
    found.push_back(record.id);
  std::sort(found.begin(), found.end());
  return found;
}

// A toast from its first sight on the screen until it is gone: what it shows, and for how long
// the screen reader saw it.
// How long a toast stayed, bounded both ways whatever the reader's own delays: at least from the
// first to the last time the reader saw it, at most from `since` (before the act that shows it) to
// the first time the reader found it gone.
struct ToastSeen {
  bool appeared = false, went = false;
  std::chrono::milliseconds at_least{0}, at_most{0};
};

ToastSeen watch_toast(AccessibilityBus& reader, const std::string& text,
                      std::chrono::steady_clock::time_point since) {
  using std::chrono::steady_clock;
  ToastSeen seen;
  auto toast = reader.wait_for(text, 0, 5s);
  if (!toast) return seen;
  seen.appeared = true;
  const auto first = steady_clock::now();
  auto last = first;
  seen.went = wait_until(
      [&] {
        if (!reader.still_showing(*toast)) return true;
        last = steady_clock::now();
        return false;
      },
      10s);
  seen.at_least = std::chrono::duration_cast<std::chrono::milliseconds>(last - first);
  seen.at_most = std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - since);
  return seen;
}

// In management mode two entries are picked and deleted, then the rest is cleared; each
// confirmation rewrites "history.tsv" and says so in a toast that goes after four seconds.
// Cancel in either dialog leaves the file as it was.
TEST_F(History, DeletingTwoEntriesAndClearingTheRestRewriteTheHistoryFile) {
  fs::create_directories(home.data_dir());
  test_support::write_file(home.data_dir() / ui::kHistoryFileName,
                           ui::history_file_text(seeded_history(4)));
  start("zh-CN", "light");
  open_page("历史");
  ASSERT_TRUE(screen_reader->wait_for("note 0")) << screen_reader->dump();
  ASSERT_TRUE(click("管理")) << screen_reader->dump();
  for (const char* title : {"note 1", "note 2"}) {
    // Each entry's selection box is a check box named by the entry's title.
    auto box = screen_reader->wait_for(title, kRoleCheckBox);
    ASSERT_TRUE(box) << screen_reader->dump();
    click(*box);
  }
  ASSERT_TRUE(click("删除所选 (2)")) << screen_reader->dump();
  ASSERT_TRUE(screen_reader->wait_for("删除所选历史记录？")) << screen_reader->dump();
  picture("dialogs_history_delete_light_zh");
  const std::string written = test_support::read_file(home.data_dir() / ui::kHistoryFileName);
  ASSERT_TRUE(click("取消", kRolePushButton));
  EXPECT_TRUE(screen_reader->wait_gone("删除所选历史记录？"));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(test_support::read_file(home.data_dir() / ui::kHistoryFileName), written);

  ASSERT_TRUE(click("删除所选 (2)")) << screen_reader->dump();
  ASSERT_TRUE(screen_reader->wait_for("删除所选历史记录？"));
  const auto deleting = std::chrono::steady_clock::now();
  ASSERT_TRUE(click("删除", kRolePushButton)) << screen_reader->dump();
  ToastSeen deleted = watch_toast(*screen_reader, "已删除 2 条历史记录", deleting);
  EXPECT_EQ(ids(home), (std::vector<std::string>{"r-0", "r-3"}));

  ASSERT_TRUE(click("清空全部")) << screen_reader->dump();
  ASSERT_TRUE(screen_reader->wait_for("清空全部历史记录？")) << screen_reader->dump();
  picture("dialogs_history_clear_light_zh");
  // The dialog's own button of that label comes after the bar's.
  std::optional<AccessibleNode> confirm;
  for (auto& node : screen_reader->showing())
    if (node.name == "清空全部" && node.role == kRolePushButton) confirm = node;
  ASSERT_TRUE(confirm) << screen_reader->dump();
  const auto clearing = std::chrono::steady_clock::now();
  click(*confirm);
  auto toast = screen_reader->wait_for("已清空 2 条历史记录", 0, 5s);
  ASSERT_TRUE(toast) << screen_reader->dump();
  picture("dialogs_toast_light_zh");
  ToastSeen cleared = watch_toast(*screen_reader, "已清空 2 条历史记录", clearing);
  EXPECT_TRUE(ids(home).empty());

  // Both toasts were there and went, neither before three seconds nor long after four.
  for (const auto* seen : {&deleted, &cleared}) {
    EXPECT_TRUE(seen->appeared);
    EXPECT_TRUE(seen->went);
    RecordProperty(seen == &deleted ? "deleted_toast_ms" : "cleared_toast_ms",
                   int(seen->at_least.count()));
    EXPECT_GE(seen->at_most, 3000ms);
    EXPECT_LE(seen->at_least, 4120ms);
  }
}

}  // namespace

namespace {

using Mismatch = DialogsApp;

constexpr const char* kMismatchTitle = "远程接收身份已清除";

size_t service_starts(const Home& home) {
  return starting_with(home.lifecycle(), "starting child process; key=lan-recv").size();
}

// An identity code that the identity service holds for another computer: the receive service
// reports it, the identity is cleared and the dialog asks what next. "稍后" only closes it; on a
// second start "重新注册新码" stores a new code without a token and starts the receive service
// again, which registers the new code afresh.
TEST_F(Mismatch, LaterOnlyClosesAndRegisterStoresANewCodeAndRestartsTheService) {
  fakes::FakeIdentity taken;
  taken.name = "Elsewhere";
  taken.endpoint_id = std::string(64, 'b');
  taken.token = "taken-token";
  taken.machine_id_hash = "another-computer";
  taken.online = true;
  rendezvous->put_identity("MISMATCH01", taken);
  const std::map<std::string, std::string> bound = {{"remoteReceiveCode", "MISMATCH01"},
                                                    {"remoteReceiveToken", "taken-token"}};

  start("zh-CN", "dark", bound);
  ASSERT_TRUE(screen_reader->wait_for(kMismatchTitle, 0, 20s)) << log_text();
  picture("dialogs_mismatch_dark_zh");
  auto settings = home.read_settings();
  const size_t starts = service_starts(home);
  ASSERT_TRUE(click("稍后", kRolePushButton)) << screen_reader->dump();
  EXPECT_TRUE(screen_reader->wait_gone(kMismatchTitle));
  std::this_thread::sleep_for(1500ms);
  auto after = home.read_settings();
  EXPECT_EQ(after["remoteReceiveCode"], settings["remoteReceiveCode"]);
  EXPECT_EQ(after["remoteReceiveToken"], settings["remoteReceiveToken"]);
  EXPECT_EQ(service_starts(home), starts);
  for (const auto& request : rendezvous->requests())
    EXPECT_FALSE(request.method == "POST" && request.path == "/identity") << request.body;
  stop();

  start("zh-CN", "light", bound);
  ASSERT_TRUE(screen_reader->wait_for(kMismatchTitle, 0, 20s)) << log_text();
  picture("dialogs_mismatch_light_zh");
  const size_t before = service_starts(home);
  rendezvous->clear_requests();
  ASSERT_TRUE(click("重新注册新码", kRolePushButton)) << screen_reader->dump();
  EXPECT_TRUE(screen_reader->wait_gone(kMismatchTitle));
  std::string code;
  EXPECT_TRUE(wait_until([&] {
    code = home.read_settings()["remoteReceiveCode"];
    return code.size() == 10;
  })) << settings_text();
  EXPECT_NE(code, "MISMATCH01");
  EXPECT_TRUE(wait_until([&] { return service_starts(home) == before + 1; })) << log_text();
  // Without a token the service registers the code anew rather than renewing it.
  EXPECT_TRUE(wait_until([&] {
    for (const auto& request : rendezvous->requests())
      if (request.method == "POST" && request.path == "/identity" &&
          request.body.find("\"" + code + "\"") != std::string::npos)
        return true;
    return false;
  })) << log_text();
  for (const auto& request : rendezvous->requests())
    if (request.path == "/identity/" + code ||
        request.body.find("\"" + code + "\"") != std::string::npos) {
      EXPECT_EQ(request.method + " " + request.path, "POST /identity");
      break;
    }
  auto registered = rendezvous->identity(code);
  ASSERT_TRUE(registered);
  EXPECT_TRUE(
      wait_until([&] { return home.read_settings()["remoteReceiveToken"] == registered->token; }));
}

}  // namespace
