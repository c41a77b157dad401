// Incoming requests: the description and what it becomes, refusals, withdrawal, the decision's
// echo and the receive service's LAN ticket.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "interpreter_fixture.h"
#include "util/encoding.h"

namespace interpreter_test {
namespace {

using Lines = std::vector<std::string>;

// The event line of an incoming request with the JSON description.
std::string request_line(const std::string& json) {
  return ev::event_line(incoming(json));
}

// An event line with the tag and the JSON text as its fields.
std::string raw_event(const std::string& tag, const std::string& fields) {
  // The tag goes in front of the encoded fields with a tab between, so a test can send what the
  // typed events cannot express: a reason they do not know, a field left out, or JSON that breaks
  // off.
  return "EVENT_" + tag + "\t" + encoded(fields);
}

class Requests : public Interpreter {};

// A refusal puts the same sentence in the notice, the toast and the status line, and queues no
// request. Ignored are an unknown reason, the human wording of a refusal, and a refusal that comes
// from a send child.
TEST_F(Requests, RefusalsBeforeARequestIsOffered) {
  struct Case {
    std::string key;
    std::string text;
    std::string message;  // empty: the line is no refusal
  };
  using Why = ev::RequestRefused::Why;
  // Sizes are divided by powers of 1024 and shown with one decimal: 30000000000 / 1024^3 is 27.94,
  // shown as 27.9 GB, and 21474836480 is exactly 20.0 GB. The raw no_space event leaves out the
  // free space, which then counts as zero and reads 0 B.
  const std::vector<Case> cases = {
      {"lan-recv", ev::event_line(ev::RequestRefused{Why::SizeLimit, 30000000000, 21474836480}),
       "接收请求已拒绝：需要 27.9 GB，单次传输上限为 20.0 GB。"},
      {"recv:1", ev::event_line(ev::RequestRefused{Why::SizeLimit, 2048, 1024}),
       "接收请求已拒绝：需要 2.0 KB，单次传输上限为 1.0 KB。"},
      {"lan-recv", ev::event_line(ev::RequestRefused{Why::NoSpace, 4096, 1024}),
       "接收请求已拒绝：需要 4.0 KB，目标磁盘仅剩 1.0 KB。"},
      {"lan-recv:3", raw_event("REQUEST_REFUSED", R"({"why":"no_space","needed":4096})"),
       "接收请求已拒绝：需要 4.0 KB，目标磁盘仅剩 0 B。"},
      {"lan-recv", ev::event_line(ev::RequestRefused{Why::SpaceCheckFailed}),
       "无法检查目标磁盘剩余空间，接收请求已拒绝。"},
      {"lan-recv", raw_event("REQUEST_REFUSED", R"({"why":"too_big"})"), ""},
      // The human lines beside the events are for people.
      {"lan-recv", "RECEIVE_REJECTED_SIZE_LIMIT\t2048\t1024", ""},
      {"send:1", ev::event_line(ev::RequestRefused{Why::SpaceCheckFailed}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The cases share one state, so a message left by the case before could pass for the answer to
    // this line.
    state.notice.clear();
    state.toast.clear();
    state.status_text = "就绪";
    line(c.key, c.text);
    EXPECT_EQ(state.notice, c.message);
    EXPECT_EQ(state.toast, c.message);
    EXPECT_EQ(state.status_text, c.message.empty() ? "就绪" : c.message);
    EXPECT_TRUE(state.pending_requests.empty());
  }
}

// Two failures are told apart by their notice: a payload that cannot be decoded, and a decoded one
// whose description is no JSON object, such as [1]. Neither touches the status line or the
// partner's name.
TEST_F(Requests, UnreadableDescriptionsOfferNothing) {
  struct Case {
    std::string text;
    std::string notice;
  };
  std::string json = R"({"description":{"peer":"vm","items":[{"name":"a.txt","size":1}]}})";
  // The JSON itself is well formed, so the padding alone makes the line unreadable. Its 65 bytes
  // are two more than a multiple of three, which gives 88 characters ending in one "=". With a
  // length divisible by three there would be no padding and the first case would test nothing,
  // hence the assertion below.
  std::string padded = util::base64_encode(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(json.data()), json.size()),
      util::Base64Alphabet::UrlSafe, true);
  ASSERT_TRUE(padded.ends_with("="));
  const std::vector<Case> cases = {
      {"EVENT_REQUEST_INCOMING\t" + padded, "无法读取收到的传输请求。"},
      {"EVENT_REQUEST_INCOMING\t" + padded.substr(0, padded.find('=')) + "!",
       "无法读取收到的传输请求。"},
      {raw_event("REQUEST_INCOMING", R"({"description":{"peer": "vm")"),
       "无法读取收到的传输请求。"},
      {"EVENT_REQUEST_INCOMING\t0|-|0|0|0|0|0|0|0|0", "无法解析收到的传输请求。"},
      {ev::event_line(incoming("[1]")), "无法解析收到的传输请求。"},
      {"EVENT_REQUEST_INCOMING\t1|+vm|1|1|0|2|+file|1|+a.txt", "无法读取收到的传输请求。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    state.notice.clear();
    state.status_text = "就绪";
    // Claiming again puts back the wait for the code's request, which the case before has ended;
    // otherwise the last check of the loop would hold without the line doing anything.
    claim_session("recv:1", "KZ7Q2M");
    line("recv:1", c.text);
    EXPECT_EQ(state.notice, c.notice);
    EXPECT_TRUE(state.pending_requests.empty());
    EXPECT_EQ(state.status_text, "就绪");
    EXPECT_EQ(session("recv:1")->partner, "配对码 KZ7Q2M");
    // The receive is no longer waiting for its code's request.
    EXPECT_FALSE(state.pending_code_receives.contains("recv:1"));
  }
}

// Top-level names are the folders in sorted order, then the items that lie in none of them, in the
// order they were listed. One name gives the summary its own kind, several give "batch", and none
// gives "file".
TEST_F(Requests, DescriptionsBecomeTheSessionsPicture) {
  struct Case {
    const char* name;
    std::string json;
    Lines top_level;
    std::string summary;
    uint64_t expected_files;
  };
  // In the first case a/x.txt and a/y.txt lie under the folder "a", so the names are "a" and
  // "b.txt" and the count is 3 files, not the folder's item_count of 4. An announced total_files
  // of 5 wins over two listed items. An item belongs to a folder by the name plus a slash, so
  // "ab.txt" stays loose beside a folder "a".
  const std::vector<Case> cases = {
      {"two files and a folder",
       R"({"items":[{"name":"a/x.txt","kind":"file","size":1},{"name":"a/y.txt","kind":"file","size":2},
           {"name":"b.txt","kind":"file","size":3}],"folders":[{"name":"a","item_count":4,"total_bytes":3}],
           "total_files":3})",
       {"a", "b.txt"},
       "batch",
       3},
      {"folders sorted before loose items",
       R"({"items":[{"name":"z.txt"},{"name":"m/n.txt"},{"name":"b/c.txt"}],
           "folders":[{"name":"m","item_count":1},{"name":"b","item_count":1}]})",
       {"b", "m", "z.txt"},
       "batch",
       3},
      {"one image",
       R"({"items":[{"name":"p.png","kind":"image","size":7}]})",
       {"p.png"},
       "image",
       1},
      {"only a folder",
       R"({"items":[{"name":"f/a"}],"folders":[{"name":"f","item_count":9}]})",
       {"f"},
       "folder",
       1},
      {"no items at all", R"({})", {}, "file", 0},
      {"more files announced than listed",
       R"({"items":[{"name":"a"},{"name":"b"}],"total_files":5})",
       {"a", "b"},
       "batch",
       5},
      {"a name that only begins like a folder",
       R"({"items":[{"name":"ab.txt"}],"folders":[{"name":"a","item_count":0}]})",
       {"a", "ab.txt"},
       "batch",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.pending_requests.clear();
    claim_session("recv:1", "KZ7Q2M");
    line("recv:1", request_line(c.json));
    ui::TransferSession* own = session("recv:1");
    EXPECT_EQ(own->top_level_names, c.top_level);
    EXPECT_EQ(own->summary_kind, c.summary);
    // The listed items are every entry but the folders: a folder's "item_count" also counts
    // its subfolders, which are no files.
    EXPECT_EQ(own->total_items, c.expected_files);
    ASSERT_EQ(state.pending_requests.size(), 1u);
  }
}

// A member of the wrong type costs only that member, never the whole request: the remaining
// members are still read and the request is still offered.
TEST_F(Requests, MembersOfTheWrongTypeFallBackToTheirDefaults) {
  claim_session("recv:1", "KZ7Q2M");
  line("recv:1", request_line(R"({"peer":5,"items":[{"name":1,"kind":[],"size":-4},
      {"name":"t","kind":"text","size":10},{"name":"c","kind":"clipboard-image","size":2.5},
      {"name":"i","kind":"image","size":18446744073709551615}],
      "total_files":"3","total_bytes":12,
      "folders":[{"item_count":2},{"name":"d","item_count":-1,"total_bytes":8},
                 {"name":"d","item_count":6,"total_bytes":"x"}]})"));
  ASSERT_EQ(state.pending_requests.size(), 1u);
  const ui::PendingRequest& request = state.pending_requests.front();
  EXPECT_EQ(request.peer, "未知设备");
  EXPECT_EQ(request.text_bytes, 10u);
  EXPECT_EQ(request.pasted_images, 1u);
  // The string "3" is not converted to a number, and the four listed items do not stand in for it.
  EXPECT_EQ(request.total_files, 0u);
  EXPECT_EQ(request.total_bytes, 12u);
  // The later of two entries with one name wins; its file count is that of its listed items.
  EXPECT_EQ(request.folders, (ui::FolderInfos{{"d", {0, 0}}}));
  ui::TransferSession* own = session("recv:1");
  EXPECT_EQ(own->text_bytes, 10u);
  // The session counts the clipboard image and the ordinary image together, while the request's
  // pasted_images above counts the clipboard one alone.
  EXPECT_EQ(own->image_count, 2u);
  // The folder entry without a name is dropped, but the item without a usable name is kept under a
  // substitute. The folder comes first, then the items in their listed order.
  EXPECT_EQ(own->top_level_names, (Lines{"d", "未命名文件", "t", "c", "i"}));
  EXPECT_EQ(own->item_kinds.at("d"), "folder");
  EXPECT_EQ(own->item_kinds.at("未命名文件"), "file");
  EXPECT_EQ(own->item_kinds.at("t"), "text");
  EXPECT_EQ(own->partner, "未知设备");
}

// A request of the service starts from a fresh session under its own key, and its group begins
// with that key, so that the tasks of two requests that are open together stay apart.
TEST_F(Requests, EachRequestOfTheServiceGetsAGroupOfItsOwn) {
  ui::TransferSession& own = service_session();
  // What an earlier transfer could leave behind is planted here and copied to both request keys,
  // so the checks after the lines prove that the request itself clears it. The declined mark set
  // below is planted for the same reason.
  own.collected_texts = {"old"};
  own.progress_task_id = 7;
  own.last_error = "old error";
  own.idle = true;
  state.sessions["lan-recv:1"] = own;
  state.sessions["lan-recv:2"] = own;
  state.declined_receives.insert("lan-recv:1");
  std::string text = request_line(R"({"peer":"书房电脑","items":[{"name":"a.txt","size":3}]})");
  line("lan-recv:1", text);
  line("lan-recv:2", text);
  ui::TransferSession* first = session("lan-recv:1");
  ui::TransferSession* second = session("lan-recv:2");
  EXPECT_TRUE(first->group.starts_with("lan-recv:1:")) << first->group;
  EXPECT_TRUE(second->group.starts_with("lan-recv:2:")) << second->group;
  EXPECT_TRUE(first->collected_texts.empty());
  EXPECT_FALSE(first->progress_task_id);
  EXPECT_TRUE(first->last_error.empty());
  EXPECT_FALSE(first->idle);
  EXPECT_EQ(first->partner, "书房电脑");
  EXPECT_FALSE(state.declined_receives.contains("lan-recv:1"));
  EXPECT_EQ(request_keys(), (Lines{"lan-recv:1", "lan-recv:2"}));
  EXPECT_EQ(state.status_text, "收到新的传输请求，请确认后开始接收");

  // The same line again is the same request.
  std::string group = first->group;
  line("lan-recv:1", text);
  EXPECT_EQ(session("lan-recv:1")->group, group);
  EXPECT_EQ(request_keys(), (Lines{"lan-recv:1", "lan-recv:2"}));
}

// Once the receive is accepted, a further request on its key is dropped whole: nothing is queued,
// the partner keeps its name, and the wait for the code stays recorded, unlike after an unreadable
// description.
TEST_F(Requests, AnAcceptedPairingCodeReceiveTakesNoSecondRequest) {
  claim_session("recv:1", "KZ7Q2M").accepted = true;
  line("recv:1", request_line(R"({"peer":"vm"})"));
  EXPECT_TRUE(state.pending_requests.empty());
  EXPECT_EQ(session("recv:1")->partner, "配对码 KZ7Q2M");
  EXPECT_TRUE(state.pending_code_receives.contains("recv:1"));
}

// With automatic acceptance on, the request is still queued, because the decision is taken from
// that queue later; just the prompt to confirm is left out of the status line.
TEST_F(Requests, AutomaticAcceptanceLeavesTheStatusToTheDecision) {
  state.settings["autoAcceptRequests"] = "true";
  claim_session("recv:1", "KZ7Q2M");
  state.status_text = "就绪";
  line("recv:1", request_line(R"({"peer":"vm"})"));
  EXPECT_EQ(request_keys(), Lines{"recv:1"});
  EXPECT_EQ(state.status_text, "就绪");
  // The setting is compared exactly: "True" does not count as on, so the user is asked.
  state.settings["autoAcceptRequests"] = "True";
  claim_session("recv:2", "KZ7Q2N");
  line("recv:2", request_line(R"({"peer":"vm"})"));
  EXPECT_EQ(state.status_text, "收到新的传输请求，请确认后开始接收");
}

// A withdrawal removes the request, the wait for the code and the placeholder task, and asks for
// the receive to be cancelled. The task of recv:2 is there to show that the clean-up keeps to its
// own key.
TEST_F(Requests, SenderWithdrawsItsRequest) {
  claim_session("recv:1", "KZ7Q2M");
  line("recv:1", request_line(R"({"peer":"vm"})"));
  uint64_t placeholder_id = add_task(state.receive_tasks, "recv:1", "已接受，等待文件").id;
  add_task(state.receive_tasks, "recv:2", "传输中");
  session("recv:1")->task_id = placeholder_id;
  // The same text that a claimed room leaves for a receive, set by hand so that the withdrawal has
  // an entry to remove.
  state.pending_code_receives["recv:1"] = "配对码验证成功，等待发送方传输请求";
  event("recv:1", ev::RequestWithdrawn{});
  EXPECT_TRUE(state.pending_requests.empty());
  EXPECT_FALSE(state.pending_code_receives.contains("recv:1"));
  EXPECT_TRUE(tasks_of(state.receive_tasks, "recv:1").empty());
  EXPECT_EQ(tasks_of(state.receive_tasks, "recv:2").size(), 1u);
  EXPECT_TRUE(state.cancel_requested.contains("recv:1"));
  EXPECT_FALSE(session("recv:1")->task_id);
  EXPECT_EQ(state.status_text, "发送方已取消传输请求。");

  // A request of the service is withdrawn without a cancel of its own.
  service_session();
  state.sessions["lan-recv:5"] = state.sessions["lan-recv"];
  line("lan-recv:5", request_line(R"({"peer":"vm"})"));
  event("lan-recv:5", ev::RequestWithdrawn{});
  EXPECT_TRUE(state.pending_requests.empty());
  EXPECT_FALSE(state.cancel_requested.contains("lan-recv:5"));
}

// A withdrawal acts only where a request is queued. Without that condition a stray event would
// cancel a receive that is still waiting for its sender.
TEST_F(Requests, WithdrawalWithoutARequestChangesNothing) {
  claim_session("recv:1", "KZ7Q2M");
  state.status_text = "就绪";
  event("recv:1", ev::RequestWithdrawn{});
  EXPECT_EQ(state.status_text, "就绪");
  EXPECT_TRUE(state.pending_code_receives.contains("recv:1"));
  EXPECT_FALSE(state.cancel_requested.contains("recv:1"));
}

// The name comes from the queued request first, then from the session's partner, and is empty if
// there is neither, which leaves two spaces in the sentence.
TEST_F(Requests, DeclineEchoNamesThePeer) {
  struct Case {
    const char* name;
    // The setups reach the fixture through a Requests reference, so line, claim_session and state
    // have to be public in it: C++ does not let the derived test class use protected members
    // through a reference to its base.
    std::function<void(Requests&)> setup;
    std::string status;
  };
  const std::vector<Case> cases = {
      {"from the request",
       [](Requests& r) {
         r.claim_session("recv:1", "KZ7Q2M");
         r.line("recv:1", request_line(R"({"peer":"客厅"})"));
         // The session's partner is made to differ, so the expected text can come from the request
         // alone.
         r.state.sessions["recv:1"].partner = "other";
       },
       "已拒绝来自 客厅 的传输请求"},
      {"from the session", [](Requests& r) { r.claim_session("recv:1", "KZ7Q2M"); },
       "已拒绝来自 配对码 KZ7Q2M 的传输请求"},
      {"nobody known", [](Requests&) {}, "已拒绝来自  的传输请求"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole state is replaced, because the last case needs a state with neither a request nor
    // a session left for recv:1.
    state = source_language_state();
    c.setup(*this);
    line("recv:1", ev::event_line(ev::DecisionTaken{ev::DecisionTaken::What::Declined}));
    EXPECT_EQ(state.status_text, c.status);
    EXPECT_TRUE(state.pending_requests.empty());
  }
}

// For a pairing-code receive the decline is remembered in declined_receives and its placeholder
// task goes. A request of the service gets no such mark.
TEST_F(Requests, DeclinedPairingCodeReceiveDropsItsPlaceholder) {
  claim_session("recv:1", "KZ7Q2M");
  add_task(state.receive_tasks, "recv:1", "已接受，等待文件");
  line("recv:1", ev::event_line(ev::DecisionTaken{ev::DecisionTaken::What::Declined}));
  EXPECT_TRUE(state.receive_tasks.empty());
  EXPECT_TRUE(state.declined_receives.contains("recv:1"));

  service_session();
  state.sessions["lan-recv:2"] = state.sessions["lan-recv"];
  line("lan-recv:2", ev::event_line(ev::DecisionTaken{ev::DecisionTaken::What::Declined}));
  EXPECT_FALSE(state.declined_receives.contains("lan-recv:2"));
}

// The echo of an approval neither removes the request from the queue nor writes a status; a
// decline does both.
TEST_F(Requests, ApprovalEchoChangesNothing) {
  claim_session("recv:1", "KZ7Q2M");
  line("recv:1", request_line(R"({"peer":"vm"})"));
  state.status_text = "就绪";
  event("recv:1", ev::DecisionTaken{ev::DecisionTaken::What::Approved});
  EXPECT_EQ(state.status_text, "就绪");
  EXPECT_EQ(request_keys(), Lines{"recv:1"});
}

// A ticket counts when it comes as an event and on the service's own key. The same event from a
// host or a code receive is ignored, and so is the bare ticket text on the service's key.
TEST_F(Requests, OnlyTheReceiveServiceAnnouncesItsTicket) {
  const std::string kTicket = "kn1.eyJpZCI6ImFiYyJ9";
  state.status_text = "就绪";
  event("host:1", ev::LanTicket{kTicket});
  event("recv:1", ev::LanTicket{kTicket});
  line("lan-recv", kTicket);
  EXPECT_EQ(ticket(), "");
  EXPECT_EQ(state.status_text, "就绪");
  // Blanks around the line are trimmed before the event is recognised.
  line("lan-recv", "  " + ev::event_line(ev::LanTicket{kTicket}) + " ");
  EXPECT_EQ(ticket(), kTicket);
  EXPECT_EQ(state.status_text, "局域网接收已就绪");
}

}  // namespace
}  // namespace interpreter_test

namespace interpreter_test {
namespace {

// As the receive service's tagged lines arrive through the dispatcher.
TEST_F(Requests, BadDescriptionOfAServiceRequestOffersNothing) {
  service_session();
  // The tagged line carries the request's number and then the event itself. One "=" after an
  // otherwise good payload is enough to make it unreadable.
  service_lines({"KAVRI_DESKTOP_REQUEST\t12\t" + request_line(R"({"peer":"vm"})") + "="});
  EXPECT_EQ(state.notice, "无法读取收到的传输请求。");
  service_lines({"KAVRI_DESKTOP_REQUEST\t13\tEVENT_REQUEST_INCOMING\t0|-|0|0|0|0|0|0|0|0"});
  EXPECT_EQ(state.notice, "无法解析收到的传输请求。");
  EXPECT_TRUE(state.pending_requests.empty());
  // The first payload without the extra "=" is accepted, and the two bad lines before it do not
  // stand in its way. Number 14 becomes the key lan-recv:14.
  service_lines({"KAVRI_DESKTOP_REQUEST\t14\t" + request_line(R"({"peer":"vm"})")});
  EXPECT_EQ(request_keys(), Lines{"lan-recv:14"});
  EXPECT_EQ(state.pending_requests.front().peer, "vm");
}

}  // namespace
}  // namespace interpreter_test
