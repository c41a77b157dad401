// The receiving end of staging, run by the identity keep-alive of a long-running receiver: lists
// the files that wait for this identity code, and for each downloads, verifies, decrypts and
// restores it without overwriting anything, confirms the receipt and reports one line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "staging/api.h"
#include "staging/crypto.h"
#include "staging/package.h"
#include "util/asio.h"
#include "util/error.h"

namespace staging {

// One retrieval pass; the number of files that went through every step including the receipt.
// A pass that finds another one running returns 0 at once. Each file ends with one line,
// "STAGING_RECEIVED" or "STAGING_ERROR".
asio::awaitable<util::Result<uint64_t>> receive_pending(std::optional<std::string> rendezvous_url,
                                                        std::string identity_code,
                                                        std::string edit_token,
                                                        std::string secret_key_hex,
                                                        std::filesystem::path receive_folder);

// "STAGING_RECEIVED\t<transfer id>\t<sender code>\t<count>\t<base64 of the items' JSON array>".
std::string staging_received_line(const std::string& transfer_id, const std::string& sender_code,
                                  const std::vector<RestoredStagingItem>& items);
std::string items_json(const std::vector<RestoredStagingItem>& items);
// The items of such an array: "name", "kind" and "path" in any order, each a string given once;
// other keys are skipped.
util::Result<std::vector<RestoredStagingItem>> parse_items_json(std::string_view json);

// Decrypts a single staged file into `part` (created, then on stable storage).
util::Result<void> decrypt_file(const std::filesystem::path& ciphertext,
                                const SealedMetadata& metadata, const std::filesystem::path& part);
// Moves the verified `part` to the first free name for the metadata's file name.
util::Result<RestoredStagingItem> save_downloaded_file(const std::filesystem::path& part,
                                                       const SealedMetadata& metadata,
                                                       const std::filesystem::path& folder);

}  // namespace staging
