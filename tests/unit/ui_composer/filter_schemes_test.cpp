// Folder-filter schemes driven from the main window's callbacks, and the background preview.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>

#include "composer_fixture.h"
#include "support/threads.h"
#include "ui/callbacks/handlers.h"
#include "ui/composer/filter_schemes.h"
#include "ui/composer/send_list.h"
#include "ui/localisation/localisation.h"
#include "ui/publishing/publish.h"
#include "ui/settings/settings_file.h"
#include "ui/state/state_cell.h"
#include "ui/windows/windows.h"

namespace composer_test {
namespace {

class Schemes : public Composer {
 protected:
  void SetUp() override {
    Composer::SetUp();
    state.settings["folderFilterEditorSelected"] = "source";
    ui::set_editor_filter_draft(state, ui::filter_profile_rules(state, "source"));
    auto created = ui::AppWindow::create();
    ASSERT_TRUE(created) << created.error().report();
    window = *created;
    shared = std::make_shared<ui::StateCell>(std::move(state));
    ui::bind_folder_filter_callbacks(*window, shared);
  }
  std::string setting(const char* key) {
    auto borrow = shared->borrow();
    return borrow->setting(key);
  }
  std::string status() { return shared->borrow()->status_text.source_text(); }
  void publish() {
    auto borrow = shared->borrow();
    ui::publish_folder_filters(*window, *borrow,
                               ui::normalized_language(borrow->setting("language")));
  }

  std::shared_ptr<ui::AppWindow> window;
  ui::SharedState shared;
};

TEST_F(Schemes, SavingRenamingAndDeletingThroughTheCallbacks) {
  window->invoke_folder_filter_edited("Build, build; .GIT", "", "*.o");
  EXPECT_EQ(shared->borrow()->folder_filter_draft.rules,
            (ui::FolderFilterRules{{"Build", ".GIT"}, {}, {"*.o"}}));
  // Editing the built-in "source" scheme stores an override.
  auto overrides = nlohmann::json::parse(setting("folderFilterOverrides"));
  EXPECT_EQ(overrides["source"]["folders"], nlohmann::json({"Build", ".GIT"}));

  window->invoke_folder_filter_save_profile("  work  ");
  EXPECT_EQ(status(), "过滤规则集已保存。");
  auto profiles = nlohmann::json::parse(setting("folderFilterProfiles"));
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0]["name"], "work");
  EXPECT_EQ(setting("folderFilterEditorSelected"), profiles[0]["id"].get<std::string>());
  EXPECT_EQ(setting("folderFilterSelected"), "none");
  const std::string saved = ui::load_settings(ui::settings_file_path(shared->borrow()->data_dir))
                                .settings.at("folderFilterProfiles");
  EXPECT_EQ(saved, setting("folderFilterProfiles"));
  EXPECT_NE(
      saved.find(R"("rules":{"folders":["Build",".GIT"],"extensions":[],"patterns":["*.o"]})"),
      std::string::npos);

  for (const char* name : {"Work", "   "}) {
    window->invoke_folder_filter_save_profile(name);
    EXPECT_EQ(status(), "无法保存规则集，请检查名称是否为空或重复。") << name;
  }
  EXPECT_EQ(nlohmann::json::parse(setting("folderFilterProfiles")).size(), 1u);

  window->invoke_folder_filter_update_profile();
  EXPECT_EQ(status(), "过滤规则集已更新。");

  // Choosing the custom scheme for sending, then deleting it.
  window->invoke_folder_filter_profile_selected("自定义：work");
  EXPECT_EQ(setting("folderFilterSelected"), profiles[0]["id"].get<std::string>());
  window->invoke_folder_filter_delete_profile();
  EXPECT_EQ(status(), "过滤规则集已删除。");
  EXPECT_EQ(setting("folderFilterSelected"), "none");
  EXPECT_EQ(setting("folderFilterEditorSelected"), "source");
  window->invoke_folder_filter_delete_profile();
  EXPECT_EQ(status(), "只能删除自定义规则集。");
  window->invoke_folder_filter_update_profile();
  EXPECT_EQ(status(), "内置规则集不能直接修改，请另存为新规则集。");
}

TEST_F(Schemes, SelectionsAndRestore) {
  window->invoke_folder_filter_editor_profile_selected("文档");
  EXPECT_EQ(setting("folderFilterEditorSelected"), "documents");
  window->invoke_folder_filter_restore_profile();
  EXPECT_EQ(status(), "当前方案没有需要恢复的修改。");
  window->invoke_folder_filter_edited("", ".tmp", "");
  publish();
  EXPECT_TRUE(window->get_folder_filter_modified());

  // "none" for sending leaves the editor alone; "documents" sends with the edited rules.
  window->invoke_folder_filter_profile_selected("不过滤");
  EXPECT_EQ(setting("folderFilterEditorSelected"), "documents");
  window->invoke_folder_filter_profile_selected("文档");
  EXPECT_EQ(ui::active_folder_filter(*shared->borrow()), (ui::FolderFilterRules{{}, {".tmp"}, {}}));
  window->invoke_folder_filter_profile_selected("no such label");
  EXPECT_EQ(setting("folderFilterSelected"), "documents");

  window->invoke_folder_filter_restore_profile();
  EXPECT_EQ(status(), "已恢复内置方案默认规则。");
  EXPECT_EQ(ui::active_folder_filter(*shared->borrow()),
            ui::built_in_filter_profile("documents")->rules);
  publish();
  EXPECT_FALSE(window->get_folder_filter_modified());
  EXPECT_EQ(window->get_folder_filter_profile(), "文档");
  EXPECT_EQ(window->get_folder_filter_profiles(),
            (QStringList{"不过滤", "源代码", "文档", "照片"}));
  EXPECT_EQ(window->get_folder_filter_editor_profiles(), (QStringList{"源代码", "文档", "照片"}));
}

TEST_F(Composer, ThreeQuickEditsGiveOnePreview) {
  // Each request waits this long, then walks the folders only if no newer request came meanwhile.
  constexpr auto kPause = std::chrono::milliseconds(250);
  write("photos/a.tmp", "12345");
  write("photos/b.jpg", "1");
  state.settings["folderFilterEditorSelected"] = "documents";
  state.settings["folderFilterSelected"] = "documents";
  ui::schedule_folder_filter_preview(state);
  ASSERT_TRUE(state.folder_preview_result);
  EXPECT_EQ(state.folder_preview_result->files_excluded, 0u);

  // An edit also writes the settings file through to disk and starts a thread, which a loaded
  // machine can hold up for longer than the pause: when each request was asked for is taken
  // around the call that asks.
  struct Asked {
    uint64_t request;
    std::chrono::steady_clock::time_point before, after;
  };
  std::vector<Asked> asked;
  auto timed = [&](const std::function<void()>& change) {
    auto before = std::chrono::steady_clock::now();
    change();
    asked.push_back({state.folder_preview_request, before, std::chrono::steady_clock::now()});
  };
  timed([&] {
    ui::add_attachment(state, (root / "photos").string(), ui::ContentKind::Folder, false, {});
  });
  for (int i = 0; i < 3; ++i) timed([&] { ui::edit_active_filter_draft(state, "", ".tmp", ""); });
  const uint64_t newest = asked.back().request;
  EXPECT_EQ(newest, state.folder_preview_request);

  std::map<uint64_t, std::vector<ui::UiEvent::FilterPreviewReady>> reports;
  auto collect = [&] {
    for (auto& event : ui::drain_events(*state.events))
      if (auto* ready = std::get_if<ui::UiEvent::FilterPreviewReady>(&event.value))
        reports[ready->request_id].push_back(*ready);
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!reports.contains(newest) && std::chrono::steady_clock::now() < deadline) {
    collect();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // An older request whose thread is still running may yet report; one whose thread has not even
  // taken its name yet starts its pause after the newest request and so never walks.
  ASSERT_TRUE(test_support::no_thread_named_within("kavri-zori-folder-filter-preview"));
  collect();

  ASSERT_EQ(reports[newest].size(), 1u);
  EXPECT_EQ(reports[newest][0].files_excluded, 1u);
  EXPECT_EQ(reports[newest][0].bytes_excluded, 5u);
  // A request's pause starts no earlier than the call asking for it, so one whose successor was
  // asked for within the pause of that call must not have walked. One followed later, when the
  // machine held an edit up, is rightly walked.
  for (size_t i = 0; i + 1 < asked.size(); ++i) {
    auto gap = asked[i + 1].after - asked[i].before;
    if (gap < kPause) {
      EXPECT_FALSE(reports.contains(asked[i].request))
          << "request " << asked[i].request << " was followed after "
          << std::chrono::duration_cast<std::chrono::milliseconds>(gap).count() << " ms";
    }
  }
}

TEST(FilterFields, SplitTrimAndDropRepeats) {
  EXPECT_EQ(ui::parse_filter_field("Build, build; .GIT"),
            (std::vector<std::string>{"Build", ".GIT"}));
  EXPECT_EQ(ui::parse_filter_field("a\r\nÄ;ä,,  b  "), (std::vector<std::string>{"a", "Ä", "b"}));
  EXPECT_TRUE(ui::parse_filter_field(" ,;\n").empty());
}

}  // namespace
}  // namespace composer_test
