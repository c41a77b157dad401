// A staging send that fails at the storage, told in the window's language: the running desktop,
// its own identity code registered with the identity service fake, stages the Send page's text
// for an offline favourite; the storage refuses the upload, and the window's notice names the
// reason with the engine's phrases in the window's words and the storage's answer as it came,
// while History keeps the window's source words.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/identity.h"
#include "dialogs_lab.h"
#include "fakes/fake_staging.h"
#include "ui/history/history_file.h"

namespace {

using namespace desktop_lab;
namespace fs = std::filesystem;

constexpr const char* kReceiverCode = "STUDQXHM23";

// The favourite's endpoint: the package is sealed to its key, which must be a real one.
std::string receiver_endpoint() {
  return *engine::identity_endpoint_id_from_secret(std::string(64, '7'));
}

class StagingFailure : public DialogsApp {
 protected:
  void SetUp() override {
    DialogsApp::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    in_namespace(ns, [&] {
      staging = std::make_unique<fakes::FakeStaging>(*rendezvous, fs::path(out.path()) / "store");
    });
    fakes::FakeIdentity receiver;
    receiver.name = "Studio";
    receiver.endpoint_id = receiver_endpoint();
    rendezvous->put_identity(kReceiverCode, receiver);
    fakes::StorageFault refused;
    refused.kind = fakes::StorageFault::Kind::Status;
    refused.status = 503;
    refused.body = "<Error><Code>SlowDown</Code></Error>";
    staging->set_storage_fault(refused);
  }
  void TearDown() override {
    DialogsApp::TearDown();
    staging.reset();
  }

  struct Words {
    std::string language, send_page, text_field, stage_button;
    // The notice's sentence and the engine's phrase for the refused upload after it.
    std::string sentence, phrase;
  };

  void stage_and_fail(const Words& words) {
    const nlohmann::json favourites = nlohmann::json::array(
        {{{"alias", "Studio"}, {"code", kReceiverCode}, {"endpoint_id", receiver_endpoint()}}});
    start(words.language, "light",
          {{"favoriteDevices", favourites.dump()},
           {"sendQuickGuideDismissed", "true"},
           {"stagingQuickGuideDismissed", "true"}});
    ASSERT_FALSE(own_identity().first.empty()) << log_text();
    ASSERT_TRUE(wait_until([&] { return !home.read_settings()["remoteReceiveToken"].empty(); }))
        << log_text();
    open_page(words.send_page);
    ASSERT_TRUE(click("Studio")) << screen_reader->dump();
    ASSERT_TRUE(click(words.text_field, kRoleText)) << screen_reader->dump();
    type("hello");
    ASSERT_TRUE(click(words.stage_button, kRolePushButton)) << screen_reader->dump();

    const std::string reason = words.sentence + words.phrase + "503 SlowDown";
    std::optional<std::string> shown;
    ASSERT_TRUE(wait_until(
        [&] {
          for (const auto& node : screen_reader->showing())
            if (node.name.find(reason) != std::string::npos) shown = node.name;
          return shown.has_value();
        },
        30s))
        << log_text() << screen_reader->dump();
    picture("staging_failure_" + words.language);

    std::vector<ui::TransferRecord> records;
    ASSERT_TRUE(wait_until([&] {
      records =
          ui::parse_history_text(test_support::read_file(home.data_dir() / ui::kHistoryFileName))
              .records;
      return !records.empty();
    }));
    EXPECT_FALSE(records.back().success);
    EXPECT_NE(records.back().status.find("暂存发送失败：加密暂存文件上传失败：503 SlowDown"),
              std::string::npos)
        << records.back().status;
  }

  std::unique_ptr<fakes::FakeStaging> staging;
};

TEST_F(StagingFailure, ARefusedUploadIsToldInGerman) {
  stage_and_fail({"de", "Senden", "Text (optional)", "In den Zwischenspeicher senden",
                  "Senden in die Zwischenlagerung fehlgeschlagen: ",
                  "Hochladen der verschlüsselten Zwischenspeicher-Datei fehlgeschlagen: "});
}

TEST_F(StagingFailure, ARefusedUploadIsToldInEnglish) {
  stage_and_fail({"en", "Send", "Text (optional)", "Send to staging",
                  "Staging send failed: ", "encrypted staging upload failed: "});
}

}  // namespace
