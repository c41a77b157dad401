// A live language switch: the status line, a card's status line, History's entries and the
// request window read in the new language at the next pass, from texts the glue set while the
// window was in the old one.
#include <string>

#include "core/engine_events.h"
#include "ui/tasks/failure_kinds.h"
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

}  // namespace
}  // namespace publish_test
