// The staging area's HTTPS interface: the records of its six JSON endpoints, the summary of a
// refused answer, the calls through the rendezvous service client, and the two transfers to
// presigned storage URLs (streamed from and to files, with their own long time limit).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/client.h"
#include "service/http.h"
#include "util/asio.h"
#include "util/error.h"

namespace staging {

struct StagingCapabilities {
  bool enabled = false;
  bool configured = false;
  uint64_t max_file_bytes = 0;
  uint64_t ttl_hours = 0;
  uint64_t max_total_bytes = 0;
  uint64_t total_bytes = 0;
  uint64_t remaining_bytes = 0;
  uint64_t file_count = 0;

  bool operator==(const StagingCapabilities&) const = default;
};

struct UploadLocation {
  std::string id;
  std::string upload_url;
  uint64_t expires_at_ms = 0;
};

struct PendingStagingFile {
  std::string id;
  std::string sender_code;
  uint64_t size = 0;
  std::string sha256_ciphertext;
  std::string meta_sealed;
  uint64_t created_at_ms = 0;
  uint64_t expires_at_ms = 0;
};

struct DownloadLocation {
  std::string download_url;
  std::string meta_sealed;
  uint64_t size = 0;
  std::string sha256_ciphertext;
  uint64_t expires_at_ms = 0;
};

// Readers of the answer bodies ("{}" is a capability record with nothing enabled).
util::Result<StagingCapabilities> read_capabilities_response(std::string_view body);
util::Result<UploadLocation> read_upload_location(std::string_view body);
util::Result<std::vector<PendingStagingFile>> read_pending_response(std::string_view body);
util::Result<DownloadLocation> read_download_location(std::string_view body);

// "403 Forbidden quota_exceeded", "403 AccessDenied", "502 Bad Gateway", "599 request failed".
std::string response_error_summary(uint16_t status, std::string_view body);
std::string response_error(const service::HttpResponse& response);

struct UploadSlotRequest {
  std::string meta_sealed;
  std::string receiver_code;
  std::string sender_code;
  std::string sha256_ciphertext;
  uint64_t size = 0;
};

asio::awaitable<util::Result<StagingCapabilities>> fetch_capabilities(
    std::optional<std::string> rendezvous_url);
asio::awaitable<util::Result<UploadLocation>> request_upload_slot(
    const service::ServiceClient& client, UploadSlotRequest request, std::string edit_token);
asio::awaitable<util::Result<void>> confirm_upload(const service::ServiceClient& client,
                                                   std::string id, std::string edit_token);
asio::awaitable<util::Result<std::vector<PendingStagingFile>>> pending_files(
    const service::ServiceClient& client, std::string code, std::string edit_token);
asio::awaitable<util::Result<DownloadLocation>> request_download(
    const service::ServiceClient& client, std::string id, std::string edit_token);
asio::awaitable<util::Result<void>> complete_download(const service::ServiceClient& client,
                                                      std::string id, std::string edit_token);

// Called before each piece of the upload body goes out with (sent so far, total).
using UploadProgress = std::function<void(uint64_t sent, uint64_t total)>;
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// PUT of the ciphertext file to the presigned URL, in pieces of 4096 bytes; a set cancel flag ends
// the body with "staging_cancelled".
asio::awaitable<util::Result<void>> put_ciphertext(std::string upload_url,
                                                   std::filesystem::path ciphertext, uint64_t size,
                                                   CancelFlag cancel, UploadProgress progress);
// GET of the presigned URL into `destination`; it must deliver exactly `size` bytes with the
// SHA-256 `sha256_hex`, and is written to stable storage.
asio::awaitable<util::Result<void>> download_to_file(std::string download_url,
                                                     std::filesystem::path destination,
                                                     uint64_t size, std::string sha256_hex);

}  // namespace staging
