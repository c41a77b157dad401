#include "engine/receive/batch.h"

#include <fmt/format.h>

#include <limits>

#include "engine/send/stream_format.h"
#include "engine/storage/names.h"
#include "util/utf8.h"

namespace engine {

namespace {

// The decoding error of a text that is not UTF-8, naming the first bad byte.
std::optional<util::Error> utf8_error(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    auto [c, len] = utf8::decode_at(text, i);
    if (c == 0xFFFD && !(len == 3 && text.substr(i, 3) == "\xEF\xBF\xBD")) {
      return util::Error(fmt::format("invalid utf-8 sequence from index {}", i));
    }
    i += len;
  }
  return std::nullopt;
}

}  // namespace

util::Result<void> validate_manifest_item_size(ItemKind kind, uint64_t size) {
  if (kind == ItemKind::Directory && size != 0) {
    return util::fail("directory entry must have size 0");
  }
  return {};
}

util::Result<std::string> parse_manifest_path(std::string_view bytes,
                                              std::unordered_set<std::string>& seen) {
  if (bytes.empty() || bytes.size() > kMaxTransferPathBytes) {
    return util::fail(fmt::format("invalid transfer path length {}", bytes.size()));
  }
  if (auto bad = utf8_error(bytes)) {
    return util::fail(std::move(*bad).context("transfer path is not UTF-8"));
  }
  KZ_TRY_VOID(storage::safe_relative_parts(bytes));
  std::string path(bytes);
  if (!seen.insert(path).second) {
    return util::fail("duplicate transfer path: " + path);
  }
  return path;
}

util::Result<SenderName> parse_sender_name_field(std::string_view field) {
  if (auto bad = utf8_error(field)) {
    return util::fail(std::move(*bad).context("sender device name is not UTF-8"));
  }
  SenderName name;
  if (!field.empty()) {
    uint8_t last = static_cast<uint8_t>(field.back());
    name.resume_capable = last == kCapabilityResumeFeedback;
    name.feedback_capable = name.resume_capable || last == kCapabilityFeedbackOnly;
  }
  std::u32string chars = utf8::decode_lossy(field);
  while (!chars.empty() && (chars.back() == 0x1E || chars.back() == 0x1F)) chars.pop_back();
  size_t begin = 0;
  size_t end = chars.size();
  while (begin < end && utf8::is_white_space(chars[begin])) ++begin;
  while (end > begin && utf8::is_white_space(chars[end - 1])) --end;
  std::u32string kept;
  for (size_t i = begin; i < end && kept.size() < kMaxSenderDisplayNameChars; ++i) {
    if (!utf8::is_control(chars[i])) kept.push_back(chars[i]);
  }
  name.display_name = utf8::encode(kept);
  return name;
}

util::Result<void> check_batch_version(uint8_t version) {
  if (version < 1 || version > 3) {
    return util::fail(fmt::format("unsupported transfer batch version {}", version));
  }
  return {};
}

asio::awaitable<util::Result<uint8_t>> read_batch_version(RecvHalf& in) {
  co_return util::with_context(co_await read_u8(in), "read batch header");
}

asio::awaitable<util::Result<ReceivedBatch>> read_batch_manifest(RecvHalf& in, uint8_t version) {
  ReceivedBatch batch;
  batch.version = version;
  if (version >= 2) {
    KZ_CO_TRY(uint32_t name_len,
              util::with_context(co_await read_u32(in), "read sender device name length"));
    if (name_len > kMaxSenderNameBytes) {
      co_return util::fail(fmt::format("sender device name is too long ({} bytes)", name_len));
    }
    std::string field(name_len, '\0');
    KZ_CO_TRY_VOID(util::with_context(co_await in.read_exact(std::span<uint8_t>(
                                          reinterpret_cast<uint8_t*>(field.data()), field.size())),
                                      "read sender device name"));
    KZ_CO_TRY(SenderName name, parse_sender_name_field(field));
    batch.sender_display_name = std::move(name.display_name);
    batch.resume_capable = name.resume_capable;
    batch.feedback_capable = name.feedback_capable;
  }
  KZ_CO_TRY(uint32_t count, util::with_context(co_await read_u32(in), "read item count"));
  KZ_CO_TRY_VOID(validate_manifest_item_count(count));
  batch.item_count = count;
  batch.kinds.reserve(count);
  batch.paths.reserve(count);
  batch.sizes.reserve(count);
  batch.hashes.reserve(count);
  std::unordered_set<std::string> seen;
  std::string path_bytes;
  for (uint32_t i = 0; i < count; ++i) {
    KZ_CO_TRY(uint8_t kind_byte, util::with_context(co_await read_u8(in), "read item kind"));
    KZ_CO_TRY(ItemKind kind, item_kind_from_wire(kind_byte));
    KZ_CO_TRY(uint32_t path_len, util::with_context(co_await read_u32(in), "read path length"));
    if (path_len == 0 || path_len > kMaxTransferPathBytes) {
      co_return util::fail(fmt::format("invalid transfer path length {}", path_len));
    }
    path_bytes.assign(path_len, '\0');
    KZ_CO_TRY_VOID(
        util::with_context(co_await in.read_exact(std::span<uint8_t>(
                               reinterpret_cast<uint8_t*>(path_bytes.data()), path_bytes.size())),
                           "read item path"));
    KZ_CO_TRY(std::string path, parse_manifest_path(path_bytes, seen));
    KZ_CO_TRY(uint64_t size, util::with_context(co_await read_u64(in), "read item size"));
    KZ_CO_TRY_VOID(validate_manifest_item_size(kind, size));
    std::optional<util::Sha256> hash;
    if (kind != ItemKind::Directory && version != 3) {
      util::Sha256 digest{};
      KZ_CO_TRY_VOID(util::with_context(co_await in.read_exact(digest), "read item hash"));
      hash = digest;
    }
    if (kind == ItemKind::File) ++batch.file_count;
    batch.total_bytes = saturating_add(batch.total_bytes, size);
    batch.kinds.push_back(kind);
    batch.paths.push_back(std::move(path));
    batch.sizes.push_back(size);
    batch.hashes.push_back(hash);
  }
  co_return batch;
}

}  // namespace engine
