// What a receive folder's file system lacks, learned once per file system and told once, before
// anything is received there.
#pragma once

#include <filesystem>

#include "util/asio.h"

namespace engine::storage {

// Probes the file system of `folder` (an existing directory) unless it was probed before in
// this process, and logs what it lacks and what the receiver does instead.
asio::awaitable<void> learn_receive_folder_file_system(std::filesystem::path folder);

}  // namespace engine::storage
