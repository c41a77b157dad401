// The real `send` command against a scripted receiver on 127.0.0.1: what arrives on the transfer
// stream from every resume offset, the result lines and exit status for each verdict, the sender
// plan from standard input and a cancel from standard input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <random>

#include "scripted_receiver.h"
#include "support/process.h"
#include "util/encoding.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using engine::ItemKind;
using send_test::ReceiverRecord;
using send_test::ReceiverScript;
using send_test::ScriptedReceiver;
using test_support::Child;
using test_support::TempDir;

constexpr const char* kDeviceName = "Scripted Desk";

// The same seed gives the same bytes on each run, since the standard fixes the output of
// std::mt19937, so a failing transfer can be repeated with identical data.
std::string random_bytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = char(gen());
  return s;
}

void write_file(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}

// HOME points into a temporary directory of the test's own, so `home` has to outlive the process.
// The 90 seconds match the default limit of ReceiverScript.
test_support::ProcessSpec sender(std::vector<std::string> args, const TempDir& home) {
  auto spec = test_support::engine(std::move(args));
  spec.env["HOME"] = home.path();
  spec.env["KAVRI_DEVICE_NAME"] = kDeviceName;
  spec.timeout = 90s;
  return spec;
}

// Everything after the first occurrence of `first`, or nothing.
std::string after(const std::string& text, const std::string& first) {
  // The result starts with the match itself: for "abcd" and "bc" it is "bcd". So a needle at the
  // very end of the text still gives a non-empty string, and an empty result means it was not
  // found. A following search starts on the text just found and may match inside it.
  size_t at = text.find(first);
  return at == std::string::npos ? std::string() : text.substr(at);
}

std::string tail(const std::string& s) {
  return s.size() > 4000 ? s.substr(s.size() - 4000) : s;
}

std::string describe(const ReceiverRecord& r) {
  std::string s = "receiver: version " + std::to_string(r.version) + ", " +
                  std::to_string(r.entries.size()) + " entries";
  if (r.error) s += ", error " + *r.error;
  if (r.close) s += ", close " + r.close->to_string();
  return s;
}

// The sources of every batch below, with the bytes each one holds.
struct Sources {
  TempDir dir;
  // Keys are spelled as in the manifest, starting from the name of the source given on the command
  // line. Folders have no key, so they must not be looked up with `at`.
  std::map<std::string, std::string> content;  // manifest path -> bytes

  Sources() {
    add("tree/a.txt", "hello\n");
    add("tree/deep/big.bin", random_bytes((3 << 19) + 12345, 7));  // several 256 KiB pieces
    add("tree/empty.txt", "");
    // `add` makes folders only as parents of a file, so the empty one is created by hand; it must
    // still arrive as an entry of its own.
    fs::create_directories(fs::path(dir.path()) / "tree" / "void");
    add("loose.bin", random_bytes(300000, 8));
    add("note.txt", "a note from a file");
    add("shot.png", random_bytes(5000, 9));
  }
  void add(const std::string& rel, const std::string& data) {
    write_file(fs::path(dir.path()) / rel, data);
    content[rel] = data;
  }
  std::string path(const std::string& rel) const { return dir / rel; }
};

// Asks every item from a different place: the middle (not on a piece boundary), its very end, its
// start, and a few bytes in.
uint64_t varied_offset(const send_test::ReceivedEntry& e) {
  // The size is 1585209 bytes, six pieces of 262144 and 12345 more, so this gives 792611: three
  // whole pieces are skipped and the fourth is entered at its byte 6179.
  if (e.path == "tree/deep/big.bin") return e.size / 2 + 7;
  // An offset equal to the size is valid and asks for nothing: the entry arrives with no data, yet
  // its hash is still due.
  if (e.path == "loose.bin") return e.size;
  if (e.path == "note.txt") return 3;
  return 0;
}

TEST(SendToScriptedReceiver, VerdictsAndResumeOffsets) {
  Sources src;
  // The folder is what tells the two batches apart: with it the sender is expected to speak
  // version 3, without it version 2.
  const std::vector<std::string> folder_batch = {src.path("tree"), src.path("loose.bin"),
                                                 "--text-file",    src.path("note.txt"),
                                                 "--image",        src.path("shot.png")};
  const std::vector<std::string> loose_batch = {
      src.path("loose.bin"), "--text-file", src.path("note.txt"), "--image", src.path("shot.png")};
  // A folder comes before its contents, the names inside it are sorted, and the sources keep the
  // order of the command line. The sender counts these entries from 1, folders included, so
  // tree/deep/big.bin at index 3 is "item #4/9".
  const std::vector<std::string> folder_paths = {
      "tree",      "tree/a.txt", "tree/deep", "tree/deep/big.bin", "tree/empty.txt",
      "tree/void", "loose.bin",  "note.txt",  "shot.png"};
  const std::vector<std::string> loose_paths = {"loose.bin", "note.txt", "shot.png"};
  struct Case {
    const char* what;
    std::vector<std::string> sources;
    std::vector<std::string> approval;
    std::string verdict;
    uint8_t version;
    std::vector<std::string> paths;
    int exit_status;
    // Lines the sender prints, in this order.
    std::vector<std::string> lines;
    std::string close_reason;
    std::optional<std::string> failure_signal;
  };
  // The last approval word decides; a PEND before it only holds the sender. Success goes with exit
  // status 0, close reason "done" and no signal. A refusal or a bad verdict goes with status 1,
  // "sender-failed" and one signal whose reason repeats the text after "ERROR: ".
  const Case cases[] = {
      {"folder batch, streamed hashes, accepted after a keep-alive",
       folder_batch,
       {"PEND", "PEND", "CAP3"},
       "OKAY",
       3,
       folder_paths,
       0,
       {"sending transfer protocol version 3",
        "receiver has received the request and is awaiting approval (first keepalive after ",
        "receiver approved; starting file transfer",
        "sender progress counts receiver-confirmed writes; verified chunks can resume after "
        "interruption",
        "=== item #1/9: folder | tree ===", "=== item #4/9: file | tree/deep/big.bin ===",
        "item-size-bytes: " + std::to_string(src.content["tree/deep/big.bin"].size()),
        "=== item #9/9: clipboard-image | shot.png ===", "waiting for receiver to verify files",
        "receiver verdict: OK", "batch result: receiver verdict OK | ever_direct=",
        "batch dial matrix: ", "batch summary: 9 entries sent"},
       "done",
       std::nullopt},
      {"loose items, hashes in the manifest",
       loose_batch,
       {"CAP3"},
       "OKAY",
       2,
       loose_paths,
       0,
       {"sending transfer protocol version 2", "=== item #2/3: text | note.txt ===",
        "batch result: receiver verdict OK", "batch summary: 3 entries sent"},
       "done",
       std::nullopt},
      {"declined",
       folder_batch,
       {"PEND", "DECL"},
       "",
       3,
       folder_paths,
       1,
       {"batch failed: receiver declined the transfer", "ERROR: receiver declined the transfer"},
       "sender-failed",
       "receiver declined the transfer"},
      {"failed verification",
       folder_batch,
       {"CAP3"},
       "FAIL",
       3,
       folder_paths,
       1,
       {"waiting for receiver to verify files",
        "batch failed: receiver reported failure (verdict \"FAIL\")",
        "ERROR: receiver reported failure (verdict \"FAIL\")"},
       "sender-failed",
       "receiver reported failure (verdict \"FAIL\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir home;
    ScriptedReceiver receiver;
    ReceiverScript script;
    script.approval = c.approval;
    script.verdict = c.verdict;
    script.resume_offset = varied_offset;
    // Has to come before run_process, which returns only once the sender has ended: the receiver
    // must be answering on its own thread in the meantime.
    auto served = receiver.serve(script);
    std::vector<std::string> args = {"send", receiver.ticket()};
    args.insert(args.end(), c.sources.begin(), c.sources.end());
    args.push_back("--no-relay");
    auto sent = test_support::run_process(sender(args, home));
    ReceiverRecord rec = served.get();

    EXPECT_EQ(sent.exit_status, c.exit_status) << tail(sent.out) << sent.err;
    // Searching on in the remainder is what checks the order, while other lines in between are
    // allowed. After the first miss the remainder is empty and later lines would fail too, hence
    // the break.
    std::string rest = sent.out;
    for (const auto& line : c.lines) {
      rest = after(rest, line);
      EXPECT_FALSE(rest.empty()) << "missing, or out of order: " << line << "\n" << tail(sent.out);
      if (rest.empty()) break;
    }

    EXPECT_FALSE(rec.error) << describe(rec);
    EXPECT_EQ(rec.magic, "KAVR");
    EXPECT_EQ(rec.version, c.version);
    EXPECT_EQ(rec.sender_name_field, std::string(kDeviceName) + "\x1F");
    std::vector<std::string> paths;
    for (const auto& e : rec.entries) paths.push_back(e.path);
    EXPECT_EQ(paths, c.paths);
    const bool accepted = c.approval.back() == "CAP3";
    for (const auto& e : rec.entries) {
      SCOPED_TRACE(e.path);
      if (e.kind == ItemKind::Directory) {
        EXPECT_EQ(e.size, 0u);
        EXPECT_FALSE(e.manifest_hash || e.streamed_hash);
        continue;
      }
      const std::string& data = src.content.at(e.path);
      EXPECT_EQ(e.size, data.size());
      EXPECT_EQ(e.kind, e.path == "note.txt"   ? ItemKind::Text
                        : e.path == "shot.png" ? ItemKind::Image
                                               : ItemKind::File);
      const util::Sha256 digest = util::sha256(data);
      // Version 2 carries the hash in the manifest, version 3 sends it with the item. An empty
      // optional differs from any digest, so a missing hash fails these comparisons too.
      if (c.version == 2) {
        EXPECT_EQ(e.manifest_hash, digest);
      } else {
        EXPECT_FALSE(e.manifest_hash);
      }
      if (!accepted) {
        EXPECT_FALSE(e.offset);
        continue;
      }
      if (c.version == 3) {
        // The digest covers the whole file even when only part of it is sent: for loose.bin, asked
        // from its end, it arrives with no data at all.
        EXPECT_EQ(e.streamed_hash, digest);
      }
      // Fatal, because the next lines dereference the offset; a failure also ends the test without
      // the remaining cases.
      ASSERT_TRUE(e.offset);
      EXPECT_EQ(*e.offset, varied_offset(e));
      EXPECT_TRUE(e.data == data.substr(*e.offset))
          << "received " << e.data.size() << " bytes from offset " << *e.offset;
    }
    // Also true for the "FAIL" case: the verdict comes after the last item, when the sender has
    // already ended its direction.
    EXPECT_EQ(rec.stream_finished, accepted);
    ASSERT_TRUE(rec.close) << describe(rec);
    EXPECT_EQ(rec.close->kind, p2p::CloseError::Kind::ApplicationClosed) << describe(rec);
    EXPECT_EQ(rec.close->reason, c.close_reason) << describe(rec);
    if (c.failure_signal) {
      ASSERT_EQ(rec.signals.size(), 1u);
      EXPECT_EQ(rec.signals[0].kind, service::PeerSignalKind::SenderFailed);
      EXPECT_EQ(rec.signals[0].reason, *c.failure_signal);
    } else {
      EXPECT_TRUE(rec.signals.empty());
    }
  }
}

// Tabs separate the fields of a plan line and newlines end it; base64url text contains neither, so
// any path or note fits in a field.
std::string b64(std::string_view text) {
  return util::base64url_encode(text);
}

// Waits until `child` has printed every needle, in order.
bool wait_for_in_order(Child& child, const std::vector<std::string>& needles,
                       std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::string rest = child.out();
    bool all = true;
    for (const auto& n : needles) {
      rest = after(rest, n);
      if (rest.empty()) {
        all = false;
        break;
      }
    }
    // Checked before the deadline and the exit, so a child that printed everything and then ended
    // counts as a success, and a timeout of zero still gets one look.
    if (all) return true;
    if (std::chrono::steady_clock::now() >= deadline || child.exited()) return false;
    child.pump(50ms);
  }
}

TEST(SendToScriptedReceiver, PlanFromStandardInputThenCancel) {
  TempDir dir, home;
  const fs::path root = dir.path();
  write_file(root / "early" / "a.log", "kept: the filter comes later");
  write_file(root / "tree" / "keep.txt", "keep me");
  write_file(root / "tree" / "c.log", "left out by extension");
  write_file(root / "tree" / "skip" / "inner.txt", "left out with its folder");
  write_file(root / "tree" / "sub" / "d.tmp", "left out by pattern");
  write_file(root / "tree" / "sub" / "f.txt", "kept");
  write_file(root / "tree" / "top.tmp", "kept: the pattern names sub/");

  ScriptedReceiver receiver;
  ReceiverScript script;
  // Counted from 0 over the manifest: note.txt, early, early/a.log, tree, tree/keep.txt. The
  // sender prints the same entry as "item #5/8".
  script.stall_at = 4;  // tree/keep.txt: the sender then waits for its resume offset
  // The callback holds this promise by reference and runs while the exchange is being served, so
  // the promise must live until `served` has delivered its record.
  std::promise<void> stalled;
  script.stalled = [&stalled] { stalled.set_value(); };
  auto served = receiver.serve(script);
  const std::string filter =
      R"({"folders":["skip"],"extensions":["LOG"],"patterns":["sub/*.tmp"]})";
  // A FILTER applies to the sources after it, so early/a.log is kept though its extension is
  // listed. The first line ends in "\r\n" and the others in "\n": both must be read. The text
  // item's path names no file made here; its last part becomes the entry's name. The lone "." ends
  // the plan, and what follows on standard input is read as commands.
  const std::string plan = "text\t" + b64("/virtual/plan/note.txt") + "\t" + b64("typed note") +
                           "\r\n" + "file\t" + b64((root / "early").string()) + "\n" + "FILTER\t" +
                           b64(filter) + "\n" + "file\t" + b64((root / "tree").string()) + "\n" +
                           ".\n";

  Child child(
      sender({"send", receiver.ticket(), "--plan-stdin", "--cancel-stdin", "--no-relay"}, home));
  child.write_stdin(plan);
  // Three plan lines give three selected items but eight entries, as folders are expanded. The 7
  // bytes are "keep me".
  ASSERT_TRUE(wait_for_in_order(child,
                                {"sender plan received: 3 selected items",
                                 "=== item #5/8: file | tree/keep.txt ===", "item-size-bytes: 7"},
                                60s))
      << tail(child.out()) << child.err();
  // The sender's lines come as soon as the earlier items are queued; the receiver may still be
  // reading them, and a cancel then would cut them off.
  ASSERT_EQ(stalled.get_future().wait_for(60s), std::future_status::ready);
  // Lower case is no command; blanks around the word are.
  child.write_stdin("cancel\n");
  child.write_stdin("  CANCEL \n");
  auto ended = child.wait(60s);
  ReceiverRecord rec = served.get();

  EXPECT_EQ(ended.exit_status, 1) << tail(ended.out) << ended.err;
  EXPECT_NE(ended.out.find("\nTRANSFER_CANCELLED_BY_SENDER\n"), std::string::npos)
      << tail(ended.out);
  EXPECT_NE(ended.out.find("ERROR: transfer cancelled by sender"), std::string::npos)
      << tail(ended.out);

  EXPECT_FALSE(rec.error) << describe(rec);
  // The manifest is complete although the data stops before the fifth entry. Left out of it are
  // tree/c.log, tree/skip with its content and tree/sub/d.tmp.
  const std::vector<std::pair<std::string, ItemKind>> expected = {
      {"note.txt", ItemKind::Text},       {"early", ItemKind::Directory},
      {"early/a.log", ItemKind::File},    {"tree", ItemKind::Directory},
      {"tree/keep.txt", ItemKind::File},  {"tree/sub", ItemKind::Directory},
      {"tree/sub/f.txt", ItemKind::File}, {"tree/top.tmp", ItemKind::File},
  };
  std::vector<std::pair<std::string, ItemKind>> got;
  for (const auto& e : rec.entries) got.emplace_back(e.path, e.kind);
  EXPECT_EQ(got, expected);
  ASSERT_NE(rec.entry("note.txt"), nullptr);
  EXPECT_EQ(rec.entry("note.txt")->data, "typed note");
  ASSERT_NE(rec.entry("early/a.log"), nullptr);
  EXPECT_EQ(rec.entry("early/a.log")->data, "kept: the filter comes later");
  EXPECT_FALSE(rec.stream_finished);
  ASSERT_TRUE(rec.close) << describe(rec);
  EXPECT_EQ(rec.close->kind, p2p::CloseError::Kind::ApplicationClosed) << describe(rec);
  EXPECT_EQ(rec.close->reason, "sender-cancelled") << describe(rec);
  ASSERT_EQ(rec.signals.size(), 1u);
  EXPECT_EQ(rec.signals[0].kind, service::PeerSignalKind::SenderCancelled);
  EXPECT_EQ(rec.signals[0].reason, "sender canceled the transfer");
}

}  // namespace
