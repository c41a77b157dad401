#include "engine/storage/folder_file_system.h"

#include "core/output.h"
#include "fs/fs_traits.h"
#include "util/runtime.h"

namespace engine::storage {

asio::awaitable<void> learn_receive_folder_file_system(std::filesystem::path folder) {
  ProbedFileSystem probed = co_await rt::run_blocking([&] { return probe_file_system(folder); });
  if (!probed.newly_learned) co_return;
  const std::string line = describe_file_system(folder, probed.traits);
  if (!line.empty()) log_line("note: " + line);
}

}  // namespace engine::storage
