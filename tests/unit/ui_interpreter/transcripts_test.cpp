// Whole transfers as real engine children printed them: the receive service with its request tags
// (through the dispatcher), send children, a pairing-code room and its claim.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "interpreter_fixture.h"
#include "ui/tasks/task_groups.h"

namespace interpreter_test {
namespace {

using Lines = std::vector<std::string>;

// The lines before the first one that contains the text, and the rest.
std::pair<Lines, Lines> split_before(const Lines& lines, const std::string& text) {
  // The matching line opens the second part: a match at index 3 of 5 gives 3 lines and 2. Tests
  // rely on this to hold back the line whose effect they are about to check. A match in the very
  // first line leaves the first part empty.
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos)
      return {Lines(lines.begin(), lines.begin() + i), Lines(lines.begin() + i, lines.end())};
  // ADD_FAILURE does not stop the test, so the caller goes on with all lines in the first part and
  // an empty second part.
  ADD_FAILURE() << "no line with " << text;
  return {lines, {}};
}

// The request key of the first request-tagged line.
std::string request_key(const Lines& lines) {
  for (const auto& text : lines) {
    if (!text.starts_with("KAVRI_DESKTOP_REQUEST\t")) continue;
    // id is the offset just past the first tab, and the second find starts from there, so the
    // substring is the field between two tabs. A line starting "KAVRI_DESKTOP_REQUEST\tr1\t" gives
    // "lan-recv:r1", the key under which the interpreter files that request's session.
    size_t id = text.find('\t') + 1;
    return "lan-recv:" + text.substr(id, text.find('\t', id) - id);
  }
  // Only the failure is recorded here. The empty key then makes the caller's own lookups fail too.
  ADD_FAILURE() << "no request-tagged line";
  return {};
}

// Adds only the test directory's path to the fixture. The same root goes into transcript() and
// into the expected locations, so the recorded paths and the asserted ones agree.
class Transcripts : public Interpreter {
 public:
  std::string root() const { return dir.path(); }
};

// Replays one recording in three stages and checks the state at each stop: the request still
// undecided, the file received, the request finished. Each stage needs the state left by the one
// before it.
TEST_F(Transcripts, ServiceReceivesAFile) {
  service_session();
  Lines lines = transcript("file.lan-recv", root());
  std::string key = request_key(lines);
  // The approval line is held back, because the request has to be seen while its decision is still
  // kUndecided.
  auto [before, rest] = split_before(lines, "\treceiver approved incoming transfer");
  service_lines(before);

  EXPECT_TRUE(ticket().starts_with("kn1.")) << ticket();
  ASSERT_EQ(request_keys(), Lines{key});
  const ui::PendingRequest& request = state.pending_requests.front();
  EXPECT_EQ(request.peer, "vm");
  EXPECT_EQ(request.total_bytes, 1152u);
  EXPECT_EQ(request.text_bytes, 0u);
  EXPECT_EQ(request.decision, ui::PendingRequest::kUndecided);
  EXPECT_EQ(state.status_text, "收到新的传输请求，请确认后开始接收");
  // The request gets a session of its own under its key, beside the one of the service that
  // carries it.
  ui::TransferSession* own = session(key);
  ASSERT_NE(own, nullptr);
  // The group is the key with something appended after a colon. The tests therefore read it from
  // the session instead of building it.
  EXPECT_TRUE(own->group.starts_with(key + ":")) << own->group;
  EXPECT_EQ(own->partner, "vm");
  EXPECT_EQ(own->method, ui::TransferRoute::Direct);
  EXPECT_TRUE(own->path_reported);
  EXPECT_EQ(own->summary_kind, "file");
  EXPECT_EQ(own->total_files, 1u);
  // Copied out as a string, so that the later lookups don't go through the pointer after more
  // lines have been fed.
  std::string group = own->group;
  // The service's own session keeps its group.
  EXPECT_EQ(service_session().group, "lan-recv");

  // Cutting before the finish line shows that the row, the status text and the archive entry are
  // settled by the transfer's own lines, not by that last one.
  auto [transfer, finished] = split_before(rest, "DESKTOP_REQUEST_FINISHED");
  service_lines(transfer);
  auto tasks = tasks_of(state.receive_tasks, group);
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0]->status, ui::TaskStatus::Complete);
  EXPECT_EQ(tasks[0]->path, "report.txt");
  EXPECT_EQ(tasks[0]->kind, ui::ContentKind::File);
  EXPECT_EQ(tasks[0]->total_bytes, 1152u);
  EXPECT_EQ(tasks[0]->done_bytes, 1152u);
  EXPECT_EQ(tasks[0]->partner, "vm");
  EXPECT_EQ(tasks[0]->location, root() + "/service-out/report.txt");
  EXPECT_EQ(session(key)->transferred_bytes, 1152u);
  // With the file complete, no row is left as the one that progress lines would update.
  EXPECT_FALSE(session(key)->progress_task_id);
  EXPECT_TRUE(session(key)->completed_paths.contains("report.txt"));
  EXPECT_EQ(state.status_text, "接收任务已完成");
  // Archiving goes by group, not by request key.
  EXPECT_TRUE(state.archive_due.contains(group));
  EXPECT_TRUE(state.notice.empty());
  EXPECT_TRUE(state.toast.empty());

  // The finish line takes the request off the pending list. Comparing the whole list of statuses
  // also proves that no second row appeared.
  service_lines(finished);
  EXPECT_TRUE(state.pending_requests.empty());
  EXPECT_EQ(statuses(state.receive_tasks, group), Lines{"完成"});
}

// Folder and file facts meet here: the session counts files only, the folder row keeps its own
// counts, and each file has its own row.
TEST_F(Transcripts, ServiceReceivesAFolderWithASubfolder) {
  service_session();
  Lines lines = transcript("folder.lan-recv", root());
  std::string key = request_key(lines);
  auto [transfer, finished] = split_before(lines, "DESKTOP_REQUEST_FINISHED");
  service_lines(transfer);

  ui::TransferSession* own = session(key);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->top_level_names, Lines{"photos"});
  EXPECT_EQ(own->summary_kind, "folder");
  // Files, as the request announces them and the manifest line counts them: the subfolder is
  // none of them.
  EXPECT_EQ(own->total_files, 2u);
  EXPECT_EQ(own->total_items, 2u);
  // 126 is the 120 bytes of photos/trip/b.txt plus 6 for photos/a.txt.
  EXPECT_EQ(own->total_bytes, 126u);
  // Were the name absent, the subscript would give 0 and the check would fail on 0 against 2.
  EXPECT_EQ(own->folder_completed["photos"], 2u);

  // The accepted request's placeholder becomes the first item's row, so rows are found by path.
  auto tasks = tasks_of(state.receive_tasks, own->group);
  // One row for photos and one for each of the two files. The subfolder trip gets no row on the
  // receiving side.
  ASSERT_EQ(tasks.size(), 3u);
  auto row = [&](const std::string& path) -> const ui::TransferTask& {
    auto it = std::find_if(tasks.begin(), tasks.end(), [&](auto* t) { return t->path == path; });
    EXPECT_NE(it, tasks.end()) << path;
    // A missing path is reported above, and the first row stands in so that end() is not
    // dereferenced. The size assertion before guarantees that there is a first row.
    return it == tasks.end() ? *tasks[0] : **it;
  };
  EXPECT_EQ(row("photos").kind, ui::ContentKind::Folder);
  EXPECT_EQ(row("photos").total_files, 2u);
  EXPECT_EQ(row("photos").done_files, 2u);
  EXPECT_EQ(row("photos").location, root() + "/service-out/photos");
  EXPECT_EQ(row("photos/a.txt").location, root() + "/service-out/photos/a.txt");
  EXPECT_EQ(row("photos/trip/b.txt").total_bytes, 120u);
  for (auto* task : tasks) EXPECT_EQ(task->status, ui::TaskStatus::Complete) << task->path;
  EXPECT_EQ(state.status_text, "接收任务已完成");
}

// A typed text arrives as a message file, yet it has to end up as text: a Text row, a "text"
// summary and the words themselves in last_received_text.
TEST_F(Transcripts, ServiceReceivesATypedText) {
  service_session();
  // Written before the lines are replayed, since last_received_text is expected to hold this
  // file's content. Its 22 characters are the 22 text bytes checked below.
  test_support::write_file(root() + "/.local/share/RarorUvud/Messages/text-1.txt",
                           "hello from the desktop");
  Lines lines = transcript("text.lan-recv", root());
  std::string key = request_key(lines);
  auto [transfer, finished] = split_before(lines, "DESKTOP_REQUEST_FINISHED");
  service_lines(transfer);

  EXPECT_EQ(session(key)->text_bytes, 22u);
  EXPECT_EQ(session(key)->summary_kind, "text");
  EXPECT_EQ(state.last_received_text, "hello from the desktop");
  auto tasks = tasks_of(state.receive_tasks, session(key)->group);
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0]->kind, ui::ContentKind::Text);
  EXPECT_EQ(tasks[0]->status, ui::TaskStatus::Complete);
}

TEST_F(Transcripts, SendOfAFileEndsOnItsBatchResult) {
  ui::TransferSession& own = send_session("send:1");
  // Read before any line is fed, because the row with this id is replaced as soon as the item
  // begins.
  uint64_t waiting = *own.task_id;
  Lines lines = transcript("file.send", root());
  // The result line is held back. Until it comes, the row can show all 1152 bytes while the
  // session stays open.
  auto [before, result] = split_before(lines, "batch result:");
  feed("send:1", before);

  ASSERT_NE(session("send:1"), nullptr);
  EXPECT_EQ(session("send:1")->total_bytes, 1152u);
  EXPECT_EQ(session("send:1")->total_items, 1u);
  EXPECT_EQ(session("send:1")->total_files, 1u);
  EXPECT_EQ(session("send:1")->transferred_bytes, 1152u);
  EXPECT_EQ(session("send:1")->method, ui::TransferRoute::Direct);
  EXPECT_TRUE(session("send:1")->path_reported);
  auto tasks = tasks_of(state.send_tasks, "send:1");
  ASSERT_EQ(tasks.size(), 1u);  // the waiting task gave way to the item's
  EXPECT_NE(tasks[0]->id, waiting);
  EXPECT_EQ(tasks[0]->path, "report.txt");
  EXPECT_EQ(tasks[0]->location, "report.txt");
  EXPECT_EQ(tasks[0]->partner, "书房电脑");
  EXPECT_EQ(tasks[0]->total_bytes, 1152u);
  EXPECT_EQ(tasks[0]->done_bytes, 1152u);
  // The sending side still points at the row after the last byte. A received file has already let
  // go of its row at this point.
  EXPECT_EQ(session("send:1")->progress_task_id, tasks[0]->id);

  feed("send:1", result);
  // The result line removes the session, so everything about it had to be checked before.
  EXPECT_EQ(session("send:1"), nullptr);
  EXPECT_EQ(state.status_text, "发送成功");
  EXPECT_TRUE(state.notice.empty());

  // Finished once: a second result line of the same send finds nothing left to finish.
  state.status_text = "就绪";
  // The status was put back to 就绪 first, so a second finish would betray itself by writing 发送成功
  // again.
  line("send:1", "batch result: receiver verdict OK | ever_direct=true current_path=DIRECT");
  EXPECT_EQ(state.status_text, "就绪");
}

TEST_F(Transcripts, SendOfAFolderClosesEachItemWhenTheNextBegins) {
  ui::TransferSession& own = send_session("send:1");
  // The attachment supplies the top folder's local path: the photos row expects /home/user/photos
  // as its location, while the subfolder's row keeps the relative photos/trip.
  ui::Attachment folder;
  folder.path = "/home/user/photos";
  folder.kind = ui::ContentKind::Folder;
  own.attachments.push_back(folder);
  // Stops before the result, so that the open rows and the session can still be looked at.
  feed("send:1", split_before(transcript("folder.send", root()), "batch result:").first);

  // The folders keep a row each; the second file took over the row of the first, which was
  // closed and counted when it began.
  auto tasks = tasks_of(state.send_tasks, "send:1");
  ASSERT_EQ(tasks.size(), 3u);
  EXPECT_EQ(tasks[0]->path, "photos");
  EXPECT_EQ(tasks[0]->kind, ui::ContentKind::Folder);
  EXPECT_EQ(tasks[0]->location, "/home/user/photos");
  // 3 is the two files plus the subfolder. The receiving side counts 2 for the same folder.
  EXPECT_EQ(tasks[0]->total_files, 3u);
  // The top folder stays open until the verdict, even with its contents on the way.
  EXPECT_FALSE(ui::is_terminal_status(tasks[0]->status)) << ui::status_text(tasks[0]->status);
  EXPECT_EQ(tasks[1]->path, "photos/trip/b.txt");
  EXPECT_EQ(tasks[1]->kind, ui::ContentKind::File);
  EXPECT_FALSE(ui::is_terminal_status(tasks[1]->status)) << ui::status_text(tasks[1]->status);
  EXPECT_EQ(session("send:1")->progress_task_id, tasks[1]->id);
  EXPECT_EQ(tasks[2]->path, "photos/trip");
  // The subfolder carries no bytes of its own and is complete while the last file and the top
  // folder are still open.
  EXPECT_EQ(tasks[2]->status, ui::TaskStatus::Complete);
  EXPECT_EQ(tasks[2]->location, "photos/trip");
  EXPECT_EQ(session("send:1")->completed_paths.paths(),
            (std::set<std::string>{"photos/a.txt"}));  // a finished subfolder is no file
  // 6 is photos/a.txt alone. The 120 bytes of b.txt are not added while that file is still open,
  // and only together do they make the folder's 126.
  EXPECT_EQ(session("send:1")->completed_item_bytes, 6u);
  EXPECT_EQ(session("send:1")->folders.at("photos"), (ui::FolderTransferInfo{3, 126}));
}

// A folder of 60 small files in three subfolders, which both engines reported in runs: every
// file counts once, in its folder, and the rows and counts are those of the same facts one by one.
TEST_F(Transcripts, ManySmallFilesOfAFolderCountAsTheirFactsOneByOne) {
  // A snapshot of what a replay left behind, compared member by member. The rows are a vector, so
  // their order counts as well. Task ids are not part of it, so two replays may number their rows
  // differently.
  struct Seen {
    std::vector<std::tuple<std::string, ui::TaskStatus, uint64_t, uint64_t, uint64_t, std::string>>
        rows;
    std::set<std::string> completed;
    uint64_t folder_done = 0, saved_bytes = 0, completed_item_bytes = 0;
    std::string status;
    bool operator==(const Seen&) const = default;
  };
  // Looks through both task lists, so that one function serves sends and receives. The group alone
  // picks the rows.
  auto seen_of = [&](const std::string& key, const std::string& group) {
    Seen seen;
    for (const auto* list : {&state.send_tasks, &state.receive_tasks})
      for (const auto& task : *list)
        if (task.group == group)
          seen.rows.emplace_back(task.path, task.status, task.done_bytes, task.total_bytes,
                                 task.done_files, task.location);
    const ui::TransferSession* own = session(key);
    // EXPECT and not ASSERT, because a fatal assertion returns nothing and this lambda has to
    // return a value. Without a session the snapshot holds the rows only.
    EXPECT_NE(own, nullptr);
    if (!own) return seen;
    seen.completed = own->completed_paths.paths();
    // The session is const here, so the count is read with contains and at. A folder nobody
    // counted gives 0.
    seen.folder_done =
        own->folder_completed.contains("notes") ? own->folder_completed.at("notes") : 0;
    seen.saved_bytes = own->saved_bytes;
    seen.completed_item_bytes = own->completed_item_bytes;
    seen.status = state.status_text.source_text();
    return seen;
  };
  // The lines with each line's runs as the facts they stand for.
  auto unfolded = [](Lines lines) {
    // The lines come in by value, so the edit touches a copy and the caller keeps the recorded
    // form to compare with.
    for (auto& text : lines) {
      const size_t at = text.find(ev::kItemFactsTag);
      if (at == std::string::npos) continue;
      // Everything in front of the tag is kept as it stands, and only the event is read and
      // written anew.
      auto read = ev::read_event_line(std::string_view(text).substr(at));
      // A line that gives no event, at either level of the optional, is left unchanged.
      if (!read || !*read) continue;
      text = text.substr(0, at) +
             ev::event_line(ev::ItemFacts{ev::unfolded(std::get<ev::ItemFacts>(**read).facts)});
    }
    return lines;
  };
  auto received = [&](const Lines& lines) {
    // Two replays run in one test under the same names. Without a new state and a second SetUp,
    // the rows of the first would be collected with those of the second.
    state = source_language_state();
    SetUp();
    service_session();
    service_lines(split_before(lines, "DESKTOP_REQUEST_FINISHED").first);
    const std::string key = request_key(lines);
    // With no session the key stands in for the group, and seen_of reports the missing session.
    return seen_of(key, session(key) ? session(key)->group : key);
  };
  auto sent = [&](const Lines& lines) {
    state = source_language_state();
    SetUp();
    // The session and its attachment have to be there before the lines are fed, as in the real
    // order of a send.
    ui::TransferSession& own = send_session("send:1");
    ui::Attachment folder;
    folder.path = "/home/user/notes";
    folder.kind = ui::ContentKind::Folder;
    own.attachments.push_back(folder);
    feed("send:1", split_before(lines, "batch result:").first);
    return seen_of("send:1", "send:1");
  };

  const Lines receive = transcript("many-files.lan-recv", root());
  // Proves that the recording really contains runs. Otherwise the comparison below would compare a
  // transcript with itself.
  ASSERT_NE(std::count_if(receive.begin(), receive.end(),
                          [](const std::string& l) { return l.find("FILES_SAVED|") != l.npos; }),
            0);
  const Seen as_received = received(receive);
  // The counts are pinned as well, since two equally empty snapshots would also compare equal.
  EXPECT_EQ(as_received.completed.size(), 60u);
  EXPECT_EQ(as_received.folder_done, 60u);
  EXPECT_EQ(received(unfolded(receive)), as_received);

  const Lines send = transcript("many-files.send", root());
  const Seen as_sent = sent(send);
  // The last file is done when the receiver's verdict comes.
  EXPECT_EQ(as_sent.completed.size(), 59u);
  // Covers the open last file too: both forms have to leave the same 59 paths, the same rows and
  // the same byte count.
  EXPECT_EQ(sent(unfolded(send)), as_sent);
}

TEST_F(Transcripts, SendOfATypedTextCarriesTheText) {
  ui::TransferSession& own = send_session("send:1");
  ui::Attachment text;
  text.path = "/kavri-memory/text-1.txt";
  text.kind = ui::ContentKind::Text;
  std::string words = "hello from the desktop";
  // The payload holds the text's bytes, 22 of them. The row's note is expected to show these
  // words, and they are attached before any line is fed.
  text.payload = std::make_shared<const std::vector<uint8_t>>(words.begin(), words.end());
  own.attachments.push_back(text);
  feed("send:1", split_before(transcript("text.send", root()), "batch result:").first);

  auto tasks = tasks_of(state.send_tasks, "send:1");
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0]->kind, ui::ContentKind::Text);
  EXPECT_EQ(tasks[0]->note, words);
  EXPECT_EQ(session("send:1")->text_bytes, 22u);
}

// Runs both ends of a declined transfer in one state, the service first. The service's "lan-recv:"
// keys and "send:1" keep them apart.
TEST_F(Transcripts, DeclinedRequestOnBothSides) {
  service_session();
  Lines service = transcript("decline.lan-recv", root());
  auto [offered, answer] = split_before(service, "\treceiver declined incoming transfer");
  service_lines(offered);
  // Exactly one request has to be waiting, or the empty list after the answer would prove nothing.
  ASSERT_EQ(state.pending_requests.size(), 1u);
  service_lines(answer);
  EXPECT_TRUE(state.pending_requests.empty());
  EXPECT_EQ(state.status_text, "已拒绝来自 vm 的传输请求");

  send_session("send:1");
  // The whole recording goes in at once and the session is still there afterwards, since its
  // last_error is read below. A delivered send would have lost it.
  feed("send:1", transcript("decline.send", root()));
  EXPECT_EQ(statuses(state.send_tasks, "send:1"), Lines{"接收方拒绝"});
  EXPECT_TRUE(state.receiver_declined.contains("send:1"));
  EXPECT_EQ(state.status_text, "接收方拒绝接收");
  // The decline is final: the error lines that follow it are not a failure.
  EXPECT_TRUE(state.notice.empty());
  EXPECT_TRUE(session("send:1")->last_error.empty());
  EXPECT_EQ(
      std::count(state.log_lines.begin(), state.log_lines.end(), "发送任务 send:1 被接收方拒绝"),
      1);
}

TEST_F(Transcripts, ReceiverCancelsMidTransfer) {
  service_session();
  Lines service = transcript("receiver-cancel.lan-recv", root());
  std::string key = request_key(service);
  // The cut leaves the row in the middle of its transfer, the point at which the user's cancel is
  // put in.
  auto [running, cancelled] = split_before(service, "\tTRANSFER_CANCELLED");
  service_lines(running);
  std::string group = session(key)->group;
  ASSERT_EQ(tasks_of(state.receive_tasks, group).size(), 1u);
  // The user's cancel, as the cancellation leaves it.
  state.cancel_requested.insert(key);
  // The cancel is recorded in three places: the request key in cancel_requested, the group's
  // status, and each row. All three are in place before the engine's cancellation line arrives.
  ui::note_task_group_status(state, group, ui::TaskStatus::Cancelling);
  for (auto* task : tasks_of(state.receive_tasks, group)) task->status = ui::TaskStatus::Cancelling;
  service_lines(cancelled);
  EXPECT_EQ(statuses(state.receive_tasks, group), Lines{"已取消"});
  EXPECT_EQ(state.status_text, "接收已取消");
  EXPECT_EQ(state.toast, "接收已取消");
  // Due at the fixture's current time, so a cancelled receive is archived without a delay.
  EXPECT_EQ(state.archive_due.at(group), now);

  send_session("send:1");
  // Nothing is set by hand on this side: both the peer's mark and the cancel request have to come
  // from the recorded lines. The row stays at 正在取消… even after the last of them.
  feed("send:1", transcript("receiver-cancel.send", root()));
  EXPECT_EQ(statuses(state.send_tasks, "send:1"), Lines{"正在取消…"});
  EXPECT_TRUE(state.peer_cancelled.contains("send:1"));
  EXPECT_TRUE(state.cancel_requested.contains("send:1"));
  EXPECT_EQ(state.status_text, "接收方已取消接收，正在结束发送…");
  EXPECT_TRUE(state.notice.empty());
}

TEST_F(Transcripts, SenderCancelsMidTransfer) {
  send_session("send:1");
  Lines send = transcript("sender-cancel.send", root());
  auto [running, cancelled] = split_before(send, "peer signal acknowledged");
  feed("send:1", running);
  // The user's own cancel again, this time on the sending side, where key and group are both
  // "send:1".
  state.cancel_requested.insert("send:1");
  ui::note_task_group_status(state, "send:1", ui::TaskStatus::Cancelling);
  for (auto* task : tasks_of(state.send_tasks, "send:1")) task->status = ui::TaskStatus::Cancelling;
  feed("send:1", cancelled);
  EXPECT_EQ(statuses(state.send_tasks, "send:1"), Lines{"正在取消…"});
  EXPECT_TRUE(state.notice.empty());
  // The engine's own words follow the translated sentence after 详情：. They stay with the session,
  // and no notice is raised for a cancel the user asked for.
  EXPECT_EQ(session("send:1")->last_error, "传输已被取消。详情：transfer cancelled by sender");
  EXPECT_FALSE(state.peer_cancelled.contains("send:1"));

  service_session();
  Lines service = transcript("sender-cancel.lan-recv", root());
  std::string key = request_key(service);
  service_lines(split_before(service, "DESKTOP_REQUEST_FINISHED").first);
  std::string group = session(key)->group;
  EXPECT_EQ(statuses(state.receive_tasks, group), Lines{"已取消"});
  // Marked under the request key, while the rows above are found by group.
  EXPECT_TRUE(state.peer_cancelled.contains(key));
  // A request of the service is cancelled with the service's own command, not by a deadline.
  EXPECT_FALSE(state.cancel_requested.contains(key));
  EXPECT_EQ(state.status_text, "发送方已取消发送");
  EXPECT_EQ(state.toast, "发送方已取消发送");
}

// A file named "receiver-cancelled sender-cancelled batch failed: x" travels like any other.
TEST_F(Transcripts, FileNamedLikeAFailureIsSentAndReceived) {
  service_session();
  Lines service = transcript("phrase-name.lan-recv", root());
  std::string key = request_key(service);
  // The name holds the very words that announce cancellations and failures, so the empty sets and
  // texts below show that names are not taken for events.
  service_lines(split_before(service, "DESKTOP_REQUEST_FINISHED").first);
  std::string group = session(key)->group;
  EXPECT_EQ(statuses(state.receive_tasks, group), Lines{"完成"});
  EXPECT_EQ(state.status_text, "接收任务已完成");
  EXPECT_TRUE(state.peer_cancelled.empty());
  EXPECT_TRUE(state.notice.empty());
  EXPECT_TRUE(state.toast.empty());

  send_session("send:1");
  // Includes the result line, so the send has to run through to 发送成功 in spite of the name.
  feed("send:1", transcript("phrase-name.send", root()));
  EXPECT_EQ(state.status_text, "发送成功");
  EXPECT_TRUE(state.peer_cancelled.empty());
  EXPECT_TRUE(state.cancel_requested.empty());
  EXPECT_TRUE(state.notice.empty());
  for (auto* task : tasks_of(state.send_tasks, "send:1"))
    EXPECT_NE(task->status, ui::TaskStatus::Cancelling);
}

// Follows a room from both ends in one state: the host waits, sends and finishes, then the
// claiming side connects, gets the request and receives.
TEST_F(Transcripts, PairingRoomFromCodeToDelivery) {
  host_session("host:1", "KZ7Q2M");
  Lines host = transcript("room.host", root());
  auto [waiting, sending] = split_before(host, "sender plan received");
  feed("host:1", waiting);
  EXPECT_TRUE(session("host:1")->ready);
  // The attempt entry goes once the room stands, and the expiry entry takes its place, 600 seconds
  // from the fixture's current time.
  EXPECT_FALSE(state.room_code_attempts.contains("host:1"));
  EXPECT_EQ(state.room_expiry.at("host:1"), now + 600s);
  EXPECT_EQ(state.status_text, "发送配对已创建：KZ7Q2M，等待选择文件");

  // The user sends into the room.
  ui::TransferTask& placeholder = add_task(state.send_tasks, "host:1", "等待对方接收");
  // Puts in by hand what the user's send would leave. The session has to name the placeholder,
  // which gives way to the item: one row, notes.txt, is left below.
  session("host:1")->task_id = placeholder.id;
  session("host:1")->plan_sent = true;
  auto [offered, delivered] = split_before(sending, "batch result:");
  feed("host:1", offered);
  EXPECT_TRUE(state.claimed_rooms.contains("host:1"));
  auto tasks = tasks_of(state.send_tasks, "host:1");
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0]->path, "notes.txt");
  EXPECT_EQ(session("host:1")->total_bytes, 11u);
  feed("host:1", delivered);
  EXPECT_EQ(session("host:1"), nullptr);
  EXPECT_EQ(state.status_text, "发送成功");

  claim_session("recv:1", "KZ7Q2M");
  Lines recv = transcript("room.recv", root());
  auto [claimed, offered_request] = split_before(recv, "incoming request ready");
  feed("recv:1", claimed);
  // A receive that is not the service announces no LAN ticket.
  EXPECT_EQ(ticket(), "");
  EXPECT_TRUE(session("recv:1")->ready);
  EXPECT_EQ(state.pending_code_receives.at("recv:1"), "配对码验证成功，等待发送方传输请求");
  // The sender's endpoint, as the recording's connection line names it.
  const std::string connected = split_before(recv, "] connected from ").second.front();
  // Takes the last word of that line: a line ending "connected from abc" gives "abc". The request
  // later replaces this endpoint with the sender's name, vm.
  EXPECT_EQ(session("recv:1")->partner, connected.substr(connected.rfind(' ') + 1));

  auto [request, rest] = split_before(offered_request, "receiver approved incoming transfer");
  feed("recv:1", request);
  // The entry for a code receive lasts only until the request is there. From then on the pending
  // request stands for it.
  EXPECT_FALSE(state.pending_code_receives.contains("recv:1"));
  EXPECT_EQ(request_keys(), Lines{"recv:1"});
  // Here the group is the key itself, unlike a request of the service, whose group goes on after a
  // colon.
  EXPECT_EQ(session("recv:1")->group, "recv:1");
  EXPECT_EQ(session("recv:1")->partner, "vm");

  feed("recv:1", rest);
  EXPECT_EQ(statuses(state.receive_tasks, "recv:1"), Lines{"完成"});
  EXPECT_EQ(state.status_text, "接收任务已完成");
  EXPECT_TRUE(state.archive_due.contains("recv:1"));
}

// A refused code has to reach the user everywhere at once: the status, the notice, the toast and
// the session's error carry the same hint. The session remains, but its group is already due for
// archiving.
TEST_F(Transcripts, TypedCodeThatNamesNoRoom) {
  claim_session("recv:1", "QQ88QQ");
  feed("recv:1", transcript("claim-unknown.recv", root()));
  std::string hint = "配对码无效或已过期。请让发送方重新创建配对码，再输入新码。";
  EXPECT_FALSE(state.pending_code_receives.contains("recv:1"));
  EXPECT_EQ(state.status_text, hint);
  EXPECT_EQ(state.notice, hint);
  EXPECT_EQ(state.toast, hint);
  EXPECT_EQ(session("recv:1")->last_error, hint);
  EXPECT_TRUE(state.archive_due.contains("recv:1"));
}

}  // namespace
}  // namespace interpreter_test
