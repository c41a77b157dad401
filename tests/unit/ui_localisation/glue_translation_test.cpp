/*
 * Checks how Chinese source texts become texts of the window language: direct lookup, templates
 * filled with values, and finished Chinese texts matched back to their template when shown.
 * Further tests cover the parts underneath, namely template matching and order, the reading of
 * catalogs, and the choice of the system language. The lookups work on tables shared by the whole
 * process, which is why one test calls them from several threads. The system language is read once
 * per process, so its cases start this same program again as a child.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "ui/localisation/localisation.h"

namespace {

using Values = std::vector<std::string>;

// A source without a translation comes back unchanged, not empty. Settings are normalised before
// the lookup, so "DE-at" finds the German catalog and "zh_TW" the Chinese source text itself.
TEST(UiText, FixedTextsByLanguage) {
  const std::tuple<std::string, std::string, std::string> cases[] = {
      // language or setting, source, shown
      {"fr", "全部", "Tout"},
      {"zh-CN", "全部", "全部"},
      {"zh_TW", "全部", "全部"},
      {"en", "就绪", "Ready"},
      {"DE-at", "就绪", "Bereit"},
      {"klingon", "就绪", "Ready"},  // unsupported settings count as English
      {"", "就绪", "Ready"},
      {"ja", "不在目录中的文本", "不在目录中的文本"},
      {"ko", "", ""},
  };
  for (const auto& [language, source, shown] : cases)
    EXPECT_EQ(ui::ui_text(language, source), shown) << language << " " << source;
}

TEST(UiFormat, TranslatesBeforeFilling) {
  EXPECT_EQ(
      ui::ui_format("en", "共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个", Values{"12", "5", "7"}),
      "5 of 12 files complete · 7 remaining");
  // A value that looks like a placeholder is inserted as plain text: "{1}" must not be taken for a
  // second slot and filled again.
  EXPECT_EQ(ui::ui_format("zh-CN", "发送给 {0}", Values{"{1}"}), "发送给 {1}");
}

TEST(UiTextForDisplay, TextsWithRunTimeValues) {
  // A whole-text lookup comes before template matching, and values are carried over as they stand.
  // So "接收自 就绪" keeps its Chinese value although "就绪" alone has a translation, and a bare template
  // yields the translated template with its placeholders still open.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      // language, text, shown
      {"en", "接收自 Alice 的 Mac", "Received from Alice 的 Mac"},  // the value stays untranslated
      {"en", "接收自 ", "Received from "},  // the whole text is a key: no template match
      {"en", "接收自 就绪", "Received from 就绪"},
      {"fr", "暂存 报告.pdf：1.0 MB / 2.0 MB", "Dépôt 报告.pdf : 1.0 MB / 2.0 MB"},
      {"en", "共 3 项 · 约 1.5 KB", "3 items · about 1.5 KB"},
      {"en", "共 {0} 项 · 约 {1}", "{0} items · about {1}"},
      {"de", "发送成功", "Senden abgeschlossen"},
      {"zh-CN", "接收自 Alice", "接收自 Alice"},
      {"en", "完全不在目录中", "完全不在目录中"},
      // The literal that ends the template occurs twice: the value stops at the first and text
      // remains, so the template does not match.
      {"en", "已删除 3 条历史记录，已删除 4 条历史记录",
       "已删除 3 条历史记录，已删除 4 条历史记录"},
  };
  for (const auto& [language, text, shown] : cases)
    EXPECT_EQ(ui::ui_text_for_display(language, text), shown) << language << " " << text;
}

TEST(MatchTemplate, ValuesRunToTheFirstOccurrenceOfTheNextLiteral) {
  using Match = std::optional<Values>;
  // Values are returned by placeholder number and not by position: "B then A" against "{1} then
  // {0}" gives A, then B. In "a-b-c" the first value ends at the first dash and the last
  // placeholder takes the rest, "b-c". A missing literal, text left over after the final literal,
  // or a template without placeholders gives no match.
  const std::tuple<std::string, std::string, Match> cases[] = {
      // text, template, values
      {"接收自 Bob", "接收自 {0}", Values{"Bob"}},
      {"a-b-c", "{0}-{1}", Values{"a", "b-c"}},
      {"xy", "{0}{1}", Values{"xy", ""}},  // adjacent placeholders: the first takes the rest
      {"B then A", "{1} then {0}", Values{"A", "B"}},
      {"发送到 X 了", "发送到 {}", Values{"X 了"}},
      {"前缀 X 后缀 余下", "前缀 {0} 后缀", std::nullopt},
      {"另一个 X", "接收自 {0}", std::nullopt},
      {"没有占位符", "没有占位符", std::nullopt},
      {"a-b", "{0}-{1}-{2}", std::nullopt},
  };
  for (const auto& [text, source, values] : cases)
    EXPECT_EQ(ui::match_template(text, source), values) << text << " / " << source;
}

TEST(UiTemplates, LongestSourceFirstThenByBytes) {
  const auto& templates = ui::ui_templates("en");
  // Without this floor an empty or nearly empty table would pass the loops below without checking
  // anything.
  ASSERT_GT(templates.size(), 50u);
  for (size_t i = 1; i < templates.size(); ++i) {
    const auto& a = templates[i - 1].source;
    const auto& b = templates[i].source;
    // Sizes are in bytes, and equal sizes fall back to byte order. Since neither side of the
    // condition holds for two equal sources, a duplicate template fails here too.
    EXPECT_TRUE(a.size() > b.size() || (a.size() == b.size() && a < b)) << a << " / " << b;
  }
  for (const auto& entry : templates)
    EXPECT_FALSE(ui::translation_placeholders(entry.source).empty());
  // Chinese is the source language, so there is nothing to match and translate.
  EXPECT_TRUE(ui::ui_templates("zh-CN").empty());
}

// The computed-once tables are built by the first of many threads and shared by all.
TEST(UiTemplates, FirstUseFromManyThreadsSeesOneTable) {
  // The slots exist before the threads start and each thread writes only its own, so no lock is
  // needed; joining all threads comes before the first read.
  std::vector<const void*> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      // The address is kept, not the content: equal addresses show that all threads got the one
      // table and not equal copies. The index is captured by value because the loop goes on
      // changing its own.
      seen[i] = &ui::ui_templates("ko");
      EXPECT_EQ(ui::ui_text_for_display("ko", "接收自 X"), "X에서 받음");
    });
  for (auto& t : threads) t.join();
  for (const void* p : seen) EXPECT_EQ(p, seen.front());
}

TEST(UiCatalogs, RefusesWhatIsNotAFlatTextObject) {
  const std::pair<std::string, std::string> cases[] = {
      // JSON text, end of the error
      {R"({"全部": "Tous", "全部": "Toutes"})", "duplicate key \"全部\""},
      {R"({"全部": 3})", "translation of \"全部\" is not a text"},
      {R"(["全部"])", "not a JSON object"},
      {R"({"全部": )", ""},
  };
  for (const auto& [text, ending] : cases) {
    // The views point into the strings of the case table, which outlive the call.
    const std::pair<std::string_view, std::string_view> sources[] = {{"it", text}};
    auto built = ui::ui_catalogs(sources);
    // Has to stop the test on failure, since the error read next exists only when the build was
    // refused.
    ASSERT_FALSE(built) << text;
    // The chain runs from the outside in: first the language, then what was expected, last the
    // reason. Only the two ends are compared, so the wording between them may change.
    std::string chain = built.error().chain();
    EXPECT_TRUE(chain.starts_with("it, UI translation catalog must be valid JSON: ")) << chain;
    EXPECT_TRUE(chain.ends_with(ending)) << chain;
  }
  // Equal keys in nested values are no concern of the catalog.
  const std::pair<std::string_view, std::string_view> fine[] = {{"it", R"({"a": "x", "b": "y"})"}};
  EXPECT_TRUE(ui::ui_catalogs(fine));
}

// English texts that are given for glue texts, word for word.
TEST(EnglishCatalog, GivenEnglishTexts) {
  // Placeholders may change their order in the translation: "共 {0} 个文件 · 已完成 {1} 个…" becomes "{1}
  // of {0} files complete…", so values must be filled by number. These are the general forms; the
  // singular forms are no part of this table.
  const std::pair<std::string, std::string> given[] = {
      {"全部", "All"},
      {"就绪", "Ready"},
      {"接收自 {0}", "Received from {0}"},
      {"共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个", "{1} of {0} files complete · {2} remaining"},
      {"已从“发送到”添加 {0} 个项目，请选择设备后发送。",
       "Added {0} item(s) from Send to RarorUvud. Choose a device to continue."},
      {"已添加 {0} 个文件，共 {1}", "Added {0} files, {1} total"},
      {"自定义：{0}", "Custom: {0}"},
      {"正在计算过滤结果…", "Calculating filter results…"},
      {"未使用过滤规则，文件夹内的文件会全部发送。",
       "No filter is active. All files in the folders will be sent."},
      {"没有文件被排除。", "No files are excluded."},
      {"已排除 {0} 个文件 · {1}", "Excluded {0} files · {1}"},
      {"共 {0} 个待确认任务 · {1} 个传输正在进行中",
       "{0} pending requests · {1} transfers in progress"},
      {"共 {0} 条历史记录，发送 {1} 条，接收 {2} 条",
       "{0} history entries: {1} sent, {2} received"},
      {"共 {0} 项 · 约 {1}", "{0} items · about {1}"},
      {"文本 {0} 字节  ·  图片 {1} 张  ·  文件夹 {2} 个  ·  文件 {3} 个  ·  共 {4}  ·  "
       "单次传输上限 {5}",
       "Text {0} bytes · Images {1} · Folders {2} · Files {3} · Total {4} · Per-transfer limit "
       "{5}"},
      {"有效期 {0} 小时 · 单件不超过 {1} · 剩余空间 {2}",
       "Expires in {0} hours · per-item limit {1} · space left {2}"},
      {"发送成功", "Send complete"},
      {"接收方取消", "Cancelled by receiver"},
      {"发送方取消", "Cancelled by sender"},
      {"经暂存", "Via staging"},
      {"暂存", "Staging"},
      {"文件夹", "Folder"},
      {"文本", "Text"},
      {"文本消息", "Text message"},
      {"暂存包", "Staging package"},
      {"发送给 {0}", "Sent to {0}"},
      {"发送到暂存", "Send to staging"},
      {"中继发送中", "Sending through relay"},
      {"中继接收中", "Receiving through relay"},
      {"传输中", "In progress"},
      {"今天", "Today"},
      {"昨天", "Yesterday"},
      {"更早", "Earlier"},
      {"正在取消…", "Canceling…"},
      {"正在检查更新…", "Checking for updates…"},
      {"正在准备更新…", "Preparing the update…"},
      {"正在刷新附近设备…", "Refreshing nearby devices…"},
      {"选择要发送的文件", "Choose files to send"},
      {"选择要发送的文件夹", "Choose a folder to send"},
      {"选择接收目录", "Choose the receive folder"},
      {"取消请求等待 {0} 秒仍未完成，已强制结束并归档传输任务：{1}",
       "Cancel timed out after {0}s. Transfer stopped and archived: {1}"},
      {"图片已保存到所选文件。", "Image saved to the selected file."},
      {"图片已复制到剪贴板。", "Image copied to the clipboard."},
      {"无法加载这张历史图片。", "Could not load this history image."},
      {"已暂存 · 等待对方取件（剩余 {0}） · 仅对方可取",
       "Staged, waiting for the recipient, {0} left, only their device can retrieve it"},
      {"使用配对码 {0}", "Receive with code {0}"},
      {"发送失败：{}，查看历史和日志", "Send failed: {}. See history and the log"},
      {"接收方拒绝接收：{}", "Receiver declined: {}"},
  };
  const auto* english = ui::ui_catalog("en");
  ASSERT_NE(english, nullptr);
  for (const auto& [source, text] : given) {
    auto found = english->find(source);
    // Stops before `found` is dereferenced; a missing key would otherwise read the end iterator.
    ASSERT_NE(found, english->end()) << source;
    EXPECT_EQ(found->second, text) << source;
  }
}

// The system's preferred languages are read once per process, so each case runs in a child with
// its own environment.
TEST(SystemLanguage, FromTheChildsEnvironment) {
  // LANGUAGE is a list in order of preference, separated by colons. The first supported entry
  // wins: "pt_BR:de_DE" passes over Portuguese and gives "de", while "xx" leaves nothing and falls
  // back to English.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      // LANGUAGE, LANG, code
      {"ko:fr", "C", "ko"},
      {"xx", "C", "en"},
      {"pt_BR:de_DE", "C", "de"},
      {"zh_TW", "C", "zh-CN"},
  };
  for (const auto& [language, lang, code] : cases) {
    test_support::ProcessSpec spec;
    // The link names the running executable, so the child is this same test program wherever it
    // was built.
    spec.program = std::filesystem::read_symlink("/proc/self/exe").string();
    // GoogleTest passes over tests with the DISABLED_ prefix unless this flag is given; the filter
    // keeps the child from running anything else, including the parent test, which would start
    // children again.
    spec.args = {"--gtest_also_run_disabled_tests",
                 "--gtest_filter=SystemLanguage.DISABLED_PrintsTheSystemLanguage"};
    spec.env["LANGUAGE"] = language;
    spec.env["LANG"] = lang;
    // LC_ALL and LC_MESSAGES rank above LANG, so values inherited from the caller's environment
    // must not decide the result.
    spec.env["LC_ALL"] = std::nullopt;
    spec.env["LC_MESSAGES"] = std::nullopt;
    auto result = test_support::run_process(spec);
    ASSERT_EQ(result.exit_status, 0) << result.out << result.err;
    // A child whose filter matches no test can also exit with 0, so the printed line is the real
    // proof. The brackets mark where the code ends, so a longer code that starts the same way does
    // not pass.
    EXPECT_NE(result.out.find("system language: [" + code + "]"), std::string::npos)
        << language << "\n"
        << result.out;
  }
}

// Run only as the child of the test above.
TEST(SystemLanguage, DISABLED_PrintsTheSystemLanguage) {
  std::printf("system language: [%s]\n", ui::system_language().c_str());
  // The setting "system" is recognised despite capitals and surrounding blanks, and resolves to
  // the detected language.
  EXPECT_EQ(ui::normalized_language(" System "), ui::system_language());
}

}  // namespace
