#include "staging/upload.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>

#include "staging/blocking.h"
#include "staging/crypto.h"
#include "staging/file_io.h"
#include "staging/names.h"
#include "util/encoding.h"
#include "util/runtime.h"
#include "util/sha256_hasher.h"

namespace staging {
namespace fs = std::filesystem;
namespace {

util::Error cancelled() {
  return util::Error("staging_cancelled");
}

bool is_cancelled(const CancelFlag& flag) {
  return flag && flag->load(std::memory_order_relaxed);
}

std::string random_hex(size_t bytes) {
  Key32 r = random_bytes();
  return hex(std::span<const uint8_t>(r.data(), bytes));
}

// "kavri-staging-<pid>-<16 hex digits><suffix>" in the upload's private folder.
fs::path temp_name(const fs::path& folder, std::string_view suffix) {
  return folder / ("kavri-staging-" + std::to_string(::getpid()) + "-" + random_hex(8) +
                   std::string(suffix));
}

// Removes a temporary file when its stage ends, whatever the outcome.
struct RemoveOnExit {
  fs::path path;
  ~RemoveOnExit() {
    std::error_code ec;
    fs::remove(path, ec);
  }
};

// The upload's own private folder, removed with everything in it when the upload ends.
struct PrivateFolder {
  fs::path path;
  ~PrivateFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

asio::awaitable<util::Result<StagingCapabilities>> capabilities_of(
    const std::optional<std::string>& url) {
  auto op = fetch_capabilities(url);
  auto caps = co_await std::move(op);
  if (!caps && caps.error().message() != "query staging capabilities") {
    co_return util::fail(std::move(caps.error()).context("query staging capabilities"));
  }
  co_return caps;
}

using detail::blocking;

}  // namespace

util::Result<fs::path> private_temp_folder() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "kavri-staging-XXXXXX").string();
  // mkdtemp creates the folder with mode 0700.
  if (!::mkdtemp(pattern.data())) {
    return util::fail(util::Error::last_os_error().context("create private staging folder"));
  }
  return fs::path(pattern);
}

util::Result<util::Sha256> hash_file(const fs::path& path) {
  KZ_TRY(FileDescriptor file, FileDescriptor::open_read(path));
  std::vector<uint8_t> buffer(256 * 1024);
  util::Sha256Hasher hasher;
  while (true) {
    KZ_TRY(size_t n, file.read_some(buffer));
    if (n == 0) return hasher.finish();
    hasher.update(std::span<const uint8_t>(buffer).first(n));
  }
}

asio::awaitable<util::Result<StagingUploadReceipt>> upload_package_with_cancel(
    StagingUploadInput input) {
  auto op = upload_package_inner(std::move(input));
  auto result = co_await std::move(op);
  co_return result;
}

asio::awaitable<util::Result<StagingUploadReceipt>> upload_package_inner(StagingUploadInput input) {
  if (is_cancelled(input.cancel)) co_return util::fail(cancelled());
  auto caps_op = capabilities_of(input.rendezvous_url);
  KZ_CO_TRY(StagingCapabilities caps, co_await std::move(caps_op));
  if (is_cancelled(input.cancel)) co_return util::fail(cancelled());
  if (!caps.enabled) co_return util::fail("staging_disabled");
  KZ_CO_TRY(uint64_t total, package_source_size(input.items));
  if (caps.max_file_bytes != 0 && total > caps.max_file_bytes) {
    co_return util::fail("staging_source_too_large:" + std::to_string(total) + ":" +
                         std::to_string(caps.max_file_bytes));
  }
  KZ_CO_TRY(fs::path folder_path, private_temp_folder());
  PrivateFolder folder{folder_path};
  RemoveOnExit package{temp_name(folder.path, ".zip")};

  auto write = [items = std::move(input.items), path = package.path]() -> util::Result<uint64_t> {
    try {
      return write_staging_package(items, path);
    } catch (const std::exception& e) {
      return util::fail(util::Error(e.what()).context("staging ZIP worker failed"));
    }
  };
  auto write_op = blocking(std::move(write));
  KZ_CO_TRY(uint64_t package_size, co_await std::move(write_op));
  if (is_cancelled(input.cancel)) co_return util::fail(cancelled());
  KZ_CO_TRY(uint64_t encrypted, ciphertext_size(package_size));
  if (encrypted > caps.max_file_bytes) {
    co_return util::fail("bad_size: ZIP package exceeds " + std::to_string(caps.max_file_bytes) +
                         " bytes after encryption");
  }
  if (encrypted > caps.remaining_bytes) {
    co_return util::fail("quota_exceeded: staging space is not sufficient");
  }
  PreparedFile prepared{package.path, std::string(kPackageFileName), "package", random_hex(16)};
  auto op = upload_prepared_file(std::move(prepared), std::move(input));
  auto result = co_await std::move(op);
  co_return result;
}

asio::awaitable<util::Result<StagingUploadReceipt>> upload_prepared_file(PreparedFile file,
                                                                         StagingUploadInput input) {
  if (is_cancelled(input.cancel)) co_return util::fail(cancelled());
  auto inspect = [path = file.path]() -> util::Result<uint64_t> {
    std::error_code ec;
    uint64_t size = fs::file_size(path, ec);
    if (ec) return util::fail(util::Error::from_os(ec).context("inspect file for staging"));
    return size;
  };
  auto inspect_op = blocking(std::move(inspect));
  KZ_CO_TRY(uint64_t size, co_await std::move(inspect_op));
  if (size == 0) co_return util::fail("bad_size: empty files cannot be staged");
  KZ_CO_TRY(service::ServiceClient client, service::ServiceClient::build(input.rendezvous_url));
  auto caps_op = capabilities_of(input.rendezvous_url);
  KZ_CO_TRY(StagingCapabilities caps, co_await std::move(caps_op));
  if (!caps.enabled) co_return util::fail("staging_disabled");
  KZ_CO_TRY(uint64_t encrypted, ciphertext_size(size));
  if (encrypted > caps.max_file_bytes) {
    co_return util::fail("bad_size: encrypted ZIP package exceeds " +
                         std::to_string(caps.max_file_bytes) + " bytes");
  }
  if (encrypted > caps.remaining_bytes) {
    co_return util::fail("quota_exceeded: staging space is not sufficient");
  }
  Key32 file_key = random_bytes();
  Key32 nonce_source = random_bytes();
  Nonce12 file_nonce{};
  std::memcpy(file_nonce.data(), nonce_source.data(), file_nonce.size());
  RemoveOnExit ciphertext{temp_name(file.path.parent_path(), ".enc")};

  if (is_cancelled(input.cancel)) co_return util::fail(cancelled());
  auto encrypt = [source = file.path, size, file_key, file_nonce, out = ciphertext.path] {
    return encrypt_file(source, size, file_key, file_nonce, out);
  };
  auto encrypt_op = blocking(std::move(encrypt));
  KZ_CO_TRY(util::Sha256 plaintext_digest, co_await std::move(encrypt_op));

  if (is_cancelled(input.cancel)) co_return util::fail(cancelled());
  SealedMetadata metadata;
  metadata.kind = file.kind;
  metadata.file_key = hex(file_key);
  metadata.file_nonce = util::base64_encode(file_nonce, util::Base64Alphabet::Standard, true);
  metadata.file_name = sanitize_file_name(file.file_name);
  metadata.file_size = size;
  metadata.sha256_plaintext = hex(plaintext_digest);
  metadata.transfer_id = file.transfer_id;
  KZ_CO_TRY(std::string sealed, seal_metadata(metadata, input.receiver_endpoint_id));
  if (sealed.size() > kMaxSealedText) {
    co_return util::fail("bad_meta: sealed metadata exceeds 8 KiB");
  }
  auto hash = [path = ciphertext.path] { return hash_file(path); };
  auto hash_op = blocking(std::move(hash));
  KZ_CO_TRY(util::Sha256 cipher_digest, co_await std::move(hash_op));

  if (is_cancelled(input.cancel)) co_return util::fail(cancelled());
  UploadSlotRequest slot_request{sealed, input.receiver_code, input.sender_code, hex(cipher_digest),
                                 encrypted};
  auto slot_op = request_upload_slot(client, std::move(slot_request), input.edit_token);
  KZ_CO_TRY(UploadLocation slot, co_await std::move(slot_op));

  if (is_cancelled(input.cancel)) co_return util::fail(cancelled());
  auto put_op =
      put_ciphertext(slot.upload_url, ciphertext.path, encrypted, input.cancel, input.progress);
  auto put = co_await std::move(put_op);
  if (!put) co_return util::fail(std::move(put.error()));
  if (is_cancelled(input.cancel)) co_return util::fail(cancelled());

  auto confirm_op = confirm_upload(client, slot.id, input.edit_token);
  KZ_CO_TRY_VOID(co_await std::move(confirm_op));
  co_return StagingUploadReceipt{slot.id, file.transfer_id, slot.expires_at_ms, size};
}

}  // namespace staging
