/*
 * Sets up what the interpreter tests run against: an application state, a window, sessions, task
 * rows and recorded lines. SetUp points the state's clocks at fixture members, so a test moves
 * time by changing them. The session helpers store an entry in the shared state under a key, and
 * the tests then feed lines or events with that same key. Transcripts pass through transcript()
 * first, which puts the test's own folder in place of a marker, inside encoded fields as well.
 * Task rows live in vectors of the state, so a reference to one lasts only until the next row is
 * added.
 */
#include "interpreter_fixture.h"

#include <algorithm>

#include "support/offscreen_qt.h"
#include "support/task_statuses.h"
#include "ui/dispatch/poll_events.h"
#include "ui/events/event_queue.h"
#include "ui/tasks/task_groups.h"
#include "util/encoding.h"

namespace interpreter_test {
namespace {

// Registered during static initialisation, so it is in place before the tests run. GoogleTest
// takes ownership of the environment; nothing here may delete it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new test_support::OffscreenQt<>(
    "unit_ui_interpreter", [] { unsetenv("KAVRI_RENDEZVOUS_URL"); }));

}  // namespace

namespace {

void replace_root(std::string& text, const std::string& root) {
  // The 6 is the marker's length. Each search starts from the beginning again, so a root that
  // itself held the marker would keep the loop going for ever.
  for (size_t at; (at = text.find("@ROOT@")) != std::string::npos;) text.replace(at, 6, root);
}

}  // namespace

std::vector<std::string> transcript(const std::string& name, const std::string& root) {
  auto lines = test_support::read_lines(fs::path(KAVRI_TEST_SOURCE_DIR) / "unit" /
                                        "ui_interpreter" / "transcripts" / (name + ".txt"));
  EXPECT_FALSE(lines.empty()) << name;
  for (auto& text : lines) {
    // An event's JSON fields are encoded: the folder is put in where they are plain text. The
    // item facts and requests are words, where the folder's name stands as it is.
    size_t tab = text.rfind('\t');
    // The last tab splits off the payload and the tab before it begins the event's name. In
    // "KAVRI_DESKTOP_REQUEST\tid\tNAME\tpayload" the tag starts at NAME; with a single tab it
    // starts at the line's first character.
    size_t head = tab == std::string::npos ? std::string::npos : text.rfind('\t', tab - 1);
    std::string_view tag = std::string_view(text).substr(head == std::string::npos ? 0 : head + 1);
    static const std::vector<std::string_view> kWordEvents = {
        "EVENT_ITEM_STARTED\t",   "EVENT_ITEM_PROGRESS\t", "EVENT_ITEM_SAVED\t",
        "EVENT_BATCH_PROGRESS\t", "EVENT_ITEM_FACTS\t",    "EVENT_REQUEST_INCOMING\t",
        "EVENT_FILES_STARTED\t",  "EVENT_FILES_SAVED\t"};
    const bool words = std::any_of(kWordEvents.begin(), kWordEvents.end(),
                                   [&](std::string_view word) { return tag.starts_with(word); });
    if (tab != std::string::npos && !words && tag.starts_with(engine::events::kEventPrefix)) {
      auto fields = util::base64url_decode(std::string_view(text).substr(tab + 1));
      EXPECT_TRUE(fields) << text;
      // The failed expectation has already marked the test, so the line stays as recorded and the
      // rest are still prepared.
      if (!fields) continue;
      std::string plain(fields->begin(), fields->end());
      replace_root(plain, root);
      // The marker can't be swapped in the encoded text, because base64 packs three bytes into
      // four characters and a root of another length shifts all that follows.
      text = text.substr(0, tab + 1) + util::base64url_encode(plain);
    }
    // A payload encoded again just above can't match here, since "@" is not in the base64url
    // alphabet.
    replace_root(text, root);
  }
  return lines;
}

std::string encoded(const std::string& json) {
  return util::base64url_encode(json);
}

void Interpreter::SetUp() {
  state.data_dir = dir.path();
  state.events = ui::make_event_queue();
  state.transfer_logs_enabled->store(true);
  // The texts are checked in the form the program writes them.
  state.settings["language"] = "zh-CN";
  // The lambdas read the members at each call, so "now += 1s" in a test is seen by the state at
  // once.
  state.clock.steady = [this] { return now; };
  state.clock.wall_ms = [this] { return wall_ms; };
  auto created = ui::AppWindow::create();
  // A fatal failure here keeps GoogleTest from running the test body, which could otherwise use a
  // null window.
  ASSERT_TRUE(created) << created.error().report();
  window = *created;
}

void Interpreter::service_lines(const std::vector<std::string>& texts) {
  for (const auto& text : texts) ui::handle_process_line(*window, state, "lan-recv", text);
}

ui::TransferSession& Interpreter::service_session() {
  ui::TransferSession& session = state.sessions["lan-recv"];
  session.group = "lan-recv";
  session.partner = "局域网设备";
  session.ready = true;
  return session;
}

ui::TransferSession& Interpreter::send_session(const std::string& key, std::string partner) {
  ui::TransferTask& waiting = add_task(state.send_tasks, key, "等待连接");
  waiting.partner = partner;
  ui::TransferSession& session = state.sessions[key];
  session.group = key;
  // The partner is moved only now, after the waiting row has taken its copy.
  session.partner = std::move(partner);
  session.task_id = waiting.id;
  session.plan_sent = true;
  return session;
}

ui::TransferSession& Interpreter::claim_session(const std::string& key, const std::string& code) {
  ui::TransferSession& session = state.sessions[key];
  session.group = key;
  session.code = code;
  session.partner = "配对码 " + code;
  state.pending_code_receives[key] = "正在验证配对码…";
  return session;
}

ui::TransferSession& Interpreter::host_session(const std::string& key, const std::string& code,
                                               uint8_t attempt) {
  ui::TransferSession& session = state.sessions[key];
  session.group = key;
  session.code = code;
  state.room_code_attempts[key] = attempt;
  return session;
}

ui::TransferTask& Interpreter::add_task(std::vector<ui::TransferTask>& list,
                                        const std::string& group, const std::string& status,
                                        const std::string& path) {
  ui::TransferTask task;
  // The row takes the counter's present value and the counter moves on: at 41 the row gets 41 and
  // the next one 42.
  task.id = state.zori_task_id++;
  task.group = group;
  task.status = test_support::task_status(status);
  task.path = path;
  task.title = path;
  // As the desktop gives a task its status: a cancelled group is noted for the event filter.
  ui::note_task_group_status(state, group, task.status);
  list.push_back(std::move(task));
  return list.back();
}

}  // namespace interpreter_test
