#include "staging/pickup.h"

#include <atomic>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "core/output.h"
#include "fs/safe_fs.h"
#include "service/room_code.h"
#include "staging/blocking.h"
#include "staging/file_io.h"
#include "staging/json_read.h"
#include "staging/names.h"
#include "util/encoding.h"
#include "util/runtime.h"
#include "util/sha256_hasher.h"

namespace staging {
namespace fs = std::filesystem;
namespace {

// At most one retrieval pass per process; a second one is skipped, never queued.
std::atomic<bool> STAGING_RECEIVE_LOCK{false};

struct ReceiveLockGuard {
  bool held = !STAGING_RECEIVE_LOCK.exchange(true);
  ~ReceiveLockGuard() {
    if (held) STAGING_RECEIVE_LOCK.store(false);
  }
};

// Files restored in this process whose receipt could not be confirmed yet: a later pass confirms
// them again instead of restoring them a second time.
struct Unconfirmed {
  std::string transfer_id;
  std::vector<RestoredStagingItem> items;
};
std::mutex unconfirmed_mutex;
std::map<std::string, Unconfirmed> UNCONFIRMED_RECEIPTS;

std::optional<Unconfirmed> take_unconfirmed(const std::string& id) {
  std::lock_guard lock(unconfirmed_mutex);
  auto it = UNCONFIRMED_RECEIPTS.find(id);
  if (it == UNCONFIRMED_RECEIPTS.end()) return std::nullopt;
  Unconfirmed u = std::move(it->second);
  UNCONFIRMED_RECEIPTS.erase(it);
  return u;
}

void remember_unconfirmed(const std::string& id, Unconfirmed u) {
  std::lock_guard lock(unconfirmed_mutex);
  UNCONFIRMED_RECEIPTS[id] = std::move(u);
}

// The service's file id as it may appear in a file name: letters, digits, "-" and "_" only.
std::string safe_token(const std::string& id) {
  std::string out;
  for (char c : id) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_';
    if (plain && out.size() < 64) out.push_back(c);
  }
  return out.empty() ? "file" : out;
}

fs::path work_file(const fs::path& folder, const std::string& id, std::string_view suffix) {
  Key32 r = random_bytes();
  return folder / (".kavri-stage-" + safe_token(id) + "-" +
                   hex(std::span<const uint8_t>(r.data(), 8)) + std::string(suffix));
}

void remove_quietly(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

bool is_transfer_id(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id) {
    bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit) return false;
  }
  return true;
}

using detail::blocking;

struct PickupContext {
  std::optional<std::string> rendezvous_url;
  std::string edit_token;
  std::string secret_key_hex;
  fs::path receive_folder;
};

// Steps up to the restored items: slot, checks, download, decryption, restore.
asio::awaitable<util::Result<Unconfirmed>> restore_one(const PendingStagingFile& file,
                                                       const PickupContext& ctx) {
  KZ_CO_TRY(service::ServiceClient client, service::ServiceClient::build(ctx.rendezvous_url));
  auto slot_op = request_download(client, file.id, ctx.edit_token);
  KZ_CO_TRY(DownloadLocation slot, co_await std::move(slot_op));
  if (slot.size != file.size || slot.sha256_ciphertext != file.sha256_ciphertext) {
    co_return util::fail("staging file metadata changed between list and download");
  }
  KZ_CO_TRY(SealedMetadata metadata, open_metadata(slot.meta_sealed, ctx.secret_key_hex));
  KZ_CO_TRY(uint64_t expected_size, ciphertext_size(metadata.file_size));
  if (expected_size != slot.size) {
    co_return util::fail("staged ciphertext size does not match sealed metadata");
  }
  std::error_code ec;
  fs::create_directories(ctx.receive_folder, ec);
  if (ec) co_return util::fail(util::Error::from_os(ec).context("create staging work directory"));

  fs::path enc = work_file(ctx.receive_folder, file.id, ".enc");
  auto download_op = download_to_file(slot.download_url, enc, slot.size, slot.sha256_ciphertext);
  auto downloaded = co_await std::move(download_op);
  if (!downloaded) {
    remove_quietly(enc);
    co_return util::fail(std::move(downloaded.error()));
  }

  // The transfer id goes into a TAB-separated status line and nothing reads it back: any other
  // form than the one an upload writes is reported as no id, the file received all the same
  // (refusing it would leave it pending, to be fetched and refused again at every heartbeat).
  Unconfirmed restored{is_transfer_id(metadata.transfer_id) ? metadata.transfer_id : "", {}};
  if (metadata.kind == "package") {
    auto restore_op = restore_package_ciphertext(enc, ctx.receive_folder, metadata);
    auto items = co_await std::move(restore_op);
    remove_quietly(enc);
    if (!items) co_return util::fail(std::move(items.error()));
    restored.items = std::move(*items);
    co_return restored;
  }
  fs::path part = work_file(ctx.receive_folder, file.id, ".part");
  auto decrypt = [enc, metadata, part] { return decrypt_file(enc, metadata, part); };
  auto decrypt_op = blocking(std::move(decrypt));
  auto decrypted = co_await std::move(decrypt_op);
  remove_quietly(enc);
  if (!decrypted) {
    remove_quietly(part);
    co_return util::fail(std::move(decrypted.error()));
  }
  auto save = [part, metadata, folder = ctx.receive_folder] {
    return save_downloaded_file(part, metadata, folder);
  };
  auto save_op = blocking(std::move(save));
  KZ_CO_TRY(RestoredStagingItem item, co_await std::move(save_op));
  restored.items.push_back(std::move(item));
  co_return restored;
}

asio::awaitable<util::Result<void>> confirm_receipt(std::string id, const PickupContext& ctx) {
  KZ_CO_TRY(service::ServiceClient client, service::ServiceClient::build(ctx.rendezvous_url));
  auto op = complete_download(client, std::move(id), ctx.edit_token);
  auto done = co_await std::move(op);
  co_return done;
}

asio::awaitable<util::Result<void>> receive_one(const PendingStagingFile& file,
                                                const PickupContext& ctx) {
  std::optional<Unconfirmed> restored = take_unconfirmed(file.id);
  if (!restored) {
    auto restore_op = restore_one(file, ctx);
    KZ_CO_TRY(Unconfirmed fresh, co_await std::move(restore_op));
    restored = std::move(fresh);
  }
  auto confirm_op = confirm_receipt(file.id, ctx);
  auto receipt = co_await std::move(confirm_op);
  if (!receipt) {
    remember_unconfirmed(file.id, std::move(*restored));
    co_return util::fail(std::move(receipt.error()));
  }
  // The service's sender code goes into a TAB-separated line: anything but an identity code is
  // reported as no code, as if the service had left it out.
  std::string sender = room::is_identity_code(file.sender_code) ? file.sender_code : "";
  engine::log_line(staging_received_line(restored->transfer_id, sender, restored->items));
  co_return util::Result<void>{};
}

}  // namespace

std::string items_json(const std::vector<RestoredStagingItem>& items) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const RestoredStagingItem& item : items) {
    nlohmann::ordered_json j;
    j["name"] = item.name;
    j["kind"] = item.kind;
    j["path"] = item.path;
    list.push_back(std::move(j));
  }
  return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

util::Result<std::vector<RestoredStagingItem>> parse_items_json(std::string_view json) {
  KZ_TRY(nlohmann::json list, parse_strict_json(json));
  if (!list.is_array()) return util::fail("staged items are not a JSON array");
  std::vector<RestoredStagingItem> items;
  for (const nlohmann::json& entry : list) {
    KZ_TRY(RecordReader r, RecordReader::of(entry, "struct RestoredStagingItem"));
    RestoredStagingItem item;
    KZ_TRY(item.name, r.text("name"));
    KZ_TRY(item.kind, r.text("kind"));
    KZ_TRY(item.path, r.text("path"));
    items.push_back(std::move(item));
  }
  return items;
}

std::string staging_received_line(const std::string& transfer_id, const std::string& sender_code,
                                  const std::vector<RestoredStagingItem>& items) {
  std::string json = items_json(items);
  std::string encoded = util::base64_encode(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(json.data()), json.size()),
      util::Base64Alphabet::Standard, true);
  return "STAGING_RECEIVED\t" + transfer_id + "\t" + sender_code + "\t" +
         std::to_string(items.size()) + "\t" + encoded;
}

util::Result<void> decrypt_file(const fs::path& ciphertext, const SealedMetadata& metadata,
                                const fs::path& part) {
  KZ_TRY(FileParameters params, file_parameters(metadata));
  KZ_TRY(FileDescriptor in, FileDescriptor::open_read(ciphertext));
  auto cipher = ChunkCipher::create(params.key);
  if (!cipher)
    return util::fail(std::move(cipher.error()).context("create staging file decryptor"));
  auto out = FileDescriptor::create_shared(part);
  if (!out) return util::fail(std::move(out.error()).context("create staged plaintext file"));
  std::vector<uint8_t> sealed(kChunkBytes + kTagBytes);
  std::vector<uint8_t> plain;
  util::Sha256Hasher hasher;
  uint64_t remaining = metadata.file_size;
  for (uint64_t index = 0; remaining > 0; ++index) {
    size_t c = size_t(std::min<uint64_t>(remaining, kChunkBytes));
    auto chunk = std::span(sealed).first(c + kTagBytes);
    if (!in.read_exact(chunk)) return util::fail("encrypted staging file is truncated");
    KZ_TRY_VOID(open_chunk(*cipher, params, metadata.file_size, index, chunk, plain));
    if (plain.size() != c) return util::fail("staging file chunk length mismatch");
    hasher.update(plain);
    auto wrote = out->write_all(plain);
    if (!wrote) return util::fail(std::move(wrote.error()).context("write staged plaintext file"));
    remaining -= c;
  }
  uint8_t probe = 0;
  KZ_TRY(size_t extra, in.read_some(std::span(&probe, 1)));
  if (extra > 0) return util::fail("encrypted staging file has trailing data");
  auto synced = out->sync();
  if (!synced) return util::fail(std::move(synced.error()).context("write staged plaintext file"));
  if (hex(hasher.finish()) != metadata.sha256_plaintext) {
    return util::fail("staged plaintext SHA-256 did not match");
  }
  return {};
}

util::Result<RestoredStagingItem> save_downloaded_file(const fs::path& part,
                                                       const SealedMetadata& metadata,
                                                       const fs::path& folder) {
  std::string name = sanitize_file_name(metadata.file_name);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return util::fail(util::Error::from_os(ec));
  fs::path source = folder / part.filename();
  for (uint64_t n = 0; n < 10000; ++n) {
    fs::path target = staging_destination(folder, name, n);
    auto moved = engine::storage::receive_commit::rename_without_overwriting(source, target);
    if (moved) return RestoredStagingItem{name, "file", engine::storage::display_path(target)};
    if (engine::storage::has_os_error(moved.error(), std::errc::file_exists)) continue;
    return util::fail(std::move(moved.error()).context("save verified staged file"));
  }
  return util::fail("could not find an unused name for staged file");
}

asio::awaitable<util::Result<uint64_t>> receive_pending(std::optional<std::string> rendezvous_url,
                                                        std::string identity_code,
                                                        std::string edit_token,
                                                        std::string secret_key_hex,
                                                        fs::path receive_folder) {
  ReceiveLockGuard lock;
  if (!lock.held) co_return uint64_t(0);
  KZ_CO_TRY(service::ServiceClient client, service::ServiceClient::build(rendezvous_url));
  auto list_op = pending_files(client, identity_code, edit_token);
  KZ_CO_TRY(std::vector<PendingStagingFile> files, co_await std::move(list_op));
  PickupContext ctx{std::move(rendezvous_url), std::move(edit_token), std::move(secret_key_hex),
                    std::move(receive_folder)};
  uint64_t received = 0;
  for (const PendingStagingFile& file : files) {
    auto op = receive_one(file, ctx);
    auto result = co_await std::move(op);
    if (result) {
      ++received;
    } else {
      engine::log_line("STAGING_ERROR\t" + file.id + "\t" + result.error().chain());
    }
  }
  co_return received;
}

}  // namespace staging
