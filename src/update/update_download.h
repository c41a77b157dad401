// The update download: fetches the package of a found update into the updates folder, checks its
// declared length, size and SHA-256 while it arrives, and only then gives it its final name.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "update/update_manifest.h"
#include "util/asio.h"
#include "util/error.h"

namespace update {

inline constexpr std::chrono::seconds kUpdateDownloadTimeout{300};

// Exactly one of the two: the verified archive, or the failure text.
struct UpdateDownloadOutcome {
  std::optional<std::filesystem::path> archive;
  std::optional<std::string> error;
};

// The verified archive's path (the updates folder joined with the download file name).
asio::awaitable<util::Result<std::filesystem::path>> download_update_file(
    UpdateInfo info, std::filesystem::path updates_dir,
    UpdateServer server = UpdateServer::official());

// Starts the thread "kavri-zori-update-download", which downloads on a private single-threaded
// runtime and hands the outcome to `report` on that thread. Fails only when the thread cannot be
// started; then `report` is never called.
util::Result<void> start_update_download(std::function<void(UpdateDownloadOutcome)> report,
                                         UpdateInfo info, std::filesystem::path updates_dir,
                                         UpdateServer server = UpdateServer::official());

}  // namespace update
