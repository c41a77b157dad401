// The hash pass a first send of a loose file makes before its first byte, against what the CPU's
// SHA-256 gives on the same bytes.
//
// Three ways, alternated round by round, each on the same file (from the page cache):
//   engine  the engine's own pass (`hash_source_file`), as the sender runs it;
//   serial  one thread reading 256 KiB at a time and hashing each piece;
//   memory  SHA-256 alone over 1 MiB pieces already in memory, the CPU's speed on these bytes.
//
// Usage: file_hash [--file PATH] [--mib N] [--rounds R] [--methods engine,serial,memory]
// Without --file a file of N MiB (default 1024) of pseudo-random bytes is made in /dev/shm and
// removed at the end. Run it pinned (`taskset -c 0,1`) under the benchmark lock.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "conditions.h"
#include "engine/send/hashing.h"
#include "util/sha256_hasher.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kMiB = size_t(1) << 20;

bool make_file(const fs::path& path, size_t mib) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::mt19937_64 rng(42);
  std::vector<uint64_t> piece(kMiB / sizeof(uint64_t));
  for (size_t i = 0; i < mib; ++i) {
    for (auto& word : piece) word = rng();
    if (std::fwrite(piece.data(), 1, kMiB, f) != kMiB) {
      std::fclose(f);
      return false;
    }
  }
  return std::fclose(f) == 0;
}

bool hash_engine(const std::string& path) {
  return bool(engine::hash_source_file(path));
}

bool hash_serial(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<uint8_t> buffer(262144);
  util::Sha256Hasher hasher;
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n <= 0) break;
    hasher.update(std::span<const uint8_t>(buffer.data(), size_t(n)));
  }
  ::close(fd);
  hasher.finish();
  return true;
}

// The same number of bytes as the file, hashed from one 1 MiB piece over and over: what
// `openssl speed -evp sha256 -bytes 1048576` measures.
bool hash_memory(size_t bytes) {
  static std::vector<uint8_t> piece(kMiB, 0x5a);
  util::Sha256Hasher hasher;
  for (size_t done = 0; done < bytes; done += kMiB) {
    hasher.update(std::span<const uint8_t>(piece.data(), std::min(kMiB, bytes - done)));
  }
  hasher.finish();
  return true;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  bench::Conditions conditions;
  std::string path;
  size_t mib = 1024;
  int rounds = 3;
  std::vector<std::string> methods = {"engine", "serial", "memory"};
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--file")
      path = argv[i + 1];
    else if (flag == "--mib")
      mib = std::strtoull(argv[i + 1], nullptr, 10);
    else if (flag == "--rounds")
      rounds = std::atoi(argv[i + 1]);
    else if (flag == "--methods") {
      methods.clear();
      std::string list = argv[i + 1];
      for (size_t at = 0; at <= list.size();) {
        const size_t comma = std::min(list.find(',', at), list.size());
        methods.push_back(list.substr(at, comma - at));
        at = comma + 1;
      }
    }
  }
  bool made = false;
  if (path.empty()) {
    path = "/dev/shm/kavri-file-hash-bench";
    if (!make_file(path, mib)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    made = true;
  }
  const size_t bytes = fs::file_size(path);
  const double file_mib = double(bytes) / double(kMiB);
  hash_serial(path);  // the file into the page cache, and the digest code warm
  std::map<std::string, std::vector<double>> seconds;
  for (int r = 0; r < rounds; ++r) {
    for (size_t m = 0; m < methods.size(); ++m) {
      const std::string& method = methods[(m + size_t(r)) % methods.size()];
      const auto start = Clock::now();
      bool ok = method == "engine"   ? hash_engine(path)
                : method == "serial" ? hash_serial(path)
                                     : hash_memory(bytes);
      const double s = std::chrono::duration<double>(Clock::now() - start).count();
      if (!ok) {
        std::fprintf(stderr, "%s failed on %s\n", method.c_str(), path.c_str());
        return 1;
      }
      seconds[method].push_back(s);
      std::printf("round %d %-6s %.3f s  %7.1f MiB/s\n", r + 1, method.c_str(), s, file_mib / s);
    }
  }
  std::printf("medians of %d rounds, %.0f MiB:\n", rounds, file_mib);
  for (const auto& method : methods) {
    const double s = median(seconds[method]);
    std::printf("  %-6s %.3f s  %7.1f MiB/s\n", method.c_str(), s, file_mib / s);
  }
  if (made) fs::remove(path);
  return 0;
}
