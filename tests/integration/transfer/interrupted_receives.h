// What the storage tests leave behind for a receiver to find: the partial file and checkpoint of
// an interrupted receive, and a receiver whose folder is a small volume of its own.
#pragma once

#include <filesystem>
#include <string>

#include "engine/storage/checkpoint.h"
#include "engine/storage/partial_paths.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "util/encoding.h"

namespace transfer_test {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::write_file;

// What an interrupted receive leaves beside its destination: the first `kept` bytes of `content`
// in the partial file and the checkpoint that vouches for them. Returns the checkpoint's path.
inline fs::path leave_partial(const fs::path& destination, const std::string& content,
                              uint64_t kept) {
  auto paths = engine::storage::partial_file_paths(destination);
  write_file(paths.partial, content.substr(0, kept));
  auto record =
      engine::storage::encode_partial_checkpoint(content.size(), util::sha256(content), kept);
  // Where earlier versions put it: bit 20 of the offset chose the slot.
  fs::path slot = ((kept >> 20) & 1) == 0 ? paths.meta0 : paths.meta1;
  write_file(slot, std::string(record.begin(), record.end()));
  return slot;
}

// `recv` in a mount namespace of its own, storing into a tmpfs with the mount `options` mounted on
// `folder`, into which `stage` is copied before the receiver starts.
inline test_support::ProcessSpec receiver_on_small_volume(const fs::path& folder,
                                                          const fs::path& stage,
                                                          const std::string& options,
                                                          const TempDir& home) {
  test_support::ProcessSpec spec;
  spec.program = "/usr/bin/unshare";
  spec.args = {"--mount",
               "/bin/sh",
               "-c",
               "mount -t tmpfs -o " + options +
                   " kavri-test \"$1\" && cp -a \"$2\"/. \"$1\"/ && exec \"$3\" recv --out \"$1\" "
                   "--loop --no-relay",
               "sh",
               folder.string(),
               stage.string(),
               KAVRI_BINARY};
  spec.env["HOME"] = home.path();
  spec.env["XDG_DATA_HOME"] = std::nullopt;
  return spec;
}

inline bool can_mount_a_volume_of_its_own(const TempDir& dir) {
  test_support::ProcessSpec probe;
  probe.program = "/usr/bin/unshare";
  probe.args = {"--mount", "/bin/sh", "-c", "mount -t tmpfs -o size=1m kavri-test \"$0\"",
                dir.path()};
  return test_support::run_process(probe).exit_status == 0;
}

}  // namespace transfer_test
