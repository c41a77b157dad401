// Sending at scale: a folder of 10,000 small files and one 4 GiB sparse file.
//
// 1. Preparation in this process: the folder is walked, measured and hashed by the streamed-hash
//    producer as a send attempt consumes it; the big file is hashed in full as a batch of loose
//    files is.
// 2. A real send of both in one batch: `kavri-zori recv` and `kavri-zori send` as two processes on
//    127.0.0.1. The sender's peak resident set size must stay under 100 MiB: no file is ever held
//    in memory whole, and the manifest of 10,000 entries is small.
//
// Usage: send_prepare [--files N] [--big-gib G] [--dir PATH] [--engine PATH-TO-kavri-zori]
// The engine defaults to the kavri-zori of the same build folder.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "conditions.h"
#include "core/ticket.h"
#include "engine/send/hashing.h"
#include "engine/send/send_sources.h"
#include "util/runtime.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A high-water mark that does not fall when memory is freed, so a later reading shows growth
// beyond the earlier peak and nothing else.
double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Built outside the coroutines: GCC 12 cannot take a braced list as a coroutine's argument.
std::vector<engine::SendSource> one_source(const std::string& path) {
  return {engine::SendSource{path, {}, engine::ItemKind::File}};
}

// A non-empty `error` means the case failed, and the other fields then hold whatever was reached.
// main checks it before printing.
struct FolderResult {
  size_t items = 0;
  size_t digests = 0;
  double prepare_s = 0;
  double hash_s = 0;
  std::string error;
};

// Times the two stages apart: the walk that produces the items, then the hashing that streams
// digests for them.
asio::awaitable<FolderResult> folder_case(std::string folder) {
  FolderResult out;
  auto start = Clock::now();
  auto batch = co_await engine::prepare_send_items_for_transfer(one_source(folder));
  out.prepare_s = seconds_since(start);
  if (!batch) {
    out.error = batch.error().chain();
    co_return out;
  }
  out.items = batch->items.size();
  // The clock restarts here, so hash_s runs from starting the producer to its finish() and leaves
  // out the walk.
  start = Clock::now();
  engine::HashProducer producer = engine::HashProducer::start(batch->items);
  // An empty result ends the stream. Otherwise a message holds either an error, which stops the
  // case, or a group of digests, whose size is added to the count.
  while (auto message = co_await producer.receive()) {
    if (!*message) {
      out.error = message->error().chain();
      co_return out;
    }
    out.digests += (*message)->size();
  }
  // Called once the stream has run dry, to pick up a failure that did not arrive as a message.
  auto finished = co_await producer.finish();
  if (!finished) out.error = finished.error().chain();
  out.hash_s = seconds_since(start);
  co_return out;
}

struct FileResult {
  uint64_t size = 0;
  double seconds = 0;
  std::string digest;
  std::string error;
};

// For a single file the digest is already in the item when preparation returns, so one time covers
// everything and no HashProducer is needed.
asio::awaitable<FileResult> big_file_case(std::string path) {
  FileResult out;
  auto start = Clock::now();
  auto batch = co_await engine::prepare_send_items_for_transfer(one_source(path));
  out.seconds = seconds_since(start);
  if (!batch) {
    out.error = batch.error().chain();
    co_return out;
  }
  // One file as the source is expected to give one item, hence index 0.
  out.size = batch->items[0].size;
  out.digest = util::hex(batch->items[0].sha256);
  co_return out;
}

// Returns an empty string when the file cannot be opened, so callers may poll a log that does not
// exist yet.
std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Starts `argv` with HOME set to `home` and both output streams appended to `log`.
pid_t start_engine(const std::vector<std::string>& argv, const fs::path& home,
                   const fs::path& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With standard input at /dev/null the engine cannot wait on the terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // File actions run in the order they were added, so descriptor 1 must already be the log when 2
  // is copied from it; the other way round, stderr would keep the bench's own output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The two overrides go in first and inherited entries of the same name are skipped below,
  // because with duplicates it would be up to the program which one it sees.
  std::vector<std::string> env_store = {"HOME=" + home.string(), "KAVRI_PORT_MAPPING=off"};
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    // rfind with position 0 is a prefix test: "HOME=/root" is dropped, "HOMEPAGE=x" is kept.
    if (kv.rfind("HOME=", 0) != 0 && kv.rfind("KAVRI_PORT_MAPPING=", 0) != 0) {
      env_store.push_back(kv);
    }
  }
  std::vector<char*> envp, args;
  // Pointers are taken after the vector is complete, since a later push_back could move the
  // strings. Both stores must outlive the posix_spawn call.
  for (auto& s : env_store) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_store = argv;
  for (auto& s : argv_store) args.push_back(s.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  // args[0] is used as a path, without a search through PATH. Failure comes back as an error
  // number, which is turned into -1 for the callers.
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// The defaults stand when the wait itself fails, so such a process does not pass for a successful
// one.
struct Ended {
  int exit_status = -1;
  double peak_rss_mib = 0;
  double cpu_s = 0;
};

// wait4 reports the usage of exactly this child, which keeps the sender's peak apart from the
// receiver's. Death by a signal gives status -1.
Ended wait_engine(pid_t pid) {
  int status = 0;
  rusage usage{};
  Ended e;
  if (wait4(pid, &status, 0, &usage) != pid) return e;
  e.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  e.peak_rss_mib = double(usage.ru_maxrss) / 1024.0;
  e.cpu_s = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return e;
}

// The receiver's ticket cut down to its IPv4 loopback address, so nothing leaves 127.0.0.1.
std::optional<std::string> loopback_ticket(const fs::path& receiver_log, pid_t receiver) {
  // Polls the log every 50 ms for at most a minute.
  auto deadline = Clock::now() + 60s;
  while (Clock::now() < deadline) {
    std::string out = read_text(receiver_log);
    // The newline in the pattern ties the match to the start of a line. In "\nkn1.abc\n" `at` is 0
    // and `end` is 8, so substr(1, 7) yields "kn1.abc".
    size_t at = out.find("\nkn1.");
    size_t end = at == std::string::npos ? at : out.find('\n', at + 1);
    // A ticket counts once its line is complete and the closing hint is in the log as well, so
    // half-written output is read again on the next pass.
    if (end != std::string::npos && out.find("(Ctrl-C to quit)") != std::string::npos) {
      auto addr = engine::decode_ticket(out.substr(at + 1, end - at - 1));
      if (!addr) return std::nullopt;
      // Keeps the receiver's id but starts with no addresses; the loop lets through IPv4 loopback
      // ones and drops relays and other interfaces.
      p2p::EndpointAddr only_loopback{addr->id, {}};
      for (const auto& a : addr->addrs) {
        if (a.ip_addr() && a.ip_addr()->address().is_v4() && a.ip_addr()->address().is_loopback()) {
          only_loopback.addrs.insert(a);
        }
      }
      return engine::encode_ticket(only_loopback);
    }
    // WNOHANG makes this return at once: 0 while the receiver runs, its pid when it has exited, in
    // which case waiting on is pointless.
    if (waitpid(receiver, nullptr, WNOHANG) == receiver) return std::nullopt;
    std::this_thread::sleep_for(50ms);
  }
  return std::nullopt;
}

struct SendResult {
  Ended sender;
  Ended receiver;
  double seconds = 0;
  size_t received_files = 0;
  uint64_t received_big_bytes = 0;
  std::string error;
};

// Starts the receiver first, because the sender's command line needs the ticket from its log.
// Problems are reported through `error`, and the caller removes `root`.
SendResult real_send(const std::string& engine_path, const fs::path& root,
                     const std::vector<std::string>& sources) {
  SendResult r;
  const fs::path home = root / "home", out = root / "out";
  fs::create_directories(home);
  fs::create_directories(out);
  const fs::path recv_log = root / "recv.log", send_log = root / "send.log";
  pid_t receiver =
      start_engine({engine_path, "recv", "--out", out.string(), "--no-relay"}, home, recv_log);
  if (receiver < 0) {
    r.error = "cannot start the receiver";
    return r;
  }
  auto ticket = loopback_ticket(recv_log, receiver);
  if (!ticket) {
    kill(receiver, SIGKILL);
    waitpid(receiver, nullptr, 0);
    r.error = "no receiver ticket:\n" + read_text(recv_log);
    return r;
  }
  std::vector<std::string> argv = {engine_path, "send", *ticket};
  argv.insert(argv.end(), sources.begin(), sources.end());
  argv.push_back("--no-relay");
  auto start = Clock::now();
  pid_t sender = start_engine(argv, home, send_log);
  if (sender < 0) {
    // The receiver would otherwise keep waiting for a sender that never comes. The kill is
    // followed by waitpid, so no zombie stays behind.
    kill(receiver, SIGKILL);
    waitpid(receiver, nullptr, 0);
    r.error = "cannot start the sender";
    return r;
  }
  r.sender = wait_engine(sender);
  // Taken before the receiver is waited for, so the time is the sender's whole life, its own
  // hashing included.
  r.seconds = seconds_since(start);
  r.receiver = wait_engine(receiver);
  const std::string sent = read_text(send_log);
  // Two clean exits are not enough: the sender's log must also carry the receiver's verdict.
  if (r.sender.exit_status != 0 || r.receiver.exit_status != 0 ||
      sent.find("batch result: receiver verdict OK") == std::string::npos) {
    // Keeps the last 3000 bytes, since the reason for a failure tends to stand at the end of a
    // log.
    auto last = [](const std::string& s) {
      return s.size() > 3000 ? s.substr(s.size() - 3000) : s;
    };
    r.error = "send failed:\n" + last(sent) + "\nreceiver:\n" + last(read_text(recv_log));
    return r;
  }
  // Counts at any depth. The big file is told apart by its name alone, so everything else adds to
  // the number main compares with `files`.
  for (const auto& e : fs::recursive_directory_iterator(out)) {
    if (!e.is_regular_file()) continue;
    if (e.path().filename() == "big.bin") {
      r.received_big_bytes = e.file_size();
    } else {
      ++r.received_files;
    }
  }
  return r;
}

}  // namespace

// Exit status 0 means complete and under the memory goal, 1 that a step failed, 2 that the send
// ran but was incomplete or needed too much memory.
int main(int argc, char** argv) {
  bench::Conditions conditions;
  size_t files = 10000;
  uint64_t big_gib = 4;
  std::string base = "/tmp";
  std::string engine_path =
      (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "kavri-zori").string();
  // Flags come in pairs. A last flag without a value is ignored, and so is an unknown pair.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--files") files = std::stoul(argv[i + 1]);
    if (flag == "--big-gib") big_gib = std::stoull(argv[i + 1]);
    if (flag == "--dir") base = argv[i + 1];
    if (flag == "--engine") engine_path = argv[i + 1];
  }
  std::string tmpl = base + "/kavri-send-prepare-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs the string's own writable buffer; `tmpl` holds
  // the real path afterwards.
  if (!::mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path root = tmpl;
  const fs::path folder = root / "folder";
  const fs::path big = root / "big.bin";

  // Spread the files over 100 subfolders, as a project tree would be.
  for (size_t i = 0; i < files; ++i) {
    // File 1234 becomes d34/f1234.txt with 2234 bytes of 'm'. The first 100 rounds meet every
    // subfolder once, so each exists before a later file lands in it.
    fs::path dir = folder / ("d" + std::to_string(i % 100));
    if (i < 100) fs::create_directories(dir);
    std::ofstream(dir / ("f" + std::to_string(i) + ".txt"), std::ios::binary)
        << std::string(1000 + i % 3000, char('a' + i % 26));
  }
  { std::ofstream(big, std::ios::binary); }
  // Extends the empty file without writing data: it reads as zeros and takes hardly any disk
  // space, yet has to be read and hashed at full length.
  if (::truncate(big.c_str(), off_t(big_gib) << 30) != 0) {
    std::perror("truncate");
    return 1;
  }

  // Peaks can only rise, so the readings are taken between the cases, with the folder first and
  // the big file after it.
  const double rss_before = peak_rss_mib();
  FolderResult f = rt::block_on(folder_case(folder.string()));
  const double rss_folder = peak_rss_mib();
  FileResult b = rt::block_on(big_file_case(big.string()));
  const double rss_big = peak_rss_mib();
  if (!f.error.empty() || !b.error.empty()) {
    std::fprintf(stderr, "failed: %s%s\n", f.error.c_str(), b.error.c_str());
    fs::remove_all(root);
    return 1;
  }
  std::printf("prepare, folder: %zu files -> %zu items, walk %.3f s, hash %zu digests %.3f s\n",
              files, f.items, f.prepare_s, f.digests, f.hash_s);
  std::printf("prepare, big file: %.2f GiB hashed in %.2f s (%.0f MiB/s)\n",
              double(b.size) / double(1 << 30), b.seconds, double(b.size) / 1048576.0 / b.seconds);
  std::printf(
      "prepare, peak RSS of this process: %.1f MiB at start, %.1f after the folder, %.1f "
      "after the big file\n",
      rss_before, rss_folder, rss_big);
  std::fflush(stdout);

  SendResult s = real_send(engine_path, root, {folder.string(), big.string()});
  // The files can go now: real_send has already counted what arrived and copied the log tails into
  // `error`.
  fs::remove_all(root);
  if (!s.error.empty()) {
    std::fprintf(stderr, "%s\n", s.error.c_str());
    return 1;
  }
  // The rate counts the big file alone; the small files add to the time but not to the MiB.
  const double total_mib = double(uint64_t(big_gib) << 30) / 1048576.0;
  std::printf("send: %zu files + %.2f GiB received in %.1f s (%.0f MiB/s overall)\n",
              s.received_files, double(s.received_big_bytes) / double(1 << 30), s.seconds,
              total_mib / s.seconds);
  std::printf(
      "send: sender peak RSS %.1f MiB (goal < 100 MiB), CPU %.1f s; receiver peak RSS "
      "%.1f MiB, CPU %.1f s\n",
      s.sender.peak_rss_mib, s.sender.cpu_s, s.receiver.peak_rss_mib, s.receiver.cpu_s);
  // Compares count and size. The contents are left to the receiver's verdict, which real_send has
  // required.
  const bool complete =
      s.received_files == files && s.received_big_bytes == (uint64_t(big_gib) << 30);
  if (!complete) std::fprintf(stderr, "the receive folder is incomplete\n");
  return complete && s.sender.peak_rss_mib < 100.0 ? 0 : 2;
}
