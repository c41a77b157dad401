#include "staging/package.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <set>
#include <variant>

#include "fs/safe_fs.h"
#include "staging/file_io.h"
#include "staging/names.h"
#include "util/runtime.h"
#include "util/utf8.h"

namespace staging {
namespace fs = std::filesystem;
namespace {

constexpr uint16_t kUtf8Flag = 0x0800;
constexpr uint64_t kZipLimit = uint64_t(1) << 32;
constexpr size_t kSourcePiece = 256 * 1024;
constexpr size_t kDeflateOut = 32 * 1024;

struct FolderContent {};
using ZipContent = std::variant<FolderContent, fs::path, const std::vector<uint8_t>*>;

struct PreparedZipEntry {
  std::string name;
  ZipContent content;
  uint32_t crc = 0;
  uint64_t size = 0;
  uint64_t compressed = 0;
  uint64_t offset = 0;

  bool is_folder() const { return std::holds_alternative<FolderContent>(content); }
};

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

util::Result<struct stat> inspect_source(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return util::fail(util::Error::last_os_error().context("inspect staging source " +
                                                           engine::storage::display_path(path)));
  }
  if (!S_ISREG(st.st_mode)) return util::fail("staging package source is not a regular file");
  return st;
}

util::Error read_error(util::Error e, const fs::path& path) {
  return std::move(e).context("read staging package source " + engine::storage::display_path(path));
}

// Feeds the content to `sink` in pieces of 256 KiB.
template <typename Sink>
util::Result<void> each_piece(const ZipContent& content, Sink&& sink) {
  if (auto bytes = std::get_if<const std::vector<uint8_t>*>(&content)) {
    std::span<const uint8_t> all(**bytes);
    while (!all.empty()) {
      size_t n = std::min(all.size(), kSourcePiece);
      KZ_TRY_VOID(sink(all.first(n)));
      all = all.subspan(n);
    }
    return {};
  }
  const fs::path& path = std::get<fs::path>(content);
  auto file = FileDescriptor::open_read(path);
  if (!file) return util::fail(read_error(std::move(file.error()), path));
  std::vector<uint8_t> buffer(kSourcePiece);
  while (true) {
    auto n = file->read_some(buffer);
    if (!n) return util::fail(read_error(std::move(n.error()), path));
    if (*n == 0) return {};
    KZ_TRY_VOID(sink(std::span<const uint8_t>(buffer).first(*n)));
  }
}

util::Result<std::vector<PreparedZipEntry>> list_entries(
    const std::vector<StagingPackageInput>& inputs) {
  std::vector<PreparedZipEntry> entries;
  std::set<std::string> folders;
  for (const StagingPackageInput& input : inputs) {
    bool is_folder = input.form == StagingPackageInput::Form::Folder;
    if (input.form == StagingPackageInput::Form::File) KZ_TRY_VOID(inspect_source(input.source));
    KZ_TRY(std::string name, normalize_archive_path(input.archive_name, is_folder));
    std::vector<std::string> parts = archive_parts(name);
    size_t folder_runs = is_folder ? parts.size() : parts.size() - 1;
    std::string prefix;
    for (size_t i = 0; i < folder_runs; ++i) {
      prefix += parts[i] + "/";
      if (folders.insert(prefix).second) entries.push_back({prefix, FolderContent{}});
    }
    if (input.form == StagingPackageInput::Form::File) {
      entries.push_back({name, input.source});
    } else if (input.form == StagingPackageInput::Form::Bytes) {
      entries.push_back({name, &input.bytes});
    }
  }
  if (entries.size() > kMaxPackageEntries) {
    return util::fail("staging package contains too many ZIP entries");
  }
  return entries;
}

util::Result<void> settle_names_and_checksums(std::vector<PreparedZipEntry>& entries) {
  std::set<std::string> used;
  for (PreparedZipEntry& e : entries) {
    if (e.is_folder()) {
      used.insert(ascii_lower(e.name));
      continue;
    }
    if (used.count(ascii_lower(e.name))) {
      size_t slash = e.name.rfind('/');
      std::string folder = slash == std::string::npos ? "" : e.name.substr(0, slash + 1);
      std::string last = slash == std::string::npos ? e.name : e.name.substr(slash + 1);
      for (uint32_t n = 1;; ++n) {
        std::string candidate = folder + unique_archive_name(last, n);
        if (!used.count(ascii_lower(candidate))) {
          e.name = candidate;
          break;
        }
      }
    }
    used.insert(ascii_lower(e.name));
    uint32_t crc = zip_crc32(0, {});
    uint64_t size = 0;
    KZ_TRY_VOID(each_piece(e.content, [&](std::span<const uint8_t> piece) -> util::Result<void> {
      crc = zip_crc32(crc, piece);
      size += piece.size();
      return {};
    }));
    if (size >= kZipLimit) return util::fail("a staging package entry exceeds ZIP limits");
    e.crc = crc;
    e.size = size;
  }
  if (entries.empty()) return util::fail("staging package is empty");
  return {};
}

util::Result<uint32_t> zip32(uint64_t value) {
  if (value >= kZipLimit) return util::fail("staging ZIP exceeds 4 GiB");
  return uint32_t(value);
}

util::Result<uint16_t> name_length(const std::string& name) {
  if (name.size() > 65535) return util::fail("ZIP entry name is too long");
  return uint16_t(name.size());
}

struct Deflater {
  z_stream z{};
  bool ready = false;
  Deflater() { ready = deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
  ~Deflater() {
    if (ready) deflateEnd(&z);
  }
};

// Compresses the content behind the local header and returns its compressed size.
util::Result<uint64_t> write_entry_data(const FileDescriptor& out, const PreparedZipEntry& e) {
  Deflater d;
  if (!d.ready) return util::fail("could not start the deflate compressor");
  std::vector<uint8_t> buffer(kDeflateOut);
  uint64_t written = 0;
  auto pump = [&](int flush) -> util::Result<void> {
    while (true) {
      d.z.next_out = buffer.data();
      d.z.avail_out = uInt(buffer.size());
      int rc = deflate(&d.z, flush);
      if (rc == Z_STREAM_ERROR) return util::fail("deflate failed");
      size_t produced = buffer.size() - d.z.avail_out;
      KZ_TRY_VOID(out.write_all(std::span<const uint8_t>(buffer).first(produced)));
      written += produced;
      if (flush == Z_FINISH ? rc == Z_STREAM_END : d.z.avail_out != 0) return {};
    }
  };
  uint32_t crc = zip_crc32(0, {});
  uint64_t size = 0;
  KZ_TRY_VOID(each_piece(e.content, [&](std::span<const uint8_t> piece) -> util::Result<void> {
    crc = zip_crc32(crc, piece);
    size += piece.size();
    d.z.next_in = const_cast<Bytef*>(piece.data());
    d.z.avail_in = uInt(piece.size());
    return pump(Z_NO_FLUSH);
  }));
  d.z.next_in = nullptr;
  d.z.avail_in = 0;
  KZ_TRY_VOID(pump(Z_FINISH));
  if (size != e.size || crc != e.crc) {
    return util::fail("staging source changed while the ZIP package was being created");
  }
  return written;
}

}  // namespace

StagingPackageInput StagingPackageInput::file(std::string name, fs::path source) {
  return {Form::File, std::move(name), std::move(source), {}};
}
StagingPackageInput StagingPackageInput::memory(std::string name, std::vector<uint8_t> bytes) {
  return {Form::Bytes, std::move(name), {}, std::move(bytes)};
}
StagingPackageInput StagingPackageInput::folder(std::string name) {
  return {Form::Folder, std::move(name), {}, {}};
}

util::Result<uint64_t> package_source_size(const std::vector<StagingPackageInput>& inputs) {
  uint64_t total = 0;
  for (const StagingPackageInput& input : inputs) {
    uint64_t size = 0;
    if (input.form == StagingPackageInput::Form::File) {
      KZ_TRY(struct stat st, inspect_source(input.source));
      size = uint64_t(st.st_size);
    } else if (input.form == StagingPackageInput::Form::Bytes) {
      size = input.bytes.size();
    }
    if (total > UINT64_MAX - size) return util::fail("staging source size overflow");
    total += size;
  }
  return total;
}

util::Result<uint64_t> write_staging_package(const std::vector<StagingPackageInput>& inputs,
                                             const fs::path& output) {
  KZ_TRY(std::vector<PreparedZipEntry> entries, list_entries(inputs));
  KZ_TRY_VOID(settle_names_and_checksums(entries));
  auto created = FileDescriptor::create_private(output);
  if (!created)
    return util::fail(std::move(created.error()).context("create temporary staging ZIP"));
  const FileDescriptor& out = *created;

  for (PreparedZipEntry& e : entries) {
    KZ_TRY(uint64_t at, out.position());
    KZ_TRY(uint32_t offset, zip32(at));
    e.offset = offset;
    KZ_TRY(uint16_t length, name_length(e.name));
    std::vector<uint8_t> h;
    put32(h, kZipLocalHeader);
    put16(h, kZipVersion);
    put16(h, kUtf8Flag);
    put16(h, e.is_folder() ? 0 : 8);
    put16(h, 0);
    put16(h, 0);
    put32(h, e.crc);
    put32(h, 0);
    put32(h, uint32_t(e.size));
    put16(h, length);
    put16(h, 0);
    h.insert(h.end(), e.name.begin(), e.name.end());
    KZ_TRY_VOID(out.write_all(h));
    if (e.is_folder()) continue;
    KZ_TRY(uint64_t compressed, write_entry_data(out, e));
    KZ_TRY(uint32_t compressed32, zip32(compressed));
    e.compressed = compressed32;
    KZ_TRY(uint64_t end, out.position());
    KZ_TRY_VOID(out.seek(e.offset + 14));
    std::vector<uint8_t> sizes;
    put32(sizes, e.crc);
    put32(sizes, compressed32);
    put32(sizes, uint32_t(e.size));
    KZ_TRY_VOID(out.write_all(sizes));
    KZ_TRY_VOID(out.seek(end));
  }

  KZ_TRY(uint64_t directory_at, out.position());
  KZ_TRY(uint32_t directory_offset, zip32(directory_at));
  for (const PreparedZipEntry& e : entries) {
    KZ_TRY(uint16_t length, name_length(e.name));
    std::vector<uint8_t> h;
    put32(h, kZipCentralHeader);
    put16(h, kZipVersion);
    put16(h, kZipVersion);
    put16(h, kUtf8Flag);
    put16(h, e.is_folder() ? 0 : 8);
    put16(h, 0);
    put16(h, 0);
    put32(h, e.crc);
    put32(h, uint32_t(e.compressed));
    put32(h, uint32_t(e.size));
    put16(h, length);
    put16(h, 0);
    put16(h, 0);
    put16(h, 0);
    put16(h, 0);
    put32(h, e.is_folder() ? 16 : 0);
    put32(h, uint32_t(e.offset));
    h.insert(h.end(), e.name.begin(), e.name.end());
    KZ_TRY_VOID(out.write_all(h));
  }
  KZ_TRY(uint64_t end_at, out.position());
  KZ_TRY(uint32_t end32, zip32(end_at));
  std::vector<uint8_t> end;
  put32(end, kZipEndRecord);
  put16(end, 0);
  put16(end, 0);
  put16(end, uint16_t(entries.size()));
  put16(end, uint16_t(entries.size()));
  put32(end, end32 - directory_offset);
  put32(end, directory_offset);
  put16(end, 0);
  KZ_TRY_VOID(out.write_all(end));
  KZ_TRY_VOID(out.sync());
  struct stat st {};
  if (::fstat(out.get(), &st) != 0) return util::fail(util::Error::last_os_error());
  return uint64_t(st.st_size);
}

PendingPackageOutput::PendingPackageOutput(std::string name, std::string kind, fs::path root,
                                           fs::path path, engine::storage::File file)
    : name_(std::move(name)),
      kind_(std::move(kind)),
      root_(std::move(root)),
      destination_(Destination{std::move(path), std::move(file)}) {}

PendingPackageOutput::PendingPackageOutput(PendingPackageOutput&& other) noexcept
    : name_(std::move(other.name_)),
      kind_(std::move(other.kind_)),
      root_(std::move(other.root_)),
      destination_(std::move(other.destination_)) {
  // A moved-from optional stays engaged; it must not remove the file it no longer owns.
  other.destination_.reset();
}

PendingPackageOutput::~PendingPackageOutput() {
  if (!destination_) return;
  destination_->file.close();
  (void)engine::storage::blocking::remove_destination_file_safely(root_, destination_->path);
}

util::Result<void> PendingPackageOutput::write_all(std::span<const uint8_t> bytes) {
  if (!destination_ || !destination_->file.is_open()) {
    return util::fail("staged output was already committed");
  }
  return destination_->file.write_all(bytes);
}

util::Result<RestoredStagingItem> PendingPackageOutput::commit() {
  if (!destination_ || !destination_->file.is_open()) {
    return util::fail("staged output was already committed");
  }
  Destination d = std::move(*destination_);
  destination_.reset();
  KZ_TRY_VOID(d.file.sync_data());
  d.file.close();
  return RestoredStagingItem{name_, kind_, engine::storage::display_path(d.path)};
}

PackageOutputTarget::~PackageOutputTarget() {
  if (committed_) return;
  pending_.clear();
  for (auto it = created_folders_.rbegin(); it != created_folders_.rend(); ++it) {
    ::rmdir(it->c_str());
  }
}

util::Result<fs::path> PackageOutputTarget::ensure_directory(
    const std::vector<std::string>& parts) {
  fs::path current = root_;
  std::string key;
  for (const std::string& part : parts) {
    if (!key.empty()) key += '/';
    key += ascii_lower(part);
    if (auto it = folder_map_.find(key); it != folder_map_.end()) {
      current = it->second;
      continue;
    }
    std::string name = sanitize_file_name(part);
    fs::path candidate = current / name;
    for (uint32_t n = 1;; ++n) {
      KZ_TRY(bool taken, engine::storage::blocking::destination_entry_exists(root_, candidate));
      if (!taken) break;
      candidate = current / unique_archive_name(name, n);
    }
    auto made = engine::storage::blocking::create_destination_directories_safely(root_, candidate);
    if (!made) {
      return util::fail(
          std::move(made.error())
              .context("create staged folder " + engine::storage::display_path(candidate)));
    }
    created_folders_.push_back(candidate);
    folder_map_[key] = candidate;
    current = candidate;
  }
  return current;
}

namespace {

util::Result<fs::path> free_file_candidate(const fs::path& root, const fs::path& parent,
                                           const std::string& name) {
  fs::path candidate = parent / name;
  for (uint32_t n = 1;; ++n) {
    KZ_TRY(bool taken, engine::storage::blocking::destination_entry_exists(root, candidate));
    if (!taken) return candidate;
    candidate = parent / unique_archive_name(name, n);
  }
}

// The decrypted ciphertext as the package reader takes it.
class DecryptedPackage : public PackageSource {
 public:
  explicit DecryptedPackage(ChunkDecryptReader& reader) : reader_(reader) {}
  util::Result<size_t> read(std::span<uint8_t> buffer) override { return reader_.read(buffer); }
  util::Result<void> read_exact(std::span<uint8_t> buffer) override {
    return reader_.read_exact(buffer);
  }

 private:
  ChunkDecryptReader& reader_;
};

// Each file of the package created new below the receive folder, never over anything there.
class RestoreSink : public PackageSink {
 public:
  explicit RestoreSink(PackageOutputTarget& target) : target_(target) {}
  util::Result<void> start_file(const std::vector<std::string>& parts, const std::string& last,
                                const std::string& kind) override {
    const fs::path& root = target_.root();
    KZ_TRY(fs::path parent, target_.ensure_directory(parts));
    KZ_TRY(fs::path candidate, free_file_candidate(root, parent, sanitize_file_name(last)));
    auto file = engine::storage::blocking::create_new_file_without_following_links(root, candidate);
    if (!file) {
      return util::fail(
          std::move(file.error())
              .context("create staged file " + engine::storage::display_path(candidate)));
    }
    target_.pending().emplace_back(last, kind, root, candidate, std::move(*file));
    return {};
  }
  util::Result<void> write(std::span<const uint8_t> bytes) override {
    return target_.pending().back().write_all(bytes);
  }

 private:
  PackageOutputTarget& target_;
};
}  // namespace

util::Result<std::vector<RestoredStagingItem>> extract_decrypted_package(
    const fs::path& ciphertext, const SealedMetadata& metadata, const fs::path& receive_folder) {
  KZ_TRY(ChunkDecryptReader reader, ChunkDecryptReader::open(ciphertext, metadata));
  std::error_code ec;
  fs::create_directories(receive_folder, ec);
  if (ec) return util::fail(util::Error::from_os(ec).context("create staging receive directory"));
  fs::path root = fs::canonical(receive_folder, ec);
  if (ec) return util::fail(util::Error::from_os(ec).context("create staging receive directory"));

  PackageOutputTarget target(root);
  DecryptedPackage source(reader);
  RestoreSink sink(target);
  KZ_TRY(std::vector<std::vector<std::string>> folders, read_package_entries(source, sink));

  std::vector<RestoredStagingItem> items;
  for (const auto& parts : folders) {
    KZ_TRY(fs::path path, target.ensure_directory(parts));
    items.push_back({parts.back(), "folder", engine::storage::display_path(path)});
  }
  for (PendingPackageOutput& output : target.pending()) {
    KZ_TRY(RestoredStagingItem item, output.commit());
    items.push_back(std::move(item));
  }
  target.mark_committed();
  return items;
}

asio::awaitable<util::Result<std::vector<RestoredStagingItem>>> restore_package_ciphertext(
    fs::path ciphertext, fs::path receive_folder, SealedMetadata metadata) {
  auto job = [ciphertext = std::move(ciphertext), receive_folder = std::move(receive_folder),
              metadata = std::move(metadata)]() -> util::Result<std::vector<RestoredStagingItem>> {
    try {
      return extract_decrypted_package(ciphertext, metadata, receive_folder);
    } catch (const std::exception& e) {
      return util::fail(util::Error(e.what()).context("staging package extractor failed"));
    }
  };
  auto op = rt::run_blocking(std::move(job));
  auto result = co_await std::move(op);
  co_return result;
}

}  // namespace staging
