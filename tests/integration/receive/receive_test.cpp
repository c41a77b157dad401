// The receiver of one connection driven by a scripted sender over two real endpoints on 127.0.0.1,
// storing into a real folder.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core/output.h"
#include "core/ticket.h"
#include "engine/close_reasons.h"
#include "engine/receive/receiver.h"
#include "engine/storage/checkpoint.h"
#include "engine/storage/partial_paths.h"
#include "scripted_sender.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "util/runtime.h"

namespace {

namespace fs = std::filesystem;
using engine::ItemKind;
using engine::ReceiveArgs;
using engine::ReceiveOutcome;
using receive_test::Script;
using receive_test::ScriptItem;
using receive_test::SenderRecord;

std::shared_ptr<p2p::Endpoint> loopback_endpoint(bool accepts) {
  auto b = p2p::Endpoint::builder();
  b.secret_key(p2p::SecretKey::generate())
      .relay_mode(p2p::RelayMode::disabled())
      .clear_relay_transports()
      .clear_address_lookup()
      .bind_ipv6(false);
  if (accepts) b.alpns({"kavri-zori/0"});
  EXPECT_TRUE(b.bind_addr_v4(p2p::SocketAddr(asio::ip::make_address("127.0.0.1"), 0), 8, true));
  auto ep = b.bind();
  EXPECT_TRUE(ep) << ep.error().chain();
  return *ep;
}

p2p::EndpointAddr loopback_addr(const p2p::Endpoint& ep) {
  p2p::EndpointAddr a{ep.id(), {}};
  a.add_ip(ep.bound_sockets().front());
  return a;
}

std::string random_bytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

using test_support::read_file;

struct Exchange {
  util::Result<ReceiveOutcome> outcome = util::fail("not run");
  SenderRecord sender;
  std::vector<std::string> lines;
};

class ReceiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Texts and images go below HOME.
    setenv("HOME", home_.path().c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    receiver_ = loopback_endpoint(true);
    sender_ = loopback_endpoint(false);
  }

  ReceiveArgs args() {
    ReceiveArgs a;
    a.receive_dir = root();
    a.request_id = 7;
    return a;
  }

  fs::path root() const { return fs::path(root_.path()); }
  fs::path messages() const {
    return fs::path(home_.path()) / ".local" / "share" / "RarorUvud" / "Messages";
  }

  Exchange exchange(Script script, ReceiveArgs a) {
    auto logs = engine::log_event_sender().subscribe();
    Exchange x;
    auto [outcome, sender] = rt::block_on(
        [](std::shared_ptr<p2p::Endpoint> r, std::shared_ptr<p2p::Endpoint> s, Script script,
           ReceiveArgs a)
            -> asio::awaitable<std::tuple<util::Result<ReceiveOutcome>, SenderRecord>> {
          using namespace asio::experimental::awaitable_operators;
          auto receive = [](std::shared_ptr<p2p::Endpoint> ep,
                            ReceiveArgs a) -> asio::awaitable<util::Result<ReceiveOutcome>> {
            auto conn = co_await ep->accept();
            if (!conn) co_return util::fail("no incoming connection");
            co_return co_await engine::handle_connected_receiver(*conn, std::move(a));
          };
          auto addr = loopback_addr(*r);
          co_return co_await (receive(r, std::move(a)) &&
                              receive_test::run_scripted_sender(s, addr, std::move(script)));
        }(receiver_, sender_, std::move(script), std::move(a)));
    x.outcome = std::move(outcome);
    x.sender = std::move(sender);
    while (auto e = logs.try_recv()) x.lines.push_back(e->line);
    return x;
  }

  static bool has_line(const Exchange& x, const std::string& line) {
    return std::find(x.lines.begin(), x.lines.end(), line) != x.lines.end();
  }
  static std::string all_lines(const Exchange& x) {
    std::string s;
    for (const auto& l : x.lines) s += l + "\n";
    return s;
  }

  test_support::TempDir home_;
  test_support::TempDir root_;
  std::shared_ptr<p2p::Endpoint> receiver_;
  std::shared_ptr<p2p::Endpoint> sender_;
};

std::string outcome_text(const util::Result<ReceiveOutcome>& r) {
  if (!r) return "error: " + r.error().chain();
  return r->kind == ReceiveOutcome::Kind::Declined ? "declined"
         : r->all_verified                         ? "finished, verified"
                                                   : "finished, not verified";
}

TEST_F(ReceiveTest, BatchOfFilesFolderTextAndImageIsStoredAndVerified) {
  const std::string big = random_bytes(614400, 1);
  const std::string small = random_bytes(7, 2);
  const std::string image = random_bytes(3000, 3);
  Script script;
  script.items = {
      {ItemKind::Directory, "docs", ""},     {ItemKind::File, "docs/a.txt", small},
      {ItemKind::Directory, "docs/sub", ""}, {ItemKind::File, "docs/sub/big.bin", big},
      {ItemKind::File, "empty.dat", ""},     {ItemKind::Text, "note.txt", "hello"},
      {ItemKind::Image, "clip.png", image},
  };
  Exchange x = exchange(script, args());
  ASSERT_EQ(outcome_text(x.outcome), "finished, verified") << all_lines(x);
  EXPECT_EQ(x.sender.approval_words, std::vector<std::string>{"CAP3"});
  EXPECT_EQ(x.sender.verdict, "OKAY");

  EXPECT_EQ(read_file(root() / "docs/a.txt"), small);
  EXPECT_EQ(read_file(root() / "docs/sub/big.bin"), big);
  EXPECT_TRUE(fs::is_regular_file(root() / "empty.dat"));
  EXPECT_EQ(fs::file_size(root() / "empty.dat"), 0u);
  EXPECT_EQ(read_file(messages() / "note.txt"), "hello");
  EXPECT_EQ(read_file(messages() / "clip.png"), image);
  // Nothing of the partial files is left once every item is committed.
  for (const auto& e : fs::recursive_directory_iterator(root())) {
    EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();
  }

  const std::string r = root().string();
  for (const std::string& line :
       {"saved item: folder\tdocs\t" + r + "/docs",
        "saved item: file\tdocs/a.txt\t" + r + "/docs/a.txt",
        "saved item: folder\tdocs/sub\t" + r + "/docs/sub",
        "saved item: file\tdocs/sub/big.bin\t" + r + "/docs/sub/big.bin",
        "saved item: text\tnote.txt\t" + messages().string() + "/note.txt",
        "saved item: clipboard-image\tclip.png\t" + messages().string() + "/clip.png",
        std::string("receiver decision processed; starting payload transfer"),
        std::string("batch manifest: 3 files, 5 payloads, 7 entries, 617412 bytes"),
        "receiving: docs/sub/big.bin (0.59 MiB) sha256 " + util::hex(util::sha256(big)),
        std::string("item-size-bytes: 614400"), std::string("item-progress-bytes: 614400/614400"),
        std::string("=== item #4/7: file | docs/sub/big.bin ===")}) {
    EXPECT_TRUE(has_line(x, line)) << line << "\n--- lines:\n" << all_lines(x);
  }
  // The header of each item with data (folders have none) follows an empty line of its own.
  size_t headers = 0;
  for (size_t i = 0; i < x.lines.size(); ++i) {
    if (x.lines[i].find("=== item #") == std::string::npos) continue;
    ++headers;
    EXPECT_EQ(x.lines[i].rfind("=== item #", 0), 0u) << x.lines[i];
    ASSERT_GT(i, 0u);
    EXPECT_EQ(x.lines[i - 1], "") << x.lines[i];
  }
  EXPECT_EQ(headers, 5u) << all_lines(x);
  EXPECT_EQ(x.sender.resume_offset(3), 0u);
  // Confirmed progress for the large file ends with its size.
  auto progress = x.sender.progress(3);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 614400u);
  EXPECT_EQ(x.sender.progress(4), std::vector<uint64_t>{0});
}

// The receiver takes the bytes of items whose offset went out early together with the item before
// them; whatever the sizes, every byte has to land in its own item.
TEST_F(ReceiveTest, ItemsOfEverySizeBackToBackLandInTheirOwnFiles) {
  const std::vector<size_t> sizes = {0,    1,      31,     32,     33, 4096, 0,
                                     5000, 262143, 262144, 262145, 7,  0,    600000};
  for (uint8_t version : {uint8_t{3}, uint8_t{2}}) {
    SCOPED_TRACE(int(version));
    Script script;
    script.version = version;
    std::vector<std::pair<std::string, std::string>> expected;
    for (size_t k = 0; k < 3 * sizes.size(); ++k) {
      if (k % 10 == 5) {
        script.items.push_back({ItemKind::Directory, fmt::format("v{}/d{}", version, k), ""});
      }
      const std::string name = fmt::format("v{}/f{}.bin", version, k);
      expected.emplace_back(name, random_bytes(sizes[k % sizes.size()], uint32_t(100 + k)));
      script.items.push_back({ItemKind::File, name, expected.back().second});
    }
    script.items.insert(script.items.begin(),
                        {ItemKind::Directory, fmt::format("v{}", version), ""});
    Exchange x = exchange(script, args());
    ASSERT_EQ(outcome_text(x.outcome), "finished, verified") << all_lines(x);
    for (const auto& [name, data] : expected) EXPECT_EQ(read_file(root() / name), data) << name;
  }
}

TEST_F(ReceiveTest, CorruptedBodyFailsTheVerdictAndKeepsNoPartial) {
  const std::string good = random_bytes(5000, 4);
  const std::string other = random_bytes(100, 5);
  Script script;
  script.items = {{ItemKind::File, "bad.bin", good}, {ItemKind::File, "good.bin", other}};
  script.items[0].corrupt = true;
  Exchange x = exchange(script, args());
  ASSERT_EQ(outcome_text(x.outcome), "finished, not verified") << all_lines(x);
  EXPECT_EQ(x.sender.verdict, "FAIL");
  EXPECT_TRUE(has_line(x, "item hash mismatch: bad.bin")) << all_lines(x);
  EXPECT_FALSE(fs::exists(root() / "bad.bin"));
  auto partial = engine::storage::partial_file_paths(root() / "bad.bin");
  EXPECT_FALSE(fs::exists(partial.partial));
  EXPECT_FALSE(fs::exists(partial.meta0));
  EXPECT_FALSE(fs::exists(partial.meta1));
  // The batch goes on after a mismatch.
  EXPECT_EQ(read_file(root() / "good.bin"), other);
  bool summary = false;
  for (const auto& l : x.lines) {
    summary |= l.starts_with("done: ") &&
               l.ends_with("one or more item hashes failed -> FAIL (hash mismatch)");
  }
  EXPECT_TRUE(summary) << all_lines(x);
}

// Items of more than a mebibyte are hashed by the jobs that write them, in chunks read off the
// stream as they come: odd sizes land byte for byte, and a corrupted one among them fails alone.
TEST_F(ReceiveTest, LargeItemsOfOddSizesLandWholeAndACorruptedOneFailsAlone) {
  const std::vector<size_t> sizes = {(size_t{1} << 20) + 1, (size_t{3} << 20) - 1,
                                     (size_t{2} << 20) + 12345, (size_t{5} << 20) + 7};
  for (uint8_t version : {uint8_t{3}, uint8_t{2}}) {
    SCOPED_TRACE(int(version));
    Script script;
    script.version = version;
    std::vector<std::pair<std::string, std::string>> expected;
    for (size_t k = 0; k < sizes.size(); ++k) {
      const std::string name = fmt::format("v{}-large{}.bin", version, k);
      expected.emplace_back(name, random_bytes(sizes[k], uint32_t(300 + k)));
      script.items.push_back({ItemKind::File, name, expected.back().second});
    }
    script.items[2].corrupt = true;
    Exchange x = exchange(script, args());
    ASSERT_EQ(outcome_text(x.outcome), "finished, not verified") << all_lines(x);
    EXPECT_EQ(x.sender.verdict, "FAIL");
    for (size_t k = 0; k < sizes.size(); ++k) {
      const auto& [name, data] = expected[k];
      if (k == 2) {
        EXPECT_TRUE(has_line(x, "item hash mismatch: " + name)) << all_lines(x);
        EXPECT_FALSE(fs::exists(root() / name));
        EXPECT_FALSE(fs::exists(engine::storage::partial_file_paths(root() / name).partial));
      } else {
        EXPECT_EQ(read_file(root() / name), data) << name;
      }
    }
  }
}

// The `recv` command as a user runs it, for one batch: when items fail their hash check, its error
// names them.
TEST_F(ReceiveTest, RecvCommandNamesTheItemsThatFailedTheirHash) {
  struct Case {
    std::vector<bool> corrupt;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{true, false}, "ERROR: hash mismatch: a.bin"},
      {{false, true, true}, "ERROR: hash mismatch: b.bin and 1 more"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    test_support::TempDir out;
    auto spec = test_support::engine({"recv", "--out", out.path(), "--no-relay"});
    spec.env["HOME"] = home_.path();
    test_support::Child recv(spec);
    ASSERT_TRUE(recv.wait_for_output("(Ctrl-C to quit)", std::chrono::seconds(60))) << recv.out();
    const std::string out_text = recv.out();
    const size_t at = out_text.find("\nkn1.");
    ASSERT_NE(at, std::string::npos);
    auto ticket = engine::decode_ticket(
        test_support::loopback_only(out_text.substr(at + 1, out_text.find('\n', at + 1) - at - 1)));
    ASSERT_TRUE(ticket);
    Script script;
    for (size_t i = 0; i < c.corrupt.size(); ++i) {
      script.items.push_back({ItemKind::File, std::string(1, char('a' + i)) + ".bin",
                              random_bytes(1000, uint32_t(i))});
      script.items.back().corrupt = c.corrupt[i];
    }
    SenderRecord sender = rt::block_on(receive_test::run_scripted_sender(sender_, *ticket, script));
    EXPECT_EQ(sender.verdict, "FAIL");
    auto done = recv.wait(std::chrono::seconds(60));
    EXPECT_EQ(done.exit_status, 1) << done.out;
    // The last error line names the items; a connection's closing note may still follow it.
    std::string last_error;
    std::istringstream lines(done.out);
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("ERROR: ")) last_error = line;
    EXPECT_EQ(last_error, c.error) << done.out;
  }
}

// At the top of the receive folder and in a folder an earlier batch made: a folder that exists is
// looked in for partial files, one this batch makes is not.
TEST_F(ReceiveTest, InterruptedBodyResumesFromItsCheckpoint) {
  for (const std::string folder : {"", "album"}) {
    SCOPED_TRACE("folder '" + folder + "'");
    const std::string prefix = folder.empty() ? "" : folder + "/";
    const uint32_t first_file = folder.empty() ? 0 : 1;
    const std::string data = random_bytes(3 * 1048576 + 12345, 6);
    Script first;
    if (!folder.empty()) first.items.push_back({ItemKind::Directory, folder, ""});
    ScriptItem item{ItemKind::File, prefix + "big.bin", data};
    item.stop_after = 2621440;
    item.stop_after_confirmed = 2097152;
    first.items.push_back(item);
    Exchange x1 = exchange(first, args());
    ASSERT_TRUE(x1.sender.interrupted) << x1.sender.error.value_or("");
    ASSERT_FALSE(x1.outcome) << all_lines(x1);
    EXPECT_FALSE(fs::exists(root() / prefix / "big.bin"));

    // What the checkpoints vouch for is where the next connection resumes.
    auto paths = engine::storage::partial_file_paths(root() / prefix / "big.bin");
    ASSERT_TRUE(fs::exists(paths.partial));
    const util::Sha256 digest = util::sha256(data);
    const uint64_t length = fs::file_size(paths.partial);
    auto slot = [&](const fs::path& p) -> std::optional<uint64_t> {
      if (!fs::exists(p)) return std::nullopt;
      std::string record = read_file(p);
      return engine::storage::decode_partial_checkpoint(
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(record.data()), record.size()),
          data.size(), digest, length);
    };
    const uint64_t checkpoint =
        engine::storage::select_resume_checkpoint(slot(paths.meta0), slot(paths.meta1));
    ASSERT_GE(checkpoint, 1048576u);

    // Fresh items around it learn their offset 0 ahead of their turn; the partial one waits for
    // its own turn and gets its checkpoint.
    Script second;
    const std::string before = random_bytes(5000, 7), after = random_bytes(7000, 8);
    if (!folder.empty()) second.items.push_back({ItemKind::Directory, folder, ""});
    second.items.push_back({ItemKind::File, prefix + "before.bin", before});
    second.items.push_back({ItemKind::File, prefix + "big.bin", data});
    second.items.push_back({ItemKind::File, prefix + "after.bin", after});
    Exchange x2 = exchange(second, args());
    ASSERT_EQ(outcome_text(x2.outcome), "finished, verified") << all_lines(x2);
    std::vector<std::pair<uint32_t, uint64_t>> resumes;
    for (const auto& f : x2.sender.feedback) {
      if (f.kind == engine::ReceiverFeedback::Kind::Resume) resumes.emplace_back(f.index, f.value);
    }
    EXPECT_EQ(resumes, (std::vector<std::pair<uint32_t, uint64_t>>{
                           {first_file, 0}, {first_file + 2, 0}, {first_file + 1, checkpoint}}));
    EXPECT_EQ(read_file(root() / prefix / "big.bin"), data);
    EXPECT_EQ(read_file(root() / prefix / "before.bin"), before);
    EXPECT_EQ(read_file(root() / prefix / "after.bin"), after);
    EXPECT_FALSE(fs::exists(paths.partial));
    EXPECT_FALSE(fs::exists(paths.meta0));
    EXPECT_FALSE(fs::exists(paths.meta1));
  }
}

TEST_F(ReceiveTest, BatchOverTheSizeLimitIsDeclined) {
  Script script;
  script.version = 2;
  script.items = {ScriptItem(ItemKind::File, "a.bin", "x").claiming(21474836480ull - 4),
                  ScriptItem(ItemKind::File, "b.bin", "y").claiming(5)};
  Exchange x = exchange(script, args());
  EXPECT_EQ(outcome_text(x.outcome), "declined") << all_lines(x);
  EXPECT_EQ(x.sender.approval_words, std::vector<std::string>{"DECL"});
  EXPECT_TRUE(has_line(x, "RECEIVE_REJECTED_SIZE_LIMIT\t21474836481\t21474836480")) << all_lines(x);
  EXPECT_TRUE(has_line(x, "receiver declined incoming transfer"));
  EXPECT_TRUE(fs::is_empty(root()));
}

TEST_F(ReceiveTest, IdenticalExistingFileIsSkipped) {
  const std::string content = random_bytes(2048, 7);
  { std::ofstream(root() / "same.bin", std::ios::binary) << content; }
  Script script;
  script.version = 2;
  script.items = {{ItemKind::File, "same.bin", content}};
  // Nothing of the item crosses, so the verdict can be out before the sender has ended its
  // stream; the receiver must not close on it before then.
  script.pause_before_end = std::chrono::milliseconds(300);
  Exchange x = exchange(script, args());
  ASSERT_EQ(outcome_text(x.outcome), "finished, verified") << all_lines(x);
  EXPECT_EQ(x.sender.error, std::nullopt) << all_lines(x);
  EXPECT_EQ(x.sender.verdict, "OKAY");
  EXPECT_TRUE(has_line(x, "identical file already exists; skipping payload: same.bin"))
      << all_lines(x);
  EXPECT_TRUE(has_line(x, "saved item: file\tsame.bin\t" + (root() / "same.bin").string()));
  EXPECT_EQ(x.sender.resume_offset(0), content.size());
  EXPECT_EQ(x.sender.progress(0), std::vector<uint64_t>{content.size()});
  EXPECT_EQ(read_file(root() / "same.bin"), content);
  EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 1);
}

TEST_F(ReceiveTest, ProbeConnectionEndsWithoutTransfer) {
  Script script;
  script.probe_only = true;
  Exchange x = exchange(script, args());
  EXPECT_EQ(outcome_text(x.outcome), "declined");
  bool probe = false;
  for (const auto& l : x.lines) probe |= l.starts_with("probe closed: conn=");
  EXPECT_TRUE(probe) << all_lines(x);
}

TEST_F(ReceiveTest, VersionOneSenderGetsOnlyTheVerdict) {
  Script script;
  script.version = 1;
  script.items = {{ItemKind::File, "legacy.txt", "legacy data"}};
  Exchange x = exchange(script, args());
  ASSERT_EQ(outcome_text(x.outcome), "finished, verified") << all_lines(x);
  EXPECT_TRUE(x.sender.approval_words.empty());
  EXPECT_TRUE(x.sender.feedback.empty());
  EXPECT_EQ(x.sender.verdict, "OKAY");
  EXPECT_EQ(read_file(root() / "legacy.txt"), "legacy data");
}

// Manual approval through each kind of approval input.
TEST_F(ReceiveTest, ManualApprovalInputs) {
  struct Case {
    const char* what;
    std::function<void(ReceiveArgs&)> setup;
    std::string outcome;
    std::vector<std::string> words;
  };
  engine::ApprovalChannel channel;
  const std::vector<Case> cases = {
      {"line with blanks accepts",
       [](ReceiveArgs& a) {
         a.decision_lines =
             std::make_shared<engine::DecisionLineQueue>(rt::Runtime::get().executor());
         a.decision_lines->push("  ACCEPT \t");
       },
       "finished, verified",
       {"CAP3"}},
      {"lower-case line is refused",
       [](ReceiveArgs& a) {
         a.decision_lines =
             std::make_shared<engine::DecisionLineQueue>(rt::Runtime::get().executor());
         a.decision_lines->push("accept");
       },
       "error: invalid receive approval response: \"accept\"",
       {}},
      // Nobody is left to decide: the sender hears a decline instead of waiting on.
      {"closed lines decline",
       [](ReceiveArgs& a) {
         a.decision_lines =
             std::make_shared<engine::DecisionLineQueue>(rt::Runtime::get().executor());
         a.decision_lines->close();
       },
       "declined",
       {"DECL"}},
      {"closed broadcast declines",
       [](ReceiveArgs& a) {
         auto ended = std::make_shared<engine::ApprovalChannel>();
         a.command_broadcast = ended->subscribe();
         ended->close();
       },
       "declined",
       {"DECL"}},
      {"no input", [](ReceiveArgs&) {}, "error: manual approval input is not available", {}},
      {"queue decline fails unless ordinary",
       [](ReceiveArgs& a) {
         a.command_queue =
             std::make_shared<engine::AndroidCommandQueue>(rt::Runtime::get().executor());
         a.command_queue->push({99, true, false});
         a.command_queue->push({7, false, false});
       },
       "error: Android user declined incoming transfer",
       {"DECL"}},
      {"queue decline that is ordinary",
       [](ReceiveArgs& a) {
         a.command_queue =
             std::make_shared<engine::AndroidCommandQueue>(rt::Runtime::get().executor());
         a.declines_are_ordinary = true;
         a.command_queue->push({7, false, false});
       },
       "declined",
       {"DECL"}},
      {"broadcast decline is ordinary",
       [&channel](ReceiveArgs& a) {
         a.command_broadcast = channel.subscribe();
         channel.send({7, false, false});
       },
       "declined",
       {"DECL"}},
      {"broadcast decline that is ordinary",
       [&channel](ReceiveArgs& a) {
         a.command_broadcast = channel.subscribe();
         a.declines_are_ordinary = true;
         channel.send({7, false, false});
       },
       "declined",
       {"DECL"}},
      {"broadcast accept for this request",
       [&channel](ReceiveArgs& a) {
         a.command_broadcast = channel.subscribe();
         channel.send({8, false, true});
         channel.send({7, true, false});
       },
       "finished, verified",
       {"CAP3"}},
  };
  for (const auto& c : cases) {
    ReceiveArgs a = args();
    a.manual_approval = true;
    c.setup(a);
    Script script;
    script.items = {{ItemKind::Text, std::string("t-") + std::to_string(&c - cases.data()), "hi"}};
    Exchange x = exchange(script, std::move(a));
    EXPECT_EQ(outcome_text(x.outcome), c.outcome) << c.what << "\n" << all_lines(x);
    EXPECT_EQ(x.sender.approval_words, c.words) << c.what;
    // Every manual request is described first, under the sender's name and with no member
    // beyond those the desktop reads.
    std::string described;
    for (const auto& l : x.lines) {
      if (l.starts_with("INCOMING_REQUEST\t")) described = l.substr(17);
    }
    auto json = util::base64url_decode(described);
    ASSERT_TRUE(json) << c.what;
    EXPECT_NE(std::string(json->begin(), json->end()).find("\"peer\":\"Scripted\",\"request_id\":"),
              std::string::npos)
        << c.what;
    EXPECT_EQ(std::string(json->begin(), json->end()).find("peer_id"), std::string::npos) << c.what;
  }
}

// After the verdict: without the close wait the receiver ends once the sender's stack has the
// verdict, even while the sender keeps the connection open. A cancel from the desktop then
// cancels nothing in either wait: no "TRANSFER_CANCELLED", no close by the receiver during the
// close wait, and the batch stays finished.
TEST_F(ReceiveTest, AfterTheVerdict) {
  using namespace std::chrono_literals;
  struct Case {
    const char* what;
    bool wait_for_close;
    bool broadcast;
    bool cancel_after_verdict;
    std::chrono::milliseconds hold;
    std::optional<std::string> receiver_close;  // the reason the sender sees while it holds
    bool cancelled_line;
    bool sender_closed_line;
  };
  const std::vector<Case> cases = {
      {"acknowledgement wait, sender holds", false, false, false, 20s, "session-end", false, false},
      {"acknowledgement wait of the desktop loop, sender holds", false, true, false, 20s,
       "session-end", false, false},
      {"acknowledgement wait, cancel after the verdict", false, true, true, 20s, "session-end",
       false, false},
      // The sender closes by itself after a while, long after a cancel would have closed.
      {"close wait, cancel after the verdict", true, true, true, 2s, std::nullopt, false, true},
      {"close wait, sender closes itself", true, true, false, 500ms, std::nullopt, false, true},
  };
  for (const auto& c : cases) {
    engine::ApprovalChannel channel;
    ReceiveArgs a = args();
    a.wait_for_close = c.wait_for_close;
    if (c.broadcast) {
      a.manual_approval = true;
      a.declines_are_ordinary = true;
      a.command_broadcast = channel.subscribe();
      channel.send({7, true, false});
    }
    Script script;
    script.items = {{ItemKind::File, std::string("after-") + std::to_string(&c - cases.data()),
                     random_bytes(70000, 11)}};
    script.hold_after_verdict = c.hold;
    if (c.cancel_after_verdict)
      script.verdict_read = [&channel] { channel.send({7, false, true}); };
    Exchange x = exchange(script, std::move(a));
    EXPECT_EQ(outcome_text(x.outcome), "finished, verified") << c.what << "\n" << all_lines(x);
    EXPECT_EQ(x.sender.verdict, "OKAY") << c.what;
    if (c.receiver_close) {
      EXPECT_TRUE(x.sender.closed_by_receiver) << c.what << "\n" << all_lines(x);
      if (x.sender.closed_by_receiver) {
        EXPECT_EQ(x.sender.closed_by_receiver->kind, p2p::CloseError::Kind::ApplicationClosed)
            << c.what;
        EXPECT_EQ(x.sender.closed_by_receiver->reason, *c.receiver_close) << c.what;
      }
    } else {
      EXPECT_FALSE(x.sender.closed_by_receiver) << c.what << "\n" << all_lines(x);
    }
    EXPECT_EQ(has_line(x, "TRANSFER_CANCELLED"), c.cancelled_line) << c.what << "\n"
                                                                   << all_lines(x);
    const bool sender_closed =
        std::any_of(x.lines.begin(), x.lines.end(),
                    [](const std::string& l) { return l.starts_with("sender closed: conn="); });
    EXPECT_EQ(sender_closed, c.sender_closed_line) << c.what << "\n" << all_lines(x);
  }
}

}  // namespace
