// Feeds arbitrary bytes to the reader of the sender's store of remembered digests: whatever is in
// that file (torn by a crash, written by another program or version, edited by hand), reading must
// not crash, must keep at most the limit's entries with one per file, and must accept only the
// exact text the engine writes, so that no lenient reading can ever pair a file with a digest the
// engine did not write for it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>

#include "engine/send/remembered_digests_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto entries = engine::parse_remembered_digests(text);
  if (entries.size() > engine::kRememberedDigestLimit) std::abort();
  std::set<std::pair<uint64_t, uint64_t>> files;
  for (const auto& e : entries) {
    if (!files.emplace(e.stamp.device, e.stamp.inode).second) std::abort();
    if (e.stamp.change_nanoseconds >= 1000000000u || e.stamp.modify_nanoseconds >= 1000000000u) {
      std::abort();
    }
  }
  if (!entries.empty() && engine::remembered_digests_text(entries) != text) std::abort();
  return 0;
}
