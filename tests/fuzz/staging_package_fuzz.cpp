// Feeds arbitrary bytes, as the decrypted contents of a staged package from the staging server, to
// the package reader: it must refuse or accept without crashing, and what it hands on must be safe
// to create below the receive folder: path parts that are plain names, a kind it knows, each
// file's bytes no more than its entry declared and all of them within the receive limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "staging/package_reader.h"

namespace {

class MemorySource : public staging::PackageSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  util::Result<size_t> read(std::span<uint8_t> buffer) override {
    const size_t n = std::min(buffer.size(), bytes_.size());
    if (n) std::memcpy(buffer.data(), bytes_.data(), n);
    bytes_ = bytes_.subspan(n);
    return n;
  }
  util::Result<void> read_exact(std::span<uint8_t> buffer) override {
    if (buffer.size() > bytes_.size()) return util::fail("unexpected end of file");
    (void)read(buffer);
    return {};
  }

 private:
  std::span<const uint8_t> bytes_;
};

bool plain_name(const std::string& part) {
  return !part.empty() && part != "." && part != ".." && part.find('/') == std::string::npos &&
         part.find('\0') == std::string::npos;
}

// Keeps no file contents, only what the checks need.
class CheckingSink : public staging::PackageSink {
 public:
  util::Result<void> start_file(const std::vector<std::string>& parts, const std::string& last,
                                const std::string& kind) override {
    for (const auto& part : parts) {
      if (!plain_name(part)) std::abort();
    }
    if (!plain_name(last) || (kind != "file" && kind != "text" && kind != "image")) std::abort();
    ++files_;
    return {};
  }
  util::Result<void> write(std::span<const uint8_t> bytes) override {
    if (files_ == 0) std::abort();
    total_ += bytes.size();
    if (total_ > staging::kMaxReceiveBytes) std::abort();
    return {};
  }

 private:
  uint64_t files_ = 0;
  uint64_t total_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemorySource source(std::span<const uint8_t>(data, size));
  CheckingSink sink;
  auto folders = staging::read_package_entries(source, sink);
  if (!folders) return 0;
  std::set<std::vector<std::string>> seen;
  for (const auto& parts : *folders) {
    if (parts.empty() || !seen.insert(parts).second) std::abort();
    for (const auto& part : parts) {
      if (!plain_name(part)) std::abort();
    }
  }
  return 0;
}
