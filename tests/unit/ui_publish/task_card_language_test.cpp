// A card's time left in the window's language, as the card is built: the duration is built in
// that language too, so that no Chinese unit stays inside a translated sentence.
#include "publish_fixture.h"
#include "ui/tasks/task_rows.h"

namespace publish_test {
namespace {

class CardLanguage : public Publish {
 protected:
  std::string remaining(const std::string& language, uint64_t seconds_left) {
    state.settings["language"] = language;
    auto moving = task("g", "传输中", 1);
    auto t0 = throughput::ThroughputWindow::Clock::now();
    moving.throughput.sample_at(0, t0);
    moving.throughput.sample_at(1000, t0 + std::chrono::seconds(1));
    moving.speed = 1.0;
    moving.total_bytes = 100000;
    moving.done_bytes = 100000 - seconds_left;
    auto rows = ui::task_rows({moving}, state.sessions, {}, true, state);
    EXPECT_EQ(rows.cards.size(), 1u);
    if (rows.cards.empty()) return "";
    return rows.cards.front().remaining_time.toStdString();
  }
};

TEST_F(CardLanguage, TheTimeLeftIsWrittenInTheLanguage) {
  struct Case {
    const char* language;
    uint64_t seconds;
    const char* shown;
  } cases[] = {
      {"en", 4, "About 4 s remaining"},
      {"en", 82, "About 1 min 22 s remaining"},
      {"en", 2 * 3600 + 5 * 60, "About 2 h 5 min remaining"},
      {"de", 82, "Noch etwa 1 Min. 22 s"},
      {"fr", 4, "Environ 4 s restant"},
      {"ko", 82, "약 1분 22초 남음"},
      {"zh-CN", 82, "剩余约 1 分 22 秒"},
  };
  for (const auto& c : cases) EXPECT_EQ(remaining(c.language, c.seconds), c.shown) << c.language;
}

}  // namespace
}  // namespace publish_test
