// Sender preparation at scale: a folder of 10,000 small files (walked, measured, then hashed by the
// streamed-hash producer as a send attempt would consume it) and one 4 GiB sparse file (hashed in
// full before sending). Prints the time of each case and the process's peak resident set size,
// which must stay under 100 MiB: no file is ever held in memory whole.
//
// Usage: send_prepare [--files N] [--big-gib G] [--dir PATH]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/send/hashing.h"
#include "engine/send/send_sources.h"
#include "util/runtime.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

struct FolderResult {
  size_t items = 0;
  size_t digests = 0;
  double prepare_s = 0;
  double hash_s = 0;
  std::string error;
};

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
  start = Clock::now();
  engine::HashProducer producer = engine::HashProducer::start(batch->items);
  while (auto message = co_await producer.receive()) {
    if (!*message) {
      out.error = message->error().chain();
      co_return out;
    }
    out.digests += (*message)->size();
  }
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

asio::awaitable<FileResult> big_file_case(std::string path) {
  FileResult out;
  auto start = Clock::now();
  auto batch = co_await engine::prepare_send_items_for_transfer(one_source(path));
  out.seconds = seconds_since(start);
  if (!batch) {
    out.error = batch.error().chain();
    co_return out;
  }
  out.size = batch->items[0].size;
  out.digest = util::hex(batch->items[0].sha256);
  co_return out;
}

}  // namespace

int main(int argc, char** argv) {
  size_t files = 10000;
  uint64_t big_gib = 4;
  std::string base = "/tmp";
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--files") files = std::stoul(argv[i + 1]);
    if (flag == "--big-gib") big_gib = std::stoull(argv[i + 1]);
    if (flag == "--dir") base = argv[i + 1];
  }
  std::string tmpl = base + "/kavri-send-prepare-XXXXXX";
  if (!::mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path root = tmpl;
  const fs::path folder = root / "folder";
  const fs::path big = root / "big.bin";

  // Spread the files over 100 subfolders, as a project tree would be.
  for (size_t i = 0; i < files; ++i) {
    fs::path dir = folder / ("d" + std::to_string(i % 100));
    if (i < 100) fs::create_directories(dir);
    std::ofstream(dir / ("f" + std::to_string(i) + ".txt"), std::ios::binary)
        << std::string(1000 + i % 3000, char('a' + i % 26));
  }
  { std::ofstream(big, std::ios::binary); }
  if (::truncate(big.c_str(), off_t(big_gib) << 30) != 0) {
    std::perror("truncate");
    return 1;
  }

  const double rss_before = peak_rss_mib();
  FolderResult f = rt::block_on(folder_case(folder.string()));
  const double rss_folder = peak_rss_mib();
  FileResult b = rt::block_on(big_file_case(big.string()));
  const double rss_big = peak_rss_mib();
  fs::remove_all(root);

  if (!f.error.empty() || !b.error.empty()) {
    std::fprintf(stderr, "failed: %s%s\n", f.error.c_str(), b.error.c_str());
    return 1;
  }
  std::printf("folder: %zu files -> %zu items, prepare %.3f s, hash %zu digests %.3f s\n", files,
              f.items, f.prepare_s, f.digests, f.hash_s);
  std::printf("big file: %.2f GiB hashed in %.2f s (%.0f MiB/s), sha256 %s\n",
              double(b.size) / double(1 << 30), b.seconds, double(b.size) / 1048576.0 / b.seconds,
              b.digest.c_str());
  std::printf(
      "peak RSS: %.1f MiB at start, %.1f MiB after the folder, %.1f MiB after the big file"
      " (goal < 100 MiB)\n",
      rss_before, rss_folder, rss_big);
  return rss_big < 100.0 ? 0 : 2;
}
