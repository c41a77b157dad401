// The upload of one staging send: capabilities, the ZIP package, chunked encryption, sealed
// metadata, the upload slot, the presigned PUT and its confirmation, with private temporary files
// that are removed on every path and cancellation at fixed points.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "staging/api.h"
#include "staging/package.h"
#include "util/asio.h"
#include "util/error.h"

namespace staging {

inline constexpr std::string_view kPackageFileName = "RarorUvud-package.zip";
inline constexpr size_t kMaxSealedText = 8192;

struct StagingUploadReceipt {
  std::string id;
  std::string transfer_id;
  uint64_t expires_at_ms = 0;
  uint64_t file_size = 0;
};

struct StagingUploadInput {
  std::vector<StagingPackageInput> items;
  std::string sender_code;
  std::string receiver_code;
  std::string edit_token;
  std::string receiver_endpoint_id;
  std::optional<std::string> rendezvous_url;
  CancelFlag cancel;        // empty: never cancelled
  UploadProgress progress;  // empty: not reported
};

asio::awaitable<util::Result<StagingUploadReceipt>> upload_package_with_cancel(
    StagingUploadInput input);
asio::awaitable<util::Result<StagingUploadReceipt>> upload_package_inner(StagingUploadInput input);

// The file stage for a prepared file (always the package here).
struct PreparedFile {
  std::filesystem::path path;
  std::string file_name;
  std::string kind;
  std::string transfer_id;
};
asio::awaitable<util::Result<StagingUploadReceipt>> upload_prepared_file(PreparedFile file,
                                                                         StagingUploadInput input);

util::Result<util::Sha256> hash_file(const std::filesystem::path& path);

// The private folder (mode 0700) in the system's temporary folder that holds this process's
// packages and ciphertexts.
util::Result<std::filesystem::path> private_temp_folder();

}  // namespace staging
