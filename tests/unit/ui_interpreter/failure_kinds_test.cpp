// Engine failure kinds read from the phrases of an error chain, never from the paths and names
// inside it, and failures, stored labels and senders as the window shows them in its language.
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
  return "INCOMING_REQUEST\t" + encoded(json);
}

TEST(FailureKinds, PhrasesOfTheChainNotThePathsInIt) {
  struct Case {
    std::string reason;
    FailureKind kind;
  };
  const std::vector<Case> cases = {
      {"read item body: connection lost: timed out", FailureKind::Connection},
      {"p2p dial: handshake timed out", FailureKind::Connection},
      {"send batch: timed out waiting for receiver verdict", FailureKind::Connection},
      {"ERROR-free: relay connection closed by the other side", FailureKind::Connection},
      {"receiver does not have enough free space for the transfer: need 2.0 GB, 1.1 GB free",
       FailureKind::NoSpace},
      {"write /home/u/in/a.bin: No space left on device", FailureKind::NoSpace},
      {"create receive directory /media/usb/in: Permission denied", FailureKind::FolderUnavailable},
      {"destination parent is not a directory: /home/u/in/x", FailureKind::FolderUnavailable},
      {"input file unavailable: report.pdf: No such file or directory",
       FailureKind::FileUnavailable},
      {"source file changed while sending: notes.txt", FailureKind::FileUnavailable},
      {"receiver declined the transfer", FailureKind::Declined},
      {"transfer cancelled by sender", FailureKind::Cancelled},
      // The trigger words inside names and paths count for nothing.
      {"input file unavailable: timed out: Permission denied", FailureKind::FileUnavailable},
      {"input file unavailable: connection lost.txt: connection lost",
       FailureKind::FileUnavailable},
      {"open /home/u/connection lost/timed out.pdf: Permission denied", FailureKind::None},
      {"firewall-rules.pdf: permission denied", FailureKind::None},
      {"open no space left on device.txt: Permission denied", FailureKind::None},
      {"read /srv/receiver declined the transfer.md: I/O error", FailureKind::None},
      {"connection lostness", FailureKind::None},
      {"", FailureKind::None},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::failure_kind(c.reason), c.kind) << c.reason;
}

// One reading of a failing line gives both what leads its shown text and the advice under it;
// the trigger words of either inside a path or a file's name choose neither.
TEST(FailureKinds, OneReadingGivesTheKindAndTheAdvice) {
  using ui::FailureAdvice;
  struct Case {
    std::string line;
    FailureKind kind;
    FailureAdvice advice;
  };
  const std::vector<Case> cases = {
      {"ERROR: dial: could not connect: connection timed out", FailureKind::Connection,
       FailureAdvice::ConnectTimeout},
      {"ERROR: connection lost: blocked by firewall", FailureKind::Connection,
       FailureAdvice::Firewall},
      {"ERROR: room QQ88QQ not found or expired (rooms live 10 minutes)", FailureKind::None,
       FailureAdvice::PairingCode},
      {"ERROR: identity code ABC123 is offline (last seen 5 min ago)", FailureKind::None,
       FailureAdvice::PeerOffline},
      {"ERROR: rendezvous unreachable: timed out", FailureKind::Connection,
       FailureAdvice::ServiceUnreachable},
      {"ERROR: write /media/usb/in/a.bin: No space left on device", FailureKind::NoSpace,
       FailureAdvice::None},
      // Trigger words in the names of files and folders.
      {"ERROR: send batch failed: input file unavailable: firewall-rules.pdf: permission denied",
       FailureKind::FileUnavailable, FailureAdvice::None},
      {"ERROR: input file unavailable: connection timed out.log: No such file or directory",
       FailureKind::FileUnavailable, FailureAdvice::None},
      {"ERROR: source file changed while sending: pc is offline.txt", FailureKind::FileUnavailable,
       FailureAdvice::None},
      {"ERROR: source file changed after its transfer plan was created: connect timed out.bin",
       FailureKind::FileUnavailable, FailureAdvice::None},
      {"ERROR: resolve receive directory /home/u/connection lost/firewall: Permission denied",
       FailureKind::FolderUnavailable, FailureAdvice::None},
      {"ERROR: open /srv/connect/timed out/no space left on device.txt: Permission denied",
       FailureKind::None, FailureAdvice::None},
      {"ERROR: read /data/room AB not found or expired/x: I/O error", FailureKind::None,
       FailureAdvice::None},
      {"ERROR: write /tmp/transfer cancelled by sender.md: I/O error", FailureKind::None,
       FailureAdvice::None},
      // The engine's own phrase still counts with a path elsewhere in the line.
      {"ERROR: send /home/u/firewall.pdf: dial: could not connect: connection timed out",
       FailureKind::Connection, FailureAdvice::ConnectTimeout},
      {"", FailureKind::None, FailureAdvice::None},
  };
  for (const auto& c : cases) {
    const ui::FailureClass found = ui::classify_failure(c.line);
    EXPECT_EQ(found.kind, c.kind) << c.line;
    EXPECT_EQ(found.advice, c.advice) << c.line;
    // The status line's advice is the one this reading chose.
    const auto hint = ui::transfer_error_hint(c.line);
    if (c.advice == FailureAdvice::None)
      EXPECT_FALSE(hint) << c.line;
    else
      EXPECT_EQ(hint, std::string(ui::failure_advice_text(c.advice))) << c.line;
  }
}

TEST(FailureKinds, ShownWithTheKindsSentenceAndTheEnginesWords) {
  struct Case {
    std::string language, reason, shown;
  };
  const std::vector<Case> cases = {
      {"en", "read item body: connection lost: timed out",
       "The connection to the other device was lost or timed out. Details: read item body: "
       "connection lost: timed out"},
      {"de", "receiver does not have enough free space for the transfer: need 2.0 GB",
       "Auf dem Zieldatenträger ist nicht genug Speicherplatz frei. Details: receiver does not "
       "have enough free space for the transfer: need 2.0 GB"},
      {"ja", "create receive directory /mnt/in: Permission denied",
       "受信フォルダーが存在しないか、書き込めません。詳細：create receive directory /mnt/in: "
       "Permission denied"},
      {"zh-CN", "input file unavailable: a.txt: No such file or directory",
       "文件不存在、无法读取或在发送期间发生变化。详情：input file unavailable: a.txt: No such "
       "file or directory"},
      // The window's own texts are translated as they are, with their values.
      {"de", "接收失败：传输进程意外结束，未给出原因。",
       "Empfang fehlgeschlagen: Der Übertragungsprozess wurde ohne Angabe eines Grundes beendet."},
      {"en", "对方报告传输失败：disk full",
       "The other device reported a transfer failure: disk full"},
      {"zh-CN", "接收失败：传输进程意外结束，未给出原因。",
       "接收失败：传输进程意外结束，未给出原因。"},
      // An engine reason of no known kind keeps its own words.
      {"fr", "unexpected frame type 7", "unexpected frame type 7"},
      {"en", "", ""},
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
  line("recv:2", "receiver declined incoming transfer");
  EXPECT_EQ(state.status_text, "已拒绝来自 Laptop 的传输请求");
}

}  // namespace
}  // namespace interpreter_test
