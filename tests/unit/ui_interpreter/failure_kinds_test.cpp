// Engine failures by their kinds, and failures, stored labels and senders as the window shows
// them in its language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter_fixture.h"
#include "ui/localisation/localisation.h"
#include "ui/tasks/failure_kinds.h"
#include "ui/tasks/task_rows.h"
#include "ui/transfers/line_interpreter.h"

namespace interpreter_test {
namespace {

using ui::FailureKind;

std::string request_line_of(const std::string& json) {
  return ev::event_line(incoming(json));
}

// The kind is the engine's, chosen where it made the error; the words of the details choose
// nothing: a folder named "connection lost" is no lost connection.
TEST(FailureKinds, ShownWithTheKindsSentenceAndTheEnginesWords) {
  struct Case {
    std::string language;
    FailureKind kind;
    std::string detail, shown;
  };
  const std::vector<Case> cases = {
      {"en", FailureKind::Connection, "read item body: connection lost: timed out",
       "The connection to the other device was lost or timed out. Details: read item body: "
       "connection lost: timed out"},
      {"de", FailureKind::NoSpace,
       "receiver does not have enough free space for the transfer: need 2.0 GB",
       "Auf dem Zieldatenträger ist nicht genug Speicherplatz frei. Details: receiver does not "
       "have enough free space for the transfer: need 2.0 GB"},
      {"ja", FailureKind::FolderUnavailable, "create receive directory /mnt/in: Permission denied",
       "受信フォルダーが存在しないか、書き込めません。詳細：create receive directory /mnt/in: "
       "Permission denied"},
      {"zh-CN", FailureKind::FileUnavailable,
       "input file unavailable: a.txt: No such file or directory",
       "文件不存在、无法读取或在发送期间发生变化。详情：input file unavailable: a.txt: No such "
       "file or directory"},
      {"en", FailureKind::Unspecified,
       "open /home/u/connection lost/timed out.pdf: Permission denied",
       "open /home/u/connection lost/timed out.pdf: Permission denied"},
      {"fr", FailureKind::Unspecified, "unexpected frame type 7", "unexpected frame type 7"},
      {"en", FailureKind::Connection, "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui::failure_with_kind(c.kind, c.detail).in(c.language), c.shown)
        << c.language << c.detail;
}

// The engine's details come as parts: every phrase it knows is read in the window's language,
// with its values (paths, numbers) as they are, and the system's own words as written. The text
// the window keeps is the same for every language, so a language switch rewords it.
TEST(FailureKinds, DetailsFromTheEnginesPartsAreReadInTheWindowsLanguage) {
  struct Case {
    std::string language;
    FailureKind kind;
    util::Error error;
    std::string shown;
  };
  const util::Error lost = util::Error("connection lost: timed out").context("read item body");
  const util::Error unavailable =
      util::Error("No such file or directory").context("input file unavailable: /srv/a: b.txt");
  const util::Error newer = util::Error("connection lost: quota of 3 reached").context("dial x:1");
  const std::vector<Case> cases = {
      {"en", FailureKind::Connection, lost,
       "The connection to the other device was lost or timed out. Details: read item body: "
       "connection lost: timed out"},
      {"de", FailureKind::Connection, lost,
       "Die Verbindung zum anderen Gerät wurde unterbrochen oder hat das Zeitlimit überschritten. "
       "Details: Elementinhalt lesen: Verbindung verloren: Zeitlimit überschritten"},
      {"fr", FailureKind::Connection, lost,
       "La connexion avec l'autre appareil a été perdue ou a expiré. Détails : lecture du "
       "contenu de l'élément : connexion perdue : délai dépassé"},
      {"ko", FailureKind::Connection, lost,
       "상대 기기와의 연결이 끊겼거나 시간이 초과되었습니다. 자세히: 항목 내용 읽기: 연결이 "
       "끊어짐: 시간 초과"},
      {"zh-CN", FailureKind::Connection, lost,
       "与对方设备的连接中断或超时。详情：读取项目内容：连接中断：超时"},
      // A path is kept as it is, the system's words as written.
      {"de", FailureKind::FileUnavailable, unavailable,
       "Eine Datei fehlt, ist nicht lesbar oder hat sich während des Sendens geändert. Details: "
       "Quelldatei nicht verfügbar: /srv/a: b.txt: No such file or directory"},
      // A phrase this engine does not know is kept as written between the known ones.
      {"ko", FailureKind::Unspecified, newer, "x:1에 연결: 연결이 끊어짐: quota of 3 reached"},
  };
  for (const auto& c : cases) {
    auto failed = engine::events::failure_of(std::move(util::Error(c.error)).with_kind(c.kind));
    ui::Wording kept = ui::failure_with_kind(failed.kind, failed.detail, failed.parts);
    EXPECT_EQ(kept.in(c.language), c.shown) << c.language << kept;
  }
}

// A part whose code this desktop cannot word leaves the engine's whole chain, as before parts.
TEST(FailureKinds, APartOfAnUnknownCodeKeepsTheEnginesChain) {
  std::vector<engine::events::DetailPart> parts{{"read_item_body"}, {"code_of_a_newer_engine"}};
  ui::Wording kept = ui::failure_with_kind(FailureKind::Connection, "read item body: x", parts);
  EXPECT_EQ(kept.in("de"),
            "Die Verbindung zum anderen Gerät wurde unterbrochen oder hat das Zeitlimit "
            "überschritten. Details: read item body: x");
}

TEST(FailureKinds, TheWindowsOwnTextsAreTranslated) {
  struct Case {
    std::string language, reason, shown;
  };
  const std::vector<Case> cases = {
      // The window's own texts are translated as they are, with their values.
      {"de", "接收失败：传输进程意外结束，未给出原因。",
       "Empfang fehlgeschlagen: Der Übertragungsprozess wurde ohne Angabe eines Grundes beendet."},
      {"en", "对方报告传输失败：disk full",
       "The other device reported a transfer failure: disk full"},
      {"zh-CN", "接收失败：传输进程意外结束，未给出原因。",
       "接收失败：传输进程意外结束，未给出原因。"},
      {"en", "", ""},
      // A text of the window's own that holds a detail phrase is the window's text.
      {"de", "接收项目校验失败：超时",
       "Integritätsprüfung eines empfangenen Elements fehlgeschlagen: 超时"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui::failure_for_display(c.language, c.reason), c.shown) << c.language << c.reason;
}

TEST(StoredLabels, TranslatedWhereShownOtherNamesAsTheyAre) {
  struct Case {
    std::string language, label, shown;
  };
  const std::vector<Case> cases = {
      {"en", "配对码 ABC123", "Pairing code ABC123"},
      {"de", "接收任务", "Empfangsauftrag"},
      {"en", "局域网设备", "LAN device"},
      {"de", "未知设备", "Unbekanntes Gerät"},
      {"zh-CN", "配对码 ABC123", "配对码 ABC123"},
      // Names of devices and files are never translated, even where a catalog knows the words.
      {"en", "书房的电脑", "书房的电脑"},
      {"en", "文件", "文件"},
      {"de", "report.pdf", "report.pdf"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui::shown_label(c.language, c.label), c.shown) << c.language << c.label;
}

TEST(StoredLabels, EndpointIdsNamedByAFavouriteOrAsUnknown) {
  ui::AppState state = source_language_state();
  const std::string known(64, 'a');
  const std::string unknown = "9d23b424d3ab" + std::string(52, '0');
  state.favorites["fav"] = ui::FavoriteDevice{"ABCDE12345", "Laptop", known, {}, false};
  EXPECT_EQ(ui::peer_name_for_id(state, known), "Laptop");
  EXPECT_EQ(ui::peer_name_for_id(state, std::string(64, 'A')), "Laptop");
  EXPECT_EQ(ui::peer_name_for_id(state, unknown), "未知设备");
  EXPECT_EQ(ui::peer_name_for_id(state, unknown.substr(0, 63)), unknown.substr(0, 63));
  EXPECT_EQ(ui::peer_name_for_id(state, "书房电脑"), "书房电脑");
}

class SenderNames : public Interpreter {};

TEST_F(SenderNames, ARequestWithoutANameNamesNoId) {
  const std::string id = "9d23b424d3ab" + std::string(52, 'f');
  state.favorites["fav"] =
      ui::FavoriteDevice{"ABCDE12345", "Laptop", std::string(64, 'b'), {}, false};
  claim_session("recv:1", "KZ7Q2M");
  line("recv:1", request_line_of(R"({"peer":")" + id + R"(","peer_id":")" + id + R"("})"));
  ASSERT_EQ(state.pending_requests.size(), 1u);
  EXPECT_EQ(state.pending_requests.front().peer, "未知设备");
  claim_session("recv:2", "KZ7Q2N");
  const std::string favorite(64, 'b');
  line("recv:2",
       request_line_of(R"({"peer":")" + favorite + R"(","peer_id":")" + favorite + R"("})"));
  ASSERT_EQ(state.pending_requests.size(), 2u);
  EXPECT_EQ(state.pending_requests.back().peer, "Laptop");
  event("recv:2", ev::DecisionTaken{ev::DecisionTaken::What::Declined});
  EXPECT_EQ(state.status_text, "已拒绝来自 Laptop 的传输请求");
}

}  // namespace
}  // namespace interpreter_test
