// The staging send's own rules: user texts of failures, the remaining time, the expiry and retry
// of history records, the package items, and the refusals that start nothing.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "fakes/fake_rendezvous.h"
#include "fakes/fake_staging.h"
#include "ui/dispatch/poll_events.h"
#include "ui/staging_send/staging_send.h"
#include "ui/values/format.h"
#include "unit/ui_staging_send/fixture.h"

namespace staging_send_test {
namespace {

using ui::ContentKind;
using Form = staging::StagingPackageInput::Form;

TEST(StagingFailureMessage, FindsTheFirstWordOfTheTableInTheWholeChain) {
  struct Case {
    const char* error;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"staging_source_too_large:30000000000:21474836480",
       "暂存功能不能超过总大小 " + ui::format_bytes(21474836480ull)},
      {"upload failed: staging_source_too_large:x:30000000000:1024: later",
       "暂存功能不能超过总大小 " + ui::format_bytes(1024)},
      {"STAGING_SOURCE_TOO_LARGE:1:2", "暂存发送失败：STAGING_SOURCE_TOO_LARGE:1:2"},
      {"staging upload request failed: 403 Forbidden Sender_Quota_Exceeded",
       "本设备暂存件已达上限，请等对方取件后再试。"},
      {"staging upload request failed: 403 Forbidden quota_exceeded",
       "暂存空间已满，请稍后重试或直接发送给在线设备。"},
      {"quota_exceeded: staging space is not sufficient",
       "暂存空间已满，请稍后重试或直接发送给在线设备。"},
      {"encrypted staging upload failed: 411 Length Required",
       "暂存存储服务拒绝了上传请求，请检查网络或稍后重试。"},
      {"staging upload request failed: 404 Not Found receiver_not_found",
       "对方身份码未注册，无法暂存。"},
      {"staging_disabled", "服务器暂存功能当前不可用，请稍后重试。"},
      {"409 Conflict size_mismatch", "暂存上传未完整完成，请重新发送。"},
      {"bad_hash", "暂存请求信息无效，请检查身份设置后重试。"},
      {"500 Internal Server Error internal", "暂存服务器发生错误，请稍后重试。"},
      {"connection refused", "暂存发送失败：connection refused"},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::staging_failure_message(c.error), c.message) << c.error;
}

TEST(StagingRemaining, CountsAStartedSecondWhole) {
  struct Case {
    uint64_t ms;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0, "0 秒"},
      {1, "1 秒"},
      {59'001, "1 分钟"},
      {3'599'000, "59 分钟"},
      {3'599'001, "1 小时 0 分"},
      {5'400'000, "1 小时 30 分"},
      {UINT64_MAX, "5124095576030 小时 25 分"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui::format_staging_remaining("zh-CN", c.ms), c.text) << c.ms;
}

ui::TransferRecord staging_record(std::string location, std::vector<ui::HistoryItemRecord> items) {
  ui::TransferRecord record;
  record.kind = "staging";
  record.direction = ui::TransferDirection::Sent;
  record.location = std::move(location);
  record.items = std::move(items);
  return record;
}

TEST(StagingRecords, ExpiryAndRetryFollowTheLocationAndTheItemsOnDisk) {
  test_support::TempDir dir;
  const std::string present = dir / "present.bin";
  test_support::write_file(present, "x");
  const std::string missing = dir / "missing.bin";
  const ui::HistoryItemRecord file{"present.bin", "", "file", present, ""};
  const ui::HistoryItemRecord gone{"missing.bin", "", "file", missing, ""};
  const ui::HistoryItemRecord text{"文本消息", "", "text", "", "hi"};
  const ui::HistoryItemRecord pathless_image{"a.png", "", "clipboard-image", "", ""};
  struct Case {
    const char* name;
    ui::TransferRecord record;
    uint64_t expiry;
    bool retry_at_1000;
  };
  ui::TransferRecord batch = staging_record(R"({"expires_at_ms":500})", {file});
  batch.kind = "batch";
  const std::vector<Case> cases = {
      {"expired, file present", staging_record(R"({"expires_at_ms":1000,"id":"a"})", {file}), 1000,
       true},
      {"not yet expired", staging_record(R"({"expires_at_ms":1001})", {file}), 1001, false},
      {"file missing", staging_record(R"({"expires_at_ms":5})", {file, gone}), 5, false},
      {"image without a path", staging_record(R"({"expires_at_ms":5})", {pathless_image}), 5,
       false},
      {"only a text", staging_record(R"({"expires_at_ms":5})", {text}), 5, true},
      {"no items", staging_record(R"({"expires_at_ms":5})", {}), 5, false},
      {"location not JSON", staging_record("somewhere", {file}), 0, true},
      {"negative expiry", staging_record(R"({"expires_at_ms":-5})", {file}), 0, true},
      {"expiry as text", staging_record(R"({"expires_at_ms":"5"})", {file}), 0, true},
      {"not a staging record", batch, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::staging_expiry_ms(c.record), c.expiry) << c.name;
    EXPECT_EQ(ui::staging_history_can_retry(c.record, 1000), c.retry_at_1000) << c.name;
  }
}

using StagingContentTest = StagingState;

std::vector<std::string> names_of(const ui::StagingContent& content) {
  std::vector<std::string> names;
  for (const auto& item : content.items) names.push_back(item.archive_name);
  return names;
}

TEST_F(StagingContentTest, ItemsAreNamedAsThePackageKeepsThem) {
  fs::path reserved = file("in/__KAVRI_TEXT", "reserved");
  fs::path plain = file("in/report.pdf", "pdf");
  fs::path folder = fs::path(source.path()) / "Photos";
  file("Photos/b.txt", "b");
  file("Photos/A.txt", "a");
  file("Photos/Sub/c.txt", "c");
  fs::create_symlink(plain, folder / "link.pdf");
  const std::string image_path = (fs::path(data.path()) / "memory-payloads/clipboard-image-1.png");
  std::vector<ui::Attachment> list = {
      attachment(reserved, ContentKind::File),
      attachment(plain, ContentKind::File),
      attachment(folder, ContentKind::Folder),
      in_memory("/virtual/notes", ContentKind::Text, "note one"),
      in_memory("/virtual/notes.md", ContentKind::Text, "# two"),
      in_memory(image_path, ContentKind::Image, "PNGBYTES"),
  };
  auto built = ui::build_staging_content(state, "  hi ", list);
  ASSERT_TRUE(std::holds_alternative<ui::StagingContent>(built)) << std::get<ui::Wording>(built);
  const auto& content = std::get<ui::StagingContent>(built);
  EXPECT_EQ(
      names_of(content),
      (std::vector<std::string>{"__kavri_text/text-1.txt", "__kavri_user__/__KAVRI_TEXT",
                                "report.pdf", "Photos", "Photos/A.txt", "Photos/b.txt",
                                "Photos/Sub", "Photos/Sub/c.txt", "__kavri_text/notes.txt",
                                "__kavri_text/notes.md", "__kavri_images/clipboard-image-1.png"}));
  EXPECT_EQ(content.items[0].form, Form::Bytes);
  EXPECT_EQ(std::string(content.items[0].bytes.begin(), content.items[0].bytes.end()), "  hi ");
  EXPECT_EQ(content.items[2].form, Form::File);
  EXPECT_EQ(content.items[2].source, plain);
  EXPECT_EQ(content.items[3].form, Form::Folder);
  EXPECT_EQ(content.items[10].form, Form::Bytes);
  // A folder travels in the package only; the history lists the rest.
  const std::vector<ui::HistoryItemRecord> records = {
      {"文本消息", "", "text", "", "  hi "},
      {"__KAVRI_TEXT", "", "file", reserved.string(), ""},
      {"report.pdf", "", "file", plain.string(), ""},
      {"notes", "", "text", "", "note one"},
      {"notes.md", "", "text", "", "# two"},
      {"clipboard-image-1.png", "", "clipboard-image", image_path, ""},
  };
  EXPECT_EQ(content.records, records);
}

TEST_F(StagingContentTest, BlankTextIsLeftOutAndMissingSourcesRefuse) {
  fs::path present = file("one.txt", "1");
  auto only_file =
      ui::build_staging_content(state, "  \n ", {attachment(present, ContentKind::File)});
  ASSERT_TRUE(std::holds_alternative<ui::StagingContent>(only_file));
  EXPECT_EQ(names_of(std::get<ui::StagingContent>(only_file)), std::vector<std::string>{"one.txt"});

  const fs::path gone = fs::path(source.path()) / "gone";
  struct Case {
    ui::Attachment item;
    const char* refusal;
  };
  const std::vector<Case> cases = {
      {attachment(gone, ContentKind::File), "找不到要暂存的文件，请重新添加后重试。"},
      {attachment(source.path(), ContentKind::File), "找不到要暂存的文件，请重新添加后重试。"},
      {attachment(gone, ContentKind::Folder), "找不到要暂存的文件夹，请重新添加后重试。"},
      {attachment(present, ContentKind::Folder), "找不到要暂存的文件夹，请重新添加后重试。"},
      {attachment(gone, ContentKind::Image), "找不到要暂存的图片，请重新添加后重试。"},
  };
  for (const auto& c : cases) {
    auto built = ui::build_staging_content(state, "text", {c.item});
    ASSERT_TRUE(std::holds_alternative<ui::Wording>(built)) << c.item.path;
    EXPECT_EQ(std::get<ui::Wording>(built), c.refusal) << c.item.path;
  }
  auto unreadable = ui::build_staging_content(state, "", {attachment(gone, ContentKind::Text)});
  ASSERT_TRUE(std::holds_alternative<ui::Wording>(unreadable));
  EXPECT_TRUE(std::get<ui::Wording>(unreadable).source_text().starts_with("暂存内容打包失败："));
}

TEST_F(StagingContentTest, AnUnreadableFolderStopsThePackage) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  fs::path folder = fs::path(source.path()) / "Top";
  file("Top/Locked/secret.txt", "s");
  fs::permissions(folder / "Locked", fs::perms::none);
  auto built = ui::build_staging_content(state, "", {attachment(folder, ContentKind::Folder)});
  fs::permissions(folder / "Locked", fs::perms::owner_all);
  ASSERT_TRUE(std::holds_alternative<ui::Wording>(built));
  EXPECT_TRUE(std::get<ui::Wording>(built).source_text().starts_with(
      "暂存内容打包失败：read staging folder " + (folder / "Locked").string()))
      << std::get<ui::Wording>(built);
}

using StartStaging = StagingState;

TEST_F(StartStaging, RefusalsSetTheirNoticeAndStartNothing) {
  fs::path present = file("one.txt", "1");
  struct Case {
    const char* name;
    std::function<void(ui::AppState&)> change;
    std::string text;
    const char* notice;
  };
  const std::vector<Case> cases = {
      {"LAN device selected", [](ui::AppState& s) { s.selected_device = "peer-1"; }, "hi",
       "暂存发送只支持已添加的常用设备。"},
      {"favourite removed", [](ui::AppState& s) { s.favorites.clear(); }, "hi",
       "常用设备已删除，请重新选择。"},
      {"identity changed", [](ui::AppState& s) { s.favorites.begin()->second.needs_repair = true; },
       "hi", "远端身份已变化，请重新配对。"},
      {"staging not offered", [](ui::AppState& s) { s.staging_capabilities = {}; }, "hi",
       "服务器暂存功能当前不可用，请稍后重试。"},
      {"only blanks", [](ui::AppState& s) { s.attachments.clear(); }, " \t ",
       "请先添加要暂存发送的内容。"},
      {"file gone", [&](ui::AppState& s) { s.attachments[0].path += ".gone"; }, "",
       "找不到要暂存的文件，请重新添加后重试。"},
      {"no own code", [](ui::AppState& s) { s.settings.erase("remoteReceiveCode"); }, "hi",
       "本机远程接收身份尚未就绪，请稍后重试。"},
      {"short token",
       [](ui::AppState& s) { s.settings["remoteReceiveToken"] = std::string(47, 'a'); }, "hi",
       "本机远程接收身份尚未就绪，请稍后重试。"},
      {"token not hex",
       [](ui::AppState& s) { s.settings["remoteReceiveToken"] = std::string(47, 'a') + "g"; }, "hi",
       "本机远程接收身份尚未就绪，请稍后重试。"},
  };
  for (const auto& c : cases) {
    SetUp();
    state.attachments = {attachment(present, ContentKind::File)};
    c.change(state);
    const auto before = state.attachments.size();
    EXPECT_FALSE(ui::start_staging_send(state, c.text)) << c.name;
    EXPECT_EQ(state.notice, c.notice) << c.name;
    EXPECT_FALSE(state.staging_upload_active) << c.name;
    EXPECT_EQ(state.staging_upload_id, 0u) << c.name;
    EXPECT_FALSE(state.staging_task_id) << c.name;
    EXPECT_TRUE(state.send_tasks.empty()) << c.name;
    EXPECT_EQ(state.attachments.size(), before) << c.name;
  }
}

TEST_F(StartStaging, ASecondPressWhileOneRunsDoesNothing) {
  DisabledStaging off;
  state.settings["sendRendezvous"] = off.service.url();
  fs::path present = file("one.txt", "1");
  state.attachments = {attachment(present, ContentKind::File)};
  state.staging_upload_id = UINT64_MAX;

  ASSERT_TRUE(ui::start_staging_send(state, "hi")) << state.notice;
  // The generation wraps past 0.
  EXPECT_EQ(state.staging_upload_id, 1u);
  EXPECT_EQ(state.staging_task_id, "staging:1");
  EXPECT_TRUE(state.staging_upload_active);
  EXPECT_EQ(state.staging_percent, 0u);
  EXPECT_EQ(state.staging_work_status, "正在打包并加密暂存内容");
  EXPECT_EQ(state.staging_sources, std::vector<fs::path>{present});
  ASSERT_TRUE(state.staging_cancel);
  EXPECT_FALSE(state.staging_cancel->load());
  EXPECT_EQ(state.attachments.size(), 1u) << "the list waits for the result";
  ASSERT_EQ(state.send_tasks.size(), 1u);
  const ui::TransferTask& task = state.send_tasks[0];
  EXPECT_EQ(task.group, "staging:1");
  EXPECT_EQ(task.title, "暂存包");
  EXPECT_EQ(task.partner, "Laptop");
  EXPECT_EQ(task.status, ui::TaskStatus::PackagingStaging);
  EXPECT_EQ(task.method, ui::TransferRoute::Staging);
  EXPECT_EQ(task.started_at_ms, wall_ms);

  state.notice.clear();
  EXPECT_FALSE(ui::start_staging_send(state, "hi"));
  EXPECT_EQ(state.notice, "");
  EXPECT_EQ(state.send_tasks.size(), 1u);

  auto events = wait_for_result();
  ASSERT_FALSE(events.empty());
  auto& result = std::get<ui::UiEvent::StagingSendResult>(events.back().value);
  EXPECT_EQ(result.upload_id, 1u);
  EXPECT_FALSE(result.cancelled);
  EXPECT_EQ(std::get<std::string>(result.outcome), "staging_disabled");
  EXPECT_EQ(result.target_label, "Laptop");
  EXPECT_EQ(result.receiver_endpoint_id, kEndpoint);
  ui::handle_staging_result(state, std::move(result));
  EXPECT_EQ(state.notice, "服务器暂存功能当前不可用，请稍后重试。");
  EXPECT_FALSE(state.staging_upload_active);
}

}  // namespace
}  // namespace staging_send_test
