// The staging package: the program's own ZIP writer (stored folders, deflated files, no ZIP64, no
// data descriptors) and the validating reader that restores a package straight out of the chunk
// decryption into the receive folder, never overwriting and undoing everything on failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fs/file_handle.h"
#include "staging/crypto.h"
#include "staging/package_reader.h"
#include "util/asio.h"
#include "util/error.h"

namespace staging {

struct StagingPackageInput {
  enum class Form { File, Bytes, Folder };
  Form form = Form::File;
  std::string archive_name;
  std::filesystem::path source;  // Form::File
  std::vector<uint8_t> bytes;    // Form::Bytes

  static StagingPackageInput file(std::string name, std::filesystem::path source);
  static StagingPackageInput memory(std::string name, std::vector<uint8_t> bytes);
  static StagingPackageInput folder(std::string name);
};

struct RestoredStagingItem {
  std::string name;
  std::string kind;  // "file", "folder", "text" or "image"
  std::string path;

  bool operator==(const RestoredStagingItem&) const = default;
};

util::Result<uint64_t> package_source_size(const std::vector<StagingPackageInput>& inputs);
// Writes the package (created readable by its owner only) and returns its size.
util::Result<uint64_t> write_staging_package(const std::vector<StagingPackageInput>& inputs,
                                             const std::filesystem::path& output);

// One restored file before it is committed; dropping it removes the file.
class PendingPackageOutput {
 public:
  PendingPackageOutput(std::string name, std::string kind, std::filesystem::path root,
                       std::filesystem::path path, engine::storage::File file);
  ~PendingPackageOutput();
  PendingPackageOutput(PendingPackageOutput&& other) noexcept;
  PendingPackageOutput& operator=(PendingPackageOutput&&) = delete;

  util::Result<void> write_all(std::span<const uint8_t> bytes);
  // Flushes and closes the file; afterwards nothing is removed.
  util::Result<RestoredStagingItem> commit();

 private:
  struct Destination {
    std::filesystem::path path;
    engine::storage::File file;
  };
  std::string name_;
  std::string kind_;
  std::filesystem::path root_;
  std::optional<Destination> destination_;
};

// The state of one restore; dropped before it is committed, it removes what it created.
class PackageOutputTarget {
 public:
  explicit PackageOutputTarget(std::filesystem::path root) : root_(std::move(root)) {}
  ~PackageOutputTarget();
  PackageOutputTarget(const PackageOutputTarget&) = delete;
  PackageOutputTarget& operator=(const PackageOutputTarget&) = delete;

  const std::filesystem::path& root() const { return root_; }
  util::Result<std::filesystem::path> ensure_directory(const std::vector<std::string>& parts);
  std::vector<PendingPackageOutput>& pending() { return pending_; }
  void mark_committed() { committed_ = true; }

 private:
  std::filesystem::path root_;
  std::vector<std::filesystem::path> created_folders_;
  std::vector<PendingPackageOutput> pending_;
  std::map<std::string, std::filesystem::path> folder_map_;
  bool committed_ = false;
};

util::Result<std::vector<RestoredStagingItem>> extract_decrypted_package(
    const std::filesystem::path& ciphertext, const SealedMetadata& metadata,
    const std::filesystem::path& receive_folder);

// The restore as one job on the blocking pool.
asio::awaitable<util::Result<std::vector<RestoredStagingItem>>> restore_package_ciphertext(
    std::filesystem::path ciphertext, std::filesystem::path receive_folder,
    SealedMetadata metadata);

}  // namespace staging
