// The reading of a staging package (the program's own ZIP form: stored folders, stored or
// deflated files, no ZIP64, no data descriptors) apart from where its bytes come from and where
// its files go: every entry checked before anything is written, every file's size and CRC
// checked as it is written.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "util/error.h"

namespace staging {

inline constexpr uint32_t kZipLocalHeader = 0x04034B50;
inline constexpr uint32_t kZipCentralHeader = 0x02014B50;
inline constexpr uint32_t kZipEndRecord = 0x06054B50;
// The ZIP version the writer needs and the reader takes at most.
inline constexpr uint16_t kZipVersion = 20;

inline constexpr uint64_t kMaxPackageEntries = 65535;
inline constexpr uint64_t kMaxReceiveBytes = 21474836480ull;

// The CRC-32 of ZIP, continued from `crc` over `bytes`.
uint32_t zip_crc32(uint32_t crc, std::span<const uint8_t> bytes);

// Where the package's bytes come from. A read gives 0 only at the end, once the whole stream is
// verified; read_exact fills the whole buffer or fails.
class PackageSource {
 public:
  virtual ~PackageSource() = default;
  virtual util::Result<size_t> read(std::span<uint8_t> buffer) = 0;
  virtual util::Result<void> read_exact(std::span<uint8_t> buffer) = 0;
};

// Where the package's files go.
class PackageSink {
 public:
  virtual ~PackageSink() = default;
  // Starts the file named `last` (as the package names it) of `kind` ("file", "text" or "image")
  // in the folder of the path parts `parts`; the writes that follow are its contents.
  virtual util::Result<void> start_file(const std::vector<std::string>& parts,
                                        const std::string& last, const std::string& kind) = 0;
  virtual util::Result<void> write(std::span<const uint8_t> bytes) = 0;
};

// Reads the local entries up to the central directory, then the rest of the stream to its
// verified end. Returns the folders the package records, each once, in package order.
util::Result<std::vector<std::vector<std::string>>> read_package_entries(PackageSource& source,
                                                                         PackageSink& sink);

}  // namespace staging
