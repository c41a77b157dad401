// A live language switch: the status line, a card's status line, History's entries and the
// request window read in the new language at the next pass, from texts the glue set while the
// window was in the old one.
#include <string>

#include "core/engine_events.h"
#include "ui/dispatch/poll_events.h"
#include "ui/tasks/failure_kinds.h"
#include "ui/transfers/rooms.h"
#include "ui/windows/window_language.h"
#include "unit/ui_publish/publish_fixture.h"

namespace publish_test {
namespace {

class LanguageSwitch : public Publish {
 protected:
  void TearDown() override {
    ASSERT_TRUE(ui::select_window_language("zh-CN"));
    Publish::TearDown();
  }

  void switch_to(const std::string& code) {
    state.settings["language"] = code;
    ASSERT_TRUE(ui::select_window_language(code));
    pass();
  }

  std::string card_detail(const std::string& id) {
    for (int k = 0; k < state.models.transfers->count(); ++k)
      if (state.models.transfers->row(k).id.toStdString() == id)
        return state.models.transfers->row(k).detail.toStdString();
    return "<no card " + id + ">";
  }
};

TEST_F(LanguageSwitch, TextsSetInOneLanguageShowInTheNext) {
  switch_to("en");
  // Set while the window is English, as the glue sets them.
  // A sender without a name, as the request left it.
  state.pending_requests.push_back(request("recv:1", "未知设备"));
  line("recv:1", engine::events::event_line(
                     engine::events::DecisionTaken{engine::events::DecisionTaken::What::Declined}));
  state.receive_tasks.push_back(task("recv:9", "失败", wall_ms - 5000, "接收任务"));
  // A failure as the interpreter keeps it: led by its kind.
  state.receive_tasks.back().error = ui::failure_with_kind(
      ui::FailureKind::Connection, "read item body: connection lost: timed out");
  ui::TransferRecord record;
  record.id = "r1";
  record.time_ms = wall_ms - 1000;
  record.direction = ui::TransferDirection::Sent;
  record.kind = "file";
  record.title = "a.txt";
  record.status = "a.txt";
  record.success = true;
  record.target = "配对码 ABC123";
  record.method = ui::TransferRoute::Direct;
  state.history.push_back(record);
  record.id = "r2";
  record.direction = ui::TransferDirection::Received;
  record.title = "接收任务";
  record.status = "接收失败：传输进程意外结束，未给出原因。";
  record.success = false;
  record.target = record.peer = "9d23b424d3ab" + std::string(52, '0');
  state.history.push_back(record);
  pass();
  EXPECT_EQ(window->get_last_status().toStdString(),
            "Declined the transfer request from Unknown device");
  EXPECT_EQ(card_detail("recv:9"),
            "The connection to the other device was lost or timed out. Details: read item body: "
            "connection lost: timed out");
  ASSERT_EQ(state.models.history_items->count(), 2);
  EXPECT_EQ(state.models.history_items->row(1).direction_text.toStdString(),
            "Sent to Pairing code ABC123");
  EXPECT_EQ(state.models.history_items->row(0).direction_text.toStdString(),
            "Received from Unknown device");

  switch_to("de");
  EXPECT_EQ(window->get_last_status().toStdString(),
            "Übertragungsanfrage von Unbekanntes Gerät abgelehnt");
  EXPECT_EQ(card_detail("recv:9"),
            "Die Verbindung zum anderen Gerät wurde unterbrochen oder hat das Zeitlimit "
            "überschritten. Details: read item body: connection lost: timed out");
  EXPECT_EQ(state.models.history_items->row(0).title.toStdString(), "Empfangsauftrag");
  EXPECT_EQ(state.models.history_items->row(1).direction_text.toStdString(),
            "An Kopplungscode ABC123 gesendet");
}

// A failure whose details came as the engine's parts, set while the window is German, reads in
// each language the window switches to, on its card and in its History entry; the path and the
// system's own words stay as they are.
TEST_F(LanguageSwitch, EngineDetailsReadInEachLanguageOnTheCardAndInHistory) {
  switch_to("de");
  const util::Error error =
      util::Error("connection lost: timed out").context("commit verified file /in/a.bin");
  const auto failed = engine::events::failure_of(
      std::move(util::Error(error)).with_kind(ui::FailureKind::Connection));
  const ui::Wording reason = ui::failure_with_kind(failed.kind, failed.detail, failed.parts);
  state.receive_tasks.push_back(task("recv:9", "失败", wall_ms - 5000, "接收任务"));
  state.receive_tasks.back().error = reason;
  ui::TransferRecord record;
  record.id = "r1";
  record.time_ms = wall_ms - 1000;
  record.direction = ui::TransferDirection::Received;
  record.kind = "batch";
  record.title = "接收任务";
  record.status = reason.source_text();
  record.target = record.peer = "studio-mac";
  record.method = ui::TransferRoute::Direct;
  state.history.push_back(record);
  state.expanded_history.insert("r1");
  struct Case {
    std::string language, shown;
  };
  const std::vector<Case> cases = {
      {"de",
       "Die Verbindung zum anderen Gerät wurde unterbrochen oder hat das Zeitlimit überschritten. "
       "Details: geprüfte Datei /in/a.bin speichern: Verbindung verloren: Zeitlimit überschritten"},
      {"fr",
       "La connexion avec l'autre appareil a été perdue ou a expiré. Détails : enregistrement du "
       "fichier vérifié /in/a.bin : connexion perdue : délai dépassé"},
      {"en",
       "The connection to the other device was lost or timed out. Details: commit verified file "
       "/in/a.bin: connection lost: timed out"},
      {"ko",
       "상대 기기와의 연결이 끊겼거나 시간이 초과되었습니다. 자세히: 검증된 파일 /in/a.bin 저장: "
       "연결이 끊어짐: 시간 초과"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    switch_to(c.language);
    EXPECT_EQ(card_detail("recv:9"), c.shown);
    ASSERT_GT(state.models.history_details->count(), 0);
    EXPECT_EQ(state.models.history_details->row(0).text_content.toStdString(), c.shown);
  }
}

// A staging send that failed, reported while the window is German, reads in each language the
// window switches to, in the notice and in its History entry, the values and the system's own
// words as they are; History keeps the window's source words. An identity service that could not
// start is kept so too (the status line says only that the window is ready).
TEST_F(LanguageSwitch, ServiceAndStagingFailuresReadInEachLanguage) {
  namespace events = engine::events;
  switch_to("de");
  const util::Error refused("rendezvous URL must start with http:// or https://: ftp://x.invalid");
  line("lan-recv", events::event_line(events::IdentityFailed{false, refused.chain(),
                                                             events::detail_parts(refused)}));
  EXPECT_EQ(state.status_text,
            "身份码服务启动失败：服务器地址必须以 http:// 或 https:// 开头：ftp://x.invalid");
  state.staging_upload_id = 4;
  state.staging_upload_active = true;
  state.staging_task_id = "staging:4";
  state.send_tasks.push_back(task("staging:4", "传输中", wall_ms - 5000, "暂存包"));
  state.send_tasks.back().method = ui::TransferRoute::Staging;
  const util::Error upload = util::Error("Connection refused")
                                 .context("POST /v1/staging/upload failed")
                                 .context("POST /v1/staging/upload failed after 3 attempts")
                                 .context("request staging upload location");
  ui::UiEvent::StagingSendResult result;
  result.upload_id = 4;
  result.outcome = upload.chain();
  result.parts = events::detail_parts(upload);
  ui::handle_staging_result(state, std::move(result));
  ASSERT_FALSE(state.history.empty());
  EXPECT_EQ(state.history.back().status,
            "暂存发送失败：申请暂存上传位置：POST /v1/staging/upload 尝试 3 次后失败："
            "POST /v1/staging/upload 失败：Connection refused");
  state.expanded_history.insert(state.history.back().id);
  struct Case {
    std::string language, staging;
  };
  const std::vector<Case> cases = {
      {"de",
       "Senden in die Zwischenlagerung fehlgeschlagen: Upload-Ziel im Zwischenspeicher anfordern: "
       "POST /v1/staging/upload nach 3 Versuchen fehlgeschlagen: POST /v1/staging/upload "
       "fehlgeschlagen: Connection refused"},
      {"fr",
       "Échec de l'envoi en dépôt : demande d'un emplacement de mise en attente : POST "
       "/v1/staging/upload : échec après 3 tentatives : POST /v1/staging/upload : échec : "
       "Connection refused"},
      {"en",
       "Staging send failed: request staging upload location: POST /v1/staging/upload failed "
       "after 3 attempts: POST /v1/staging/upload failed: Connection refused"},
      {"ko",
       "임시 보관 보내기 실패: 임시 보관 업로드 위치 요청: POST /v1/staging/upload 3회 시도 후 "
       "실패: POST /v1/staging/upload 실패: Connection refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    switch_to(c.language);
    EXPECT_EQ(window->get_error_message().toStdString(), c.staging);
    ASSERT_GT(state.models.history_details->count(), 0);
    EXPECT_EQ(state.models.history_details->row(0).text_content.toStdString(), c.staging);
  }
}

// The words of each task state and each History outcome, chosen when the window shows them: the
// same texts in English and in German as the catalogs give the Chinese source texts, while the
// keys the markup compares (a card's status, an entry's method) stay as they are in every language.
TEST_F(LanguageSwitch, StatusWordsOfCardsAndHistoryReadInTheWindowsLanguage) {
  using S = ui::TaskStatus;
  struct Card {
    const char* group;
    std::vector<S> statuses;
    const char* key;
    // English detail and remaining time, then German.
    const char *en_detail, *en_remaining, *de_detail, *de_remaining;
  };
  const Card cards[] = {
      {"send:1", {S::Cancelled}, "已取消", "Canceled", "Canceled", "Abgebrochen", "Abgebrochen"},
      {"send:2",
       {S::Complete, S::Failed},
       "失败",
       "Send failed",
       "Failed",
       "Senden fehlgeschlagen",
       "Fehlgeschlagen"},
      {"send:3",
       {S::Declined},
       "接收方拒绝",
       "Declined by receiver",
       "Declined by receiver",
       "Vom Empfänger abgelehnt",
       "Vom Empfänger abgelehnt"},
      {"send:4",
       {S::Complete, S::Complete},
       "完成",
       "Complete",
       "Complete",
       "Abgeschlossen",
       "Abgeschlossen"},
      {"send:5",
       {S::AwaitingReceiver},
       "等待对方接收",
       "Waiting for the other device to receive",
       "Calculating time remaining",
       "Warte auf den Empfang durch das andere Gerät",
       "Restzeit wird berechnet"},
      {"send:6",
       {S::Transferring},
       "传输中",
       "In progress",
       "Calculating time remaining",
       "Läuft",
       "Restzeit wird berechnet"},
  };
  uint64_t started = wall_ms - 60000;
  for (const auto& c : cards)
    for (S status : c.statuses) {
      state.send_tasks.push_back(task(c.group, ui::status_text(status), started++));
      if (status == S::AwaitingReceiver) state.send_tasks.back().location.clear();
    }

  struct Entry {
    const char* id;
    bool success, cancelled, declined;
    const char* cancelling_side;
    ui::TransferRoute route;
    const char *method_key, *en, *de;
  };
  const Entry entries[] = {
      {"done", true, false, false, "", ui::TransferRoute::Direct, "P2P", "Success", "Erfolgreich"},
      {"failed", false, false, false, "", ui::TransferRoute::Relay, "中继", "Failed",
       "Fehlgeschlagen"},
      {"cancelled", false, true, false, "receiver", ui::TransferRoute::Unknown, "未知",
       "Cancelled by receiver", "Vom Empfänger abgebrochen"},
      {"declined", false, false, true, "", ui::TransferRoute::Direct, "P2P", "Declined by receiver",
       "Vom Empfänger abgelehnt"},
  };
  for (const auto& e : entries) {
    ui::TransferRecord record;
    record.id = e.id;
    record.time_ms = wall_ms - 1000;
    record.direction = ui::TransferDirection::Sent;
    record.kind = "file";
    record.title = record.status = "a.txt";
    record.success = e.success;
    record.cancelled = e.cancelled;
    record.declined = e.declined;
    record.cancelling_side = e.cancelling_side;
    record.target = "Desk";
    record.method = e.route;
    state.history.push_back(record);
  }

  for (const bool english : {true, false}) {
    SCOPED_TRACE(english ? "en" : "de");
    switch_to(english ? "en" : "de");
    for (const auto& c : cards) {
      SCOPED_TRACE(c.group);
      const ui::TransferRow* row = nullptr;
      for (int k = 0; k < state.models.transfers->count(); ++k)
        if (state.models.transfers->row(k).id.toStdString() == c.group)
          row = &state.models.transfers->row(k);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->status.toStdString(), c.key);
      EXPECT_EQ(row->detail.toStdString(), english ? c.en_detail : c.de_detail);
      EXPECT_EQ(row->remaining_time.toStdString(), english ? c.en_remaining : c.de_remaining);
    }
    ASSERT_EQ(state.models.history_items->count(), int(std::size(entries)));
    for (int k = 0; k < state.models.history_items->count(); ++k) {
      const ui::HistoryRow& row = state.models.history_items->row(k);
      const Entry* entry = nullptr;
      for (const auto& e : entries)
        if (row.id.toStdString() == e.id) entry = &e;
      ASSERT_NE(entry, nullptr);
      SCOPED_TRACE(entry->id);
      EXPECT_EQ(row.status_text.toStdString(), english ? entry->en : entry->de);
      EXPECT_EQ(row.method.toStdString(), entry->method_key);
      EXPECT_EQ(row.direction.toStdString(), "sent");
    }
  }
}

// The notice, the toast and a failure told inside another sentence are kept as what they say:
// set while the window is English, they read in German after the switch, the engine's phrases
// within the failure as well as the sentence around it.
TEST_F(LanguageSwitch, NoticesToastsAndNestedFailuresReadInEachLanguage) {
  switch_to("en");
  // A pairing room whose engine failed before anything was sent.
  state.sessions["host:1"].group = "host:1";
  const auto failed =
      engine::events::failure_of(std::move(util::Error("connection lost").context("dial x:1"))
                                     .with_kind(ui::FailureKind::Connection),
                                 false);
  line("host:1", engine::events::event_line(failed));
  pass();
  const std::string en_failure =
      "Could not create the send pairing code: The connection to the other device was lost or "
      "timed out. Details: dial x:1: connection lost";
  const std::string de_failure =
      "Sendecode konnte nicht erstellt werden: Die Verbindung zum anderen Gerät wurde "
      "unterbrochen oder hat das Zeitlimit überschritten. Details: Verbindung zu x:1: Verbindung "
      "verloren";
  EXPECT_EQ(window->get_error_message().toStdString(), en_failure);
  // A failure is no status: the line says ready.
  EXPECT_EQ(window->get_last_status().toStdString(), "Ready");
  switch_to("de");
  EXPECT_EQ(window->get_error_message().toStdString(), de_failure);

  // A refusal's notice and toast, told while the window is English.
  switch_to("en");
  state.settings["connectionMode"] = "lan";
  ui::create_random_send_room(state, 1);
  pass();
  const std::string en_refusal =
      "LAN-only mode does not create remote pairing codes. Select a device from the LAN device "
      "list.";
  EXPECT_EQ(window->get_error_message().toStdString(), en_refusal);
  EXPECT_EQ(window->get_toast_text().toStdString(), en_refusal);
  switch_to("de");
  const std::string de_refusal =
      "Im Nur-LAN-Modus werden keine Fern-Kopplungscodes erstellt. Wähle ein LAN-Gerät aus der "
      "Geräteliste.";
  EXPECT_EQ(window->get_error_message().toStdString(), de_refusal);
  EXPECT_EQ(window->get_toast_text().toStdString(), de_refusal);
}

}  // namespace
}  // namespace publish_test
