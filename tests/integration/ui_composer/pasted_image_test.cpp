// A pasted image and a text go from the composer through a real send child to a real receiver on
// 127.0.0.1; the receiver's files are then fed to the desktop's saved-item handling, as a
// receiving desktop reads them from its engine.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "integration/ui_process/engine_services.h"
#include "support/files_and_tickets.h"
#include "support/offscreen_qt.h"
#include "support/process.h"
#include "ui/composer/clipboard_images.h"
#include "ui/dispatch/poll_events.h"
#include "ui/events/event_queue.h"
#include "ui/history/recorders.h"
#include "ui/transfers/send_starter.h"
#include "ui/windows/windows.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::TempDir;

// Defined ahead of the environment below because objects of one file are initialised in order of
// definition, and that environment's callback uses it.
ui_process_test::EngineServices services;

// GoogleTest takes ownership of a registered environment, so nothing here deletes it. The
// initialiser registers it before main() runs, ahead of RUN_ALL_TESTS().
const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new test_support::OffscreenQt<QGuiApplication>(
        "integration_ui_composer", [] { services.start(); }));

// The state keeps only the path of `data`, so the folder has to outlive it. The tests compare
// status texts in their Chinese form, hence the language setting.
ui::AppState sending_state(const TempDir& data) {
  ui::AppState state;
  state.data_dir = data.path();
  state.events = ui::make_event_queue();
  state.engine_executable = KAVRI_BINARY;
  state.notify_transfer = [](const ui::TransferNotificationFacts&) {};
  state.settings = {{"connectionMode", "direct"},
                    {"tries", "4"},
                    {"probeSecs", "8"},
                    {"observeSecs", "0"},
                    {"deviceName", "Test desk"},
                    {"language", "zh-CN"},
                    {"sendRendezvous", services.rendezvous->url()}};
  return state;
}

// A picture with a gradient and an alpha ramp, so that a lossy or re-encoded copy shows.
QImage picture() {
  QImage image(97, 41, QImage::Format_RGBA8888);
  // The colour channels have to stay within 0 to 255. At the far corner, x = 96 and y = 40, red is
  // 192, green is 240 and alpha is 159, while x * y reaches 3840 and needs the modulo.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixelColor(x, y, QColor(x * 2, y * 6, (x * y) % 256, 255 - x));
  return image;
}

// A receiving session with one row per item, as the interpreter leaves them once the request
// was accepted.
void add_receive_session(ui::AppState& state, const std::string& key,
                         const std::map<std::string, ui::ContentKind>& items) {
  ui::TransferSession session;
  session.group = key;
  session.partner = "Sender";
  session.accepted = true;
  // The map yields its names in sorted order, so the rows and the top-level names follow that
  // order whatever order the caller wrote.
  for (const auto& [name, kind] : items) {
    session.top_level_names.push_back(name);
    ui::TransferTask row;
    // Taking the id from the state's own counter keeps the rows of one state distinct, even across
    // several calls.
    row.id = state.zori_task_id++;
    row.group = key;
    row.title = name;
    row.path = name;
    row.status = ui::TaskStatus::Transferring;
    row.kind = kind;
    state.receive_tasks.push_back(row);
  }
  state.sessions[key] = session;
}

// Returns a reference into the state's list, to be read before rows are added or removed. A
// missing path throws, which GoogleTest reports as a failure of the running test.
const ui::TransferTask& row_of(const ui::AppState& state, const std::string& path) {
  for (const auto& task : state.receive_tasks)
    if (task.path == path) return task;
  throw std::runtime_error("no row for " + path);
}

TEST(PastedImage, ArrivesByteForByteAndTheReceivedItemsFillTheirRows) {
  TempDir data, receiver_home, out, receiver_data;
  ui::AppState state = sending_state(data);
  auto window = ui::AppWindow::create();
  ASSERT_TRUE(window) << window.error().report();

  QGuiApplication::clipboard()->setImage(picture());
  ASSERT_TRUE(ui::paste_clipboard(state)) << state.notice;
  ASSERT_EQ(state.attachments.size(), 1u) << state.notice;
  const ui::Attachment& pasted = state.attachments.front();
  ASSERT_TRUE(pasted.in_memory);
  ASSERT_TRUE(pasted.payload);
  // Copied before the send, so the later comparison with the received file does not depend on what
  // start_send() does with the attachments.
  const std::string png(pasted.payload->begin(), pasted.payload->end());
  // These eight bytes are the PNG signature: the clipboard's pixels have already been encoded when
  // they become an attachment.
  ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");

  auto command = test_support::engine({"recv", "--out", out.path(), "--no-relay"});
  // The receiver's data folder is the test's own, and the received messages are looked for there
  // further down, not in the --out folder.
  command.env["XDG_DATA_HOME"] = receiver_home.path();
  test_support::Child receiver(command);
  ASSERT_TRUE(receiver.wait_for_output("kn1.", 60s)) << receiver.out() << receiver.err();
  const std::string& printed = receiver.out();
  size_t at = printed.find("kn1.");
  ui::PeerDevice peer;
  peer.device_id = "peer-1";
  peer.name = "Receiver";
  peer.ticket = test_support::loopback_only(printed.substr(at, printed.find('\n', at) - at));
  // The key has to equal `selected_device`, which is how the send is pointed at this peer.
  state.lan_peers["peer-1"] = peer;
  state.selected_device = "peer-1";

  const std::string text = "第一行\nsecond line\n";
  ASSERT_TRUE(ui::start_send(state, text)) << state.notice;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  // One thread drives both ends: it delivers Qt's posted events, lets the dispatcher read the send
  // child, and drains the receiver's output so that a full pipe cannot block it. The loop also
  // ends at the deadline, so the assertion after it tells a finished send from a timeout.
  while (!state.processes.empty() && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::sendPostedEvents();
    ui::poll_events(**window, state);
    receiver.pump(0ms);
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(state.processes.empty()) << state.status_text;
  EXPECT_EQ(state.status_text, "发送成功");
  auto received = receiver.wait(60s);
  ASSERT_EQ(received.exit_status, 0) << received.out << received.err;

  // The image and the text are the receiver's messages.
  const fs::path messages = fs::path(receiver_home.path()) / "RarorUvud" / "Messages";
  fs::path image_file, text_file;
  // The files are recognised by their whole content, so the test does not depend on the names the
  // receiver gave them. Without a match the path stays empty and the assertions below stop the
  // test.
  for (const auto& [name, bytes] : ui_process_test::tree_of(messages)) {
    if (bytes == png) image_file = messages / name;
    if (bytes == text) text_file = messages / name;
  }
  ASSERT_FALSE(image_file.empty()) << "no received file holds the pasted PNG";
  ASSERT_FALSE(text_file.empty());

  // The same files as a receiving desktop's engine reports them saved; the image's line twice.
  ui::AppState receiving;
  receiving.data_dir = receiver_data.path();
  receiving.settings["language"] = "zh-CN";
  add_receive_session(receiving, "recv",
                      {{"image.png", ui::ContentKind::Image}, {"text.txt", ui::ContentKind::Text}});
  ui::record_received(receiving, "recv", "image", "image.png", image_file.string());
  ui::record_received(receiving, "recv", "image", "image.png", image_file.string());
  ui::record_received(receiving, "recv", "text", "text.txt", text_file.string());

  // The image counts once although it was recorded twice. The text counts in UTF-8 bytes, not
  // characters: three Chinese characters take 9, and with the 11 of "second line" and two newlines
  // that makes 22.
  EXPECT_EQ(receiving.sessions.at("recv").saved_bytes, png.size() + text.size());
  const ui::TransferTask& image_row = row_of(receiving, "image.png");
  EXPECT_EQ(image_row.status, ui::TaskStatus::Complete);
  // Of the two scale factors, 320 / 97 = 3.30 and 180 / 41 = 4.39, the smaller one applies, so the
  // width fills the frame and the height becomes 135.26, rounded to 135.
  ASSERT_TRUE(image_row.preview);
  // 97 x 41 scaled to fit 320 x 180.
  EXPECT_EQ(image_row.preview->size(), QSize(320, 135));
  EXPECT_TRUE(image_row.note.empty());
  const ui::TransferTask& text_row = row_of(receiving, "text.txt");
  EXPECT_EQ(text_row.note, text);
  EXPECT_FALSE(text_row.preview);
  EXPECT_EQ(receiving.last_received_text, text);

  ui::append_receive_history(receiving, "recv", true, false);
  ASSERT_EQ(receiving.history.size(), 1u);
  const auto& items = receiving.history.back().items;
  // Two items, not three: the repeated image line adds none to the history either.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].text, text);
  EXPECT_EQ(items[1].path, text_file.string());
}

// A received text beyond 1 MiB is kept in the state, its row and the history up to its first
// 1 MiB, never cutting a character; the file keeps all of it.
TEST(ReceivedText, OnlyItsFirstMebibyteIsKept) {
  TempDir folder;
  struct Case {
    std::string text;
    // Length in bytes of the prefix that should be kept.
    size_t kept;
  };
  const size_t limit = size_t(1) << 20;
  // Each character of "世界" takes three bytes in UTF-8. With one or two bytes left before the limit
  // the first does not fit, so the kept text ends at limit - 1 or limit - 2. With three left it
  // fits exactly and only the second is dropped. A text of exactly the limit stays whole.
  const std::vector<Case> cases = {
      {std::string(limit, 'a'), limit},
      {std::string(limit - 1, 'a') + "世界", limit - 1},
      {std::string(limit - 2, 'a') + "世界", limit - 2},
      {std::string(limit - 3, 'a') + "世界", limit},
      {std::string(3 * limit, 'b'), limit},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const fs::path file = fs::path(folder.path()) / ("text-" + std::to_string(i) + ".txt");
    test_support::write_file(file, cases[i].text);
    // A fresh state for each case, so that the byte total and the history start from nothing.
    ui::AppState state;
    state.data_dir = folder.path();
    state.settings["language"] = "zh-CN";
    add_receive_session(state, "recv", {{"text.txt", ui::ContentKind::Text}});
    ui::record_received(state, "recv", "text", "text.txt", file.string());
    const std::string kept = cases[i].text.substr(0, cases[i].kept);
    // Compared as flags: a failure should not print a mebibyte.
    EXPECT_TRUE(state.last_received_text == kept) << state.last_received_text.size();
    EXPECT_TRUE(row_of(state, "text.txt").note == kept) << row_of(state, "text.txt").note.size();
    // The total counts the whole file, not the kept prefix: 3 MiB in the last case, where only 1
    // MiB of text is kept.
    EXPECT_EQ(state.sessions.at("recv").saved_bytes, cases[i].text.size());
    ui::append_receive_history(state, "recv", true, false);
    ASSERT_EQ(state.history.size(), 1u);
    ASSERT_EQ(state.history.back().items.size(), 1u);
    EXPECT_TRUE(state.history.back().items[0].text == kept)
        << state.history.back().items[0].text.size();
    EXPECT_TRUE(test_support::read_file(file) == cases[i].text);
  }
}

}  // namespace
