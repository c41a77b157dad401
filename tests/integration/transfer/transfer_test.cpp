// Whole transfers between two real engine processes on loopback: `recv` and `send`, as a person
// runs them and as the desktop application's receive service runs them.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "core/ticket.h"
#include "desktop_service.h"
#include "engine_processes.h"
#include "output_lines.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "util/encoding.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Child;
using test_support::engine;
using test_support::random_bytes;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;
using transfer_test::any_starts_with;
using transfer_test::complete_lines;
using transfer_test::desktop_requests;
using transfer_test::desktop_service_args;
using transfer_test::has_line;
using transfer_test::kill_sender_at;
using transfer_test::lines_of_request;
using transfer_test::progress_value;
using transfer_test::pump_until;
using transfer_test::Receiver;
using transfer_test::split_lines;
using transfer_test::start_receiver;
using transfer_test::start_sender;
using transfer_test::tail;

TEST(Transfer, FilesFolderTextAndImageArriveIdentical) {
  TempDir dir, home;
  fs::path src = dir / "src", out = dir / "out";
  write_file(src / "a.txt", "hello\n");
  write_file(src / "tree" / "deep" / "big.bin", random_bytes(3 << 20, 7));
  write_file(src / "tree" / "empty.txt", "");
  fs::create_directories(src / "tree" / "void");
  write_file(dir / "note.txt", "a note");
  write_file(dir / "shot.png", random_bytes(5000, 9));
  fs::create_directories(out);

  auto receiver = start_receiver({"recv", "--out", out.string(), "--no-relay"}, home);
  auto send = engine({"send", receiver.ticket, (src / "a.txt").string(), (src / "tree").string(),
                      "--text-file", dir / "note.txt", "--image", dir / "shot.png", "--no-relay"});
  send.env["HOME"] = home.path();
  send.timeout = 120s;
  auto sent = test_support::run_process(send);
  auto received = receiver.child->wait(60s);
  EXPECT_EQ(sent.exit_status, 0) << sent.out << sent.err;
  EXPECT_EQ(received.exit_status, 0) << received.out << received.err;
  EXPECT_NE(sent.out.find("batch result: receiver verdict OK"), std::string::npos) << sent.out;
  EXPECT_NE(sent.out.find("batch summary: 8 entries sent"), std::string::npos) << sent.out;
  EXPECT_NE(received.out.find("transfer #1 result: hash OK"), std::string::npos) << received.out;

  EXPECT_EQ(read_file(out / "a.txt"), "hello\n");
  EXPECT_TRUE(read_file(out / "tree" / "deep" / "big.bin") == random_bytes(3 << 20, 7));
  EXPECT_TRUE(fs::is_regular_file(out / "tree" / "empty.txt"));
  EXPECT_TRUE(fs::is_directory(out / "tree" / "void"));
  // Texts and images go to the message folder, not the receive folder.
  fs::path messages = fs::path(home.path()) / ".local/share/RarorUvud/Messages";
  size_t found = 0;
  for (auto& e : fs::recursive_directory_iterator(messages)) {
    if (!e.is_regular_file()) continue;
    std::string data = read_file(e.path());
    if (data == "a note" || data == random_bytes(5000, 9)) ++found;
  }
  EXPECT_EQ(found, 2u);

  // The batch count the desktop reads only grows, and a transfer that ends within a second still
  // shows the rate it had.
  std::vector<uint64_t> batch;
  for (const auto& line : split_lines(sent.out)) {
    if (line.rfind("sender-batch-progress-bytes: ", 0) == 0) {
      batch.push_back(std::stoull(line.substr(line.find(": ") + 2)));
    }
  }
  ASSERT_FALSE(batch.empty()) << sent.out;
  EXPECT_TRUE(std::is_sorted(batch.begin(), batch.end())) << sent.out;
  EXPECT_EQ(batch.back(), uint64_t{6 + (3 << 20) + 6 + 5000});
  for (const std::string* out : {&sent.out, &received.out}) {
    bool done = false;
    for (const auto& line : split_lines(*out)) {
      if (line.rfind("done: ", 0) != 0) continue;
      done = true;
      EXPECT_EQ(line.find("(avg 0.00 MiB/s)"), std::string::npos) << line;
    }
    EXPECT_TRUE(done) << *out;
  }
}

// "." is the folder the sender runs in, sent under its own name.
TEST(Transfer, DotSendsTheWorkingFolderUnderItsName) {
  TempDir dir, home;
  fs::path folder = dir / "My Photos", out = dir / "out";
  write_file(folder / "a.jpg", "jpeg");
  write_file(folder / "sub" / "b.jpg", "more");
  fs::create_directories(out);
  auto receiver = start_receiver({"recv", "--out", out.string(), "--no-relay"}, home);
  auto send = engine({"send", receiver.ticket, ".", "--no-relay"});
  send.env["HOME"] = home.path();
  send.cwd = folder.string();
  send.timeout = 120s;
  auto sent = test_support::run_process(send);
  auto received = receiver.child->wait(60s);
  EXPECT_EQ(sent.exit_status, 0) << tail(sent.out);
  EXPECT_EQ(received.exit_status, 0) << tail(received.out);
  EXPECT_EQ(read_file(out / "My Photos" / "a.jpg"), "jpeg");
  EXPECT_EQ(read_file(out / "My Photos" / "sub" / "b.jpg"), "more");
}

// A TAB inside a name is escaped inside its field of the "saved item: " line, so a reader that
// splits the line at its TABs finds the right name and destination.
TEST(Transfer, TabInANameStaysInsideItsSavedItemField) {
  TempDir dir, home;
  fs::path out = dir / "out";
  write_file(dir / "tab\there.txt", "tabbed");
  fs::create_directories(out);
  auto receiver = start_receiver({"recv", "--out", out.string(), "--no-relay"}, home);
  auto send = engine({"send", receiver.ticket, dir / "tab\there.txt", "--no-relay"});
  send.env["HOME"] = home.path();
  send.timeout = 120s;
  auto sent = test_support::run_process(send);
  auto received = receiver.child->wait(60s);
  EXPECT_EQ(sent.exit_status, 0) << tail(sent.out);
  EXPECT_EQ(read_file(out / "tab\there.txt"), "tabbed");
  const auto lines = split_lines(received.out);
  EXPECT_TRUE(has_line(
      lines, "saved item: file\ttab%u0009here.txt\t" + out.string() + "/tab%u0009here.txt"))
      << tail(received.out);
}

TEST(Transfer, DesktopServiceAcceptsDeclinesAndEndsWithItsInput) {
  TempDir dir, home;
  fs::path out = dir / "out";
  fs::create_directories(out);
  write_file(dir / "one.bin", random_bytes(100000, 1));
  write_file(dir / "two.bin", random_bytes(1000, 2));
  auto receiver = start_receiver(desktop_service_args(out), home);
  Child& service = *receiver.child;

  auto first = start_sender(receiver, home, {dir / "one.bin"});
  ASSERT_TRUE(pump_until(
      {&service, first.get()}, [&] { return desktop_requests(service.out()).size() == 1; }, 60s))
      << service.out();
  const std::string id1 = desktop_requests(service.out())[0].id;
  EXPECT_EQ(desktop_requests(service.out())[0].description["items"][0]["name"], "one.bin");
  service.write_stdin("ACCEPT\t" + id1 + "\n");
  auto first_done = first->wait(120s);
  EXPECT_EQ(first_done.exit_status, 0) << tail(first_done.out);
  ASSERT_TRUE(service.wait_for_output(
      "KAVRI_DESKTOP_REQUEST\t" + id1 + "\tDESKTOP_REQUEST_FINISHED\tOK\n", 60s))
      << tail(service.out());
  EXPECT_TRUE(read_file(out / "one.bin") == random_bytes(100000, 1));

  auto second = start_sender(receiver, home, {dir / "two.bin"});
  ASSERT_TRUE(pump_until(
      {&service, second.get()}, [&] { return desktop_requests(service.out()).size() == 2; }, 60s))
      << tail(service.out());
  const std::string id2 = desktop_requests(service.out())[1].id;
  EXPECT_GT(std::stoull(id2), std::stoull(id1));
  service.write_stdin("DECLINE\t" + id2 + "\n");
  auto second_done = second->wait(60s);
  EXPECT_EQ(second_done.exit_status, 1);
  EXPECT_NE(second_done.out.find("ERROR: receiver declined the transfer"), std::string::npos)
      << tail(second_done.out);
  EXPECT_TRUE(service.wait_for_output(
      "KAVRI_DESKTOP_REQUEST\t" + id2 + "\tDESKTOP_REQUEST_FINISHED\tDECLINED\n", 60s))
      << tail(service.out());
  EXPECT_FALSE(fs::exists(out / "two.bin"));

  // Closing standard input ends the service with success.
  service.close_stdin();
  auto ended = service.wait(30s);
  EXPECT_EQ(ended.exit_status, 0) << tail(ended.out) << ended.err;
}

// A file removed while its request waits for the user: the send fails naming the file, with the
// phrase that says it is unavailable once.
TEST(Transfer, AFileRemovedWhileItsRequestWaitsIsNamedOnceAsUnavailable) {
  TempDir dir, home;
  fs::path out = dir / "out";
  fs::create_directories(out);
  const fs::path file = dir / "vanishing.bin";
  write_file(file, random_bytes(50000, 7));
  auto receiver = start_receiver(desktop_service_args(out), home);
  Child& service = *receiver.child;
  auto sender = start_sender(receiver, home, {file});
  ASSERT_TRUE(pump_until(
      {&service, sender.get()}, [&] { return desktop_requests(service.out()).size() == 1; }, 60s))
      << service.out();
  fs::remove(file);
  service.write_stdin("ACCEPT\t" + desktop_requests(service.out())[0].id + "\n");
  auto done = sender->wait(120s);
  EXPECT_EQ(done.exit_status, 1) << tail(done.out);
  std::string error;
  for (const auto& line : split_lines(done.out))
    if (line.starts_with("ERROR: ")) error = line;
  ASSERT_NE(error.find("input file unavailable: " + file.string() + ": "), std::string::npos)
      << tail(done.out);
  const std::string phrase = "input file unavailable";
  EXPECT_EQ(error.find(phrase), error.rfind(phrase)) << error;
  EXPECT_FALSE(fs::exists(out / "vanishing.bin"));
}

TEST(Transfer, DesktopServiceRunsFourRequestsAtOnceEachUnderItsOwnId) {
  TempDir dir, home;
  fs::path out = dir / "out";
  fs::create_directories(out);
  const std::vector<std::string> names = {"w.bin", "x.bin", "y.bin", "z.bin"};
  for (size_t i = 0; i < names.size(); ++i) {
    write_file(dir / names[i], random_bytes(200000 + i, unsigned(10 + i)));
  }
  auto receiver = start_receiver(desktop_service_args(out), home);
  Child& service = *receiver.child;
  std::vector<std::unique_ptr<Child>> senders;
  std::vector<Child*> all = {&service};
  for (const auto& name : names) {
    senders.push_back(start_sender(receiver, home, {dir / name}));
    all.push_back(senders.back().get());
  }
  // All four wait for approval at the same time: none of them needs another one to end first.
  ASSERT_TRUE(pump_until(
      all, [&] { return desktop_requests(service.out()).size() == 4; }, 120s))
      << tail(service.out());
  std::map<std::string, std::string> id_of_name;
  for (const auto& r : desktop_requests(service.out())) {
    EXPECT_EQ(r.description["request_id"].get<uint64_t>(), std::stoull(r.id));
    id_of_name[r.description["items"][0]["name"].get<std::string>()] = r.id;
  }
  ASSERT_EQ(id_of_name.size(), 4u);
  std::set<std::string> ids;
  for (const auto& [name, id] : id_of_name) ids.insert(id);
  EXPECT_EQ(ids.size(), 4u);

  for (const auto& [name, id] : id_of_name) service.write_stdin("ACCEPT\t" + id + "\n");
  for (size_t i = 0; i < senders.size(); ++i) {
    auto done = senders[i]->wait(120s);
    EXPECT_EQ(done.exit_status, 0) << names[i] << "\n" << tail(done.out);
  }
  ASSERT_TRUE(pump_until(
      {&service},
      [&] {
        return std::all_of(id_of_name.begin(), id_of_name.end(), [&](const auto& entry) {
          return has_line(lines_of_request(service.out(), entry.second),
                          "DESKTOP_REQUEST_FINISHED\tOK");
        });
      },
      60s))
      << tail(service.out());
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& id = id_of_name[names[i]];
    auto lines = lines_of_request(service.out(), id);
    // The request's own lines, from its connection to its end, carry its own id.
    EXPECT_TRUE(any_starts_with(lines, "INCOMING_REQUEST\t")) << id;
    EXPECT_TRUE(any_starts_with(lines, "saved item: file\t" + names[i] + "\t")) << id;
    for (const auto& other : names) {
      if (other != names[i]) {
        EXPECT_FALSE(any_starts_with(lines, "saved item: file\t" + other + "\t")) << id;
      }
    }
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "DESKTOP_REQUEST_FINISHED\tOK"), 1) << id;
    EXPECT_TRUE(read_file(out / names[i]) == random_bytes(200000 + i, unsigned(10 + i)))
        << names[i];
  }
  service.close_stdin();
  EXPECT_EQ(service.wait(30s).exit_status, 0);
}

TEST(Transfer, DesktopServiceCancelStopsARunningTransferOnBothSides) {
  TempDir dir, home;
  fs::path out = dir / "out";
  fs::create_directories(out);
  // Large enough to be still running when the cancel arrives, sparse so it costs no disk to make.
  const uint64_t size = uint64_t{1} << 30;
  {
    std::ofstream(dir / "big.bin", std::ios::binary).put('x');
    fs::resize_file(dir / "big.bin", size);
  }
  auto receiver = start_receiver(desktop_service_args(out), home);
  Child& service = *receiver.child;
  auto sender = start_sender(receiver, home, {dir / "big.bin"});
  const std::string id = transfer_test::accept_until_data_flows(service, *sender, 0, 120s);
  ASSERT_FALSE(id.empty()) << tail(service.out());
  service.write_stdin("CANCEL\t" + id + "\n");

  auto sent = sender->wait(120s);
  EXPECT_EQ(sent.exit_status, 1) << tail(sent.out);
  EXPECT_NE(sent.out.find("ERROR: receiver cancelled transfer"), std::string::npos)
      << tail(sent.out);
  ASSERT_TRUE(pump_until(
      {&service},
      [&] {
        return any_starts_with(lines_of_request(service.out(), id), "DESKTOP_REQUEST_FINISHED\t");
      },
      60s))
      << tail(service.out());
  auto lines = lines_of_request(service.out(), id);
  EXPECT_TRUE(has_line(lines, "TRANSFER_CANCELLED")) << tail(service.out());
  EXPECT_FALSE(has_line(lines, "DESKTOP_REQUEST_FINISHED\tOK"));
  EXPECT_FALSE(fs::exists(out / "big.bin"));

  // The service goes on: the next request is handled as usual.
  write_file(dir / "after.txt", "after");
  auto next = start_sender(receiver, home, {dir / "after.txt"});
  ASSERT_TRUE(pump_until(
      {&service, next.get()}, [&] { return desktop_requests(service.out()).size() == 2; }, 60s))
      << tail(service.out());
  service.write_stdin("ACCEPT\t" + desktop_requests(service.out())[1].id + "\n");
  EXPECT_EQ(next->wait(60s).exit_status, 0);
  EXPECT_EQ(read_file(out / "after.txt"), "after");
  service.close_stdin();
  EXPECT_EQ(service.wait(30s).exit_status, 0);
}

// A name that is taken is never overwritten: changed content gets the next free name; the same
// content already there is recognised and left as it is.
TEST(Transfer, SecondSendOfOneNameNeverOverwrites) {
  TempDir dir, home;
  fs::path out = dir / "out";
  fs::create_directories(out);
  auto receiver = start_receiver({"recv", "--out", out.string(), "--loop", "--no-relay"}, home);
  auto send = [&](const std::string& content) {
    write_file(dir / "src/report.pdf", content);
    auto sender = start_sender(receiver, home, {dir / "src/report.pdf"});
    auto done = sender->wait(120s);
    EXPECT_EQ(done.exit_status, 0) << tail(done.out);
  };
  send("first version");
  send("second version");
  send("first version");
  send("third version");
  ASSERT_TRUE(pump_until(
      {receiver.child.get()},
      [&] {
        return receiver.child->out().find("transfer #4 result: hash OK") != std::string::npos;
      },
      60s))
      << tail(receiver.child->out());
  EXPECT_EQ(read_file(out / "report.pdf"), "first version");
  EXPECT_EQ(read_file(out / "report(1).pdf"), "second version");
  EXPECT_EQ(read_file(out / "report(2).pdf"), "third version");
  EXPECT_FALSE(fs::exists(out / "report(3).pdf"));
  EXPECT_NE(receiver.child->out().find("identical file already exists; skipping payload: "
                                       "report.pdf"),
            std::string::npos);
}

// A pattern that is quick to make and different in every 8 bytes.
void write_pattern_file(const fs::path& path, uint64_t size) {
  std::ofstream f(path, std::ios::binary);
  std::vector<uint64_t> block(1 << 17);
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (uint64_t done = 0; done < size; done += block.size() * 8) {
    for (auto& v : block) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      v = x;
    }
    f.write(reinterpret_cast<const char*>(block.data()),
            std::streamsize(std::min<uint64_t>(size - done, block.size() * 8)));
  }
}

// A folder of many files in a few subfolders: mostly small ones, and every so often a larger one,
// so that a kill finds some item half-written.
struct ManyFiles {
  int count;
  int folders;
  unsigned size_seed;
  size_t small_below;
  int big_every;
  int big_at;
  size_t big;
  unsigned content_seed;
};

std::map<fs::path, std::string> make_many_files(const fs::path& src, const ManyFiles& m) {
  std::mt19937 sizes(m.size_seed);
  std::map<fs::path, std::string> files;
  for (int i = 0; i < m.count; ++i) {
    fs::path rel =
        fs::path("d" + std::to_string(i % m.folders)) / ("f" + std::to_string(i) + ".bin");
    size_t size = i % m.big_every == m.big_at ? m.big + size_t(i) : sizes() % m.small_below;
    files[rel] = random_bytes(size, unsigned(i) + m.content_seed);
    fs::create_directories((src / rel).parent_path());
    write_file(src / rel, files[rel]);
  }
  return files;
}

size_t saved_files(const Child& recv) {
  size_t n = 0;
  for (const auto& line : split_lines(recv.out())) n += line.rfind("saved item: file", 0) == 0;
  return n;
}

// Sends the folder `src` (holding `files`) again and expects every file byte-identical under
// out/many and nothing else: no partial file or checkpoint left behind, and no copy of a file that
// was already there. A file already delivered is recognised by the digest that comes with its
// data and is not sent again. `delivered`, when known, holds exactly the files that had been
// delivered before the resend.
void resend_and_expect_every_file(const Receiver& receiver, const TempDir& home,
                                  const fs::path& src, const fs::path& out,
                                  const std::map<fs::path, std::string>& files,
                                  const std::optional<std::set<fs::path>>& delivered = {}) {
  Child& recv = *receiver.child;
  auto second = start_sender(receiver, home, {src.string()});
  // The receiver's output is read all along: a full pipe would stall it.
  ASSERT_TRUE(pump_until(
      {&recv, second.get()}, [&] { return second->exited(); }, 600s))
      << tail(recv.out());
  auto done = second->wait(1s);
  EXPECT_EQ(done.exit_status, 0) << tail(done.out);
  ASSERT_TRUE(pump_until(
      {&recv}, [&] { return recv.out().find(" result: hash OK") != std::string::npos; }, 60s))
      << tail(recv.out());
  for (const auto& [rel, content] : files) {
    ASSERT_TRUE(fs::exists(out / "many" / rel)) << rel;
    EXPECT_TRUE(read_file(out / "many" / rel) == content) << rel;
  }
  if (delivered) {
    const std::string skipped = "identical file already exists; skipping payload: ";
    for (const auto& rel : *delivered) {
      EXPECT_NE(recv.out().find(skipped + (fs::path("many") / rel).string()), std::string::npos)
          << rel;
    }
  }
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
    if (entry.is_directory()) continue;
    const fs::path rel = entry.path().lexically_relative(out / "many");
    EXPECT_TRUE(files.count(rel)) << "a file that no item explains: " << entry.path();
  }
}

// While a large file is on its way, the sender's progress lines reach its reader as they come: the
// first one read shows an early position, not the end of the file with all the others at once.
TEST(Transfer, SenderProgressLinesLeaveWhileALargeFileIsSent) {
  TempDir dir, home;
  fs::path out = dir / "out";
  fs::create_directories(out);
  const uint64_t size = uint64_t{1} << 30;
  {
    std::ofstream(dir / "sparse.bin", std::ios::binary).put('x');
    fs::resize_file(dir / "sparse.bin", size);
  }
  auto receiver = start_receiver({"recv", "--out", out.string(), "--no-relay"}, home);
  Child& recv = *receiver.child;
  auto sender = start_sender(receiver, home, {dir / "sparse.bin"});
  const std::string progress = "item-progress-bytes: ";
  uint64_t furthest = 0;
  ASSERT_TRUE(pump_until(
      {&recv, sender.get()},
      [&] {
        bool seen = false;
        for (const auto& line : complete_lines(sender->out())) {
          if (line.rfind(progress, 0) != 0) continue;
          seen = true;
          furthest = std::max(furthest, progress_value(line));
        }
        return seen;
      },
      300s))
      << tail(sender->out());
  EXPECT_LT(furthest, size / 2) << tail(sender->out());
  auto done = sender->wait(600s);
  EXPECT_EQ(done.exit_status, 0) << tail(done.out);
  ASSERT_TRUE(pump_until(
      {&recv}, [&] { return recv.exited(); }, 60s))
      << tail(recv.out());
  EXPECT_EQ(fs::file_size(out / "sparse.bin"), size);
}

// The first confirmed position a resumed sender hears of, which is where the receiver resumed.
std::optional<uint64_t> first_confirmed_position(const std::string& sender_out) {
  for (const auto& line : split_lines(sender_out)) {
    if (line.rfind("item-progress-bytes: ", 0) == 0) return progress_value(line);
  }
  return std::nullopt;
}

TEST(Transfer, KilledSenderResumesFromTheCheckpoint) {
  TempDir dir, home;
  fs::path out = dir / "out";
  fs::create_directories(out);
  const uint64_t size = uint64_t{1} << 30;
  write_pattern_file(dir / "large.bin", size);
  auto receiver = start_receiver({"recv", "--out", out.string(), "--loop", "--no-relay"}, home);
  Child& recv = *receiver.child;

  auto first = start_sender(receiver, home, {dir / "large.bin"});
  // By the sender's lines, which follow the receiver's reports while the file is sent: the
  // receiver prints its own once a second, and a loopback send of the second half can end within
  // that second, so a kill at its first line past the half came after the whole file now and then.
  ASSERT_TRUE(kill_sender_at(recv, *first, size / 2)) << tail(first->out());
  EXPECT_FALSE(fs::exists(out / "large.bin"));

  // The second send comes with another endpoint key, so it is not known as the same sender: the
  // receiver gives the dead connection up on its own, and the second send waits in line until
  // then.
  auto second = start_sender(receiver, home, {dir / "large.bin"});
  auto done = second->wait(600s);
  EXPECT_EQ(done.exit_status, 0) << tail(done.out);
  std::optional<uint64_t> resumed = first_confirmed_position(done.out);
  ASSERT_TRUE(resumed);
  EXPECT_GT(*resumed, 0u);
  EXPECT_LT(*resumed, size);
  ASSERT_TRUE(pump_until(
      {&recv}, [&] { return recv.out().find("transfer #1 result: hash OK") != std::string::npos; },
      60s))
      << tail(recv.out());
  EXPECT_EQ(fs::file_size(out / "large.bin"), size);
  {
    std::ifstream a(dir / "large.bin", std::ios::binary), b(out / "large.bin", std::ios::binary);
    std::vector<char> x(1 << 20), y(1 << 20);
    bool same = true;
    while (same && a.read(x.data(), std::streamsize(x.size()))) {
      b.read(y.data(), std::streamsize(y.size()));
      same = a.gcount() == b.gcount() && std::equal(x.begin(), x.end(), y.begin());
    }
    EXPECT_TRUE(same);
  }
  EXPECT_FALSE(fs::exists(out / "large.bin.part"));
  fs::remove(dir / "large.bin");
  fs::remove(out / "large.bin");
}

// A sender that crashed and is started again with its endpoint key (as the desktop starts every
// send) finds its dead connection still held by the receiver; the receiver gives that one up as
// soon as the same sender connects again, instead of at the dead connection's idle time-out,
// and the new send resumes the partial file: one file, whole, no copy beside it. Both the
// sequential loop and the desktop service, which has free slots here. Under a new key the
// receiver cannot tell a dead sender from one whose path is down for a while: the connection is
// kept until its idle time-out, and the resend then resumes all the same.
TEST(Transfer, ResentAfterACrashReplacesItsDeadConnectionAtOnce) {
  TempDir dir;
  const uint64_t size = uint64_t{256} << 20;
  write_pattern_file(dir / "large.bin", size);
  const std::map<std::string, std::optional<std::string>> key = {
      {"KAVRI_ENDPOINT_SECRET", std::string(64, '7')}};
  struct Case {
    std::string name;
    bool desktop;
    // The resend comes under the first sender's key; otherwise under a key of its own, as a
    // command-line send started again has.
    bool same_key;
  } cases[] = {{"recv --loop", false, true},
               {"the desktop service", true, true},
               {"recv --loop, resent under a new key after the idle time-out", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir home;
    fs::path out = dir / ("out-" + std::to_string(&c - cases));
    fs::create_directories(out);
    std::vector<std::string> args = {"recv", "--out", out.string(), "--loop", "--no-relay"};
    auto receiver = start_receiver(c.desktop ? desktop_service_args(out) : args, home);
    Child& recv = *receiver.child;
    // The receiver's lines of the request numbered `index` (from 0), accepted as the desktop
    // does; the loop's own lines for the sequential loop.
    auto request_lines = [&](Child& sender,
                             size_t index) -> std::function<std::vector<std::string>()> {
      if (!c.desktop) return [&] { return split_lines(recv.out()); };
      // Accepted as soon as it is asked: the receiver's own progress lines of so small a file
      // may come only at its end.
      EXPECT_TRUE(pump_until(
          {&recv, &sender}, [&] { return desktop_requests(recv.out()).size() > index; }, 60s))
          << tail(recv.out());
      const std::string id =
          desktop_requests(recv.out()).size() > index ? desktop_requests(recv.out())[index].id : "";
      recv.write_stdin("ACCEPT\t" + id + "\n");
      return [&recv, id] { return lines_of_request(recv.out(), id); };
    };

    auto first = start_sender(receiver, home, {dir / "large.bin"}, key);
    request_lines(*first, 0);
    // Early, and by the sender's lines, which come while the file is sent: what arrives before
    // the kill takes effect is far from the whole file.
    ASSERT_TRUE(kill_sender_at(recv, *first, size / 8)) << tail(first->out());
    ASSERT_EQ(recv.out().find("saved item: file\tlarge.bin"), std::string::npos)
        << tail(recv.out());

    const auto resent = std::chrono::steady_clock::now();
    auto second =
        start_sender(receiver, home, {dir / "large.bin"}, c.same_key ? key : decltype(key){});
    const std::string came_back = c.same_key
                                      ? "came back while its earlier connection has not answered"
                                      : "connection failed: ";
    ASSERT_TRUE(pump_until(
        {&recv, second.get()}, [&] { return recv.out().find(came_back) != std::string::npos; },
        60s))
        << tail(recv.out());
    if (c.same_key) {
      // Well before the dead connection's 30 s idle time-out.
      EXPECT_LT(std::chrono::steady_clock::now() - resent, 20s);
    } else {
      EXPECT_GT(std::chrono::steady_clock::now() - resent, 20s);
      EXPECT_EQ(recv.out().find("has not answered for"), std::string::npos) << tail(recv.out());
    }
    auto second_lines = request_lines(*second, 1);
    auto done = second->wait(600s);
    EXPECT_EQ(done.exit_status, 0) << tail(done.out);
    std::optional<uint64_t> resumed = first_confirmed_position(done.out);
    ASSERT_TRUE(resumed);
    EXPECT_GT(*resumed, 0u);
    const std::string verified =
        c.desktop ? "DESKTOP_REQUEST_FINISHED\tOK" : "transfer #1 result: hash OK";
    ASSERT_TRUE(pump_until(
        {&recv}, [&] { return any_starts_with(second_lines(), verified); }, 60s))
        << tail(recv.out());
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"large.bin"});
    EXPECT_EQ(fs::file_size(out / "large.bin"), size);
  }
}

// A sender killed among many small files leaves the items in flight as partial files; a second
// send of the folder still ends with every file byte-identical at its own path and no partial
// file or checkpoint left behind.
TEST(Transfer, ManySmallFilesSurviveAKilledSenderAndArriveIdentical) {
  TempDir dir, home;
  fs::path src = dir / "many";
  fs::path out = dir / "out";
  fs::create_directories(out);
  const auto files = make_many_files(src, ManyFiles{600, 3, 7, 40000, 50, 7, size_t{3} << 20, 0});
  auto receiver = start_receiver({"recv", "--out", out.string(), "--loop", "--no-relay"}, home);
  Child& recv = *receiver.child;

  auto first = start_sender(receiver, home, {src.string()});
  ASSERT_TRUE(pump_until(
      {&recv, first.get()}, [&] { return saved_files(recv) >= 100; }, 300s))
      << tail(recv.out());
  kill(first->pid(), SIGKILL);
  first->wait(30s);

  resend_and_expect_every_file(receiver, home, src, out, files);
}

// A receiver killed at any moment among many small files leaves only complete, verified files
// under their final names (small files are committed in groups, so a kill finds groups half
// done); a new receiver in the same folder then takes the resent folder to the end.
TEST(Transfer, ManySmallFilesSurviveAKilledReceiverAndArriveIdentical) {
  struct Case {
    std::string name;
    size_t saved_before_kill;
  };
  const std::vector<Case> cases = {
      {"early in the batch", 5},
      {"in the middle", 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir, home;
    fs::path src = dir / "many";
    fs::path out = dir / "out";
    fs::create_directories(out);
    const auto files =
        make_many_files(src, ManyFiles{800, 4, 11, 9000, 97, 5, size_t{2} << 20, 1000});
    {
      auto receiver = start_receiver({"recv", "--out", out.string(), "--loop", "--no-relay"}, home);
      Child& recv = *receiver.child;
      auto first = start_sender(receiver, home, {src.string()});
      ASSERT_TRUE(pump_until(
          {&recv, first.get()}, [&] { return saved_files(recv) >= c.saved_before_kill; }, 300s))
          << tail(recv.out());
      kill(recv.pid(), SIGKILL);
      recv.wait(30s);
      kill(first->pid(), SIGKILL);
      first->wait(30s);
    }
    // Whatever has its final name is whole and right; the rest is at most partial files and
    // their checkpoints.
    std::set<fs::path> delivered;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      if (entry.is_directory()) continue;
      const std::string name = entry.path().filename().string();
      if (name.find(".part") != std::string::npos) continue;
      const fs::path rel = entry.path().lexically_relative(out / "many");
      ASSERT_TRUE(files.count(rel)) << entry.path();
      EXPECT_TRUE(read_file(entry.path()) == files.at(rel)) << entry.path();
      delivered.insert(rel);
    }
    auto receiver = start_receiver({"recv", "--out", out.string(), "--loop", "--no-relay"}, home);
    resend_and_expect_every_file(receiver, home, src, out, files, delivered);
  }
}

TEST(Transfer, BusyBindPortFallsBackToAnAutomaticPort) {
  TempDir dir, home;
  asio::io_context io;
  asio::ip::udp::socket busy(io, asio::ip::udp::endpoint(asio::ip::address_v4::any(), 0));
  uint16_t port = busy.local_endpoint().port();
  auto spec =
      engine({"recv", "--out", dir / "out", "--no-relay", "--bind-port", std::to_string(port)});
  spec.env["HOME"] = home.path();
  Child child(spec);
  ASSERT_TRUE(child.wait_for_output("\nkn1.", 60s)) << child.out() << child.err();
  EXPECT_NE(child.out().find("WARNING: configured UDP port " + std::to_string(port) +
                             " is already in use; retrying with an automatic port"),
            std::string::npos);
  EXPECT_NE(child.out().find("\nBIND_PORT_FALLBACK\t" + std::to_string(port) + "\n"),
            std::string::npos)
      << child.out();
}

}  // namespace
