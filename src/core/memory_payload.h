// The process-wide registry of in-memory payloads (texts and clipboard images that exist only in
// memory), looked up by virtual path before any file is opened, and a seekable reader over either a
// payload or a file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/asio.h"
#include "util/error.h"

namespace memory_payload {

// Payload bytes: immutable and shared; handing them out never copies them.
using Payload = std::shared_ptr<const std::vector<uint8_t>>;

// The payload registered under `path`, or null. Paths are compared component by component, so
// redundant separators do not matter. Never creates the registry.
Payload get(std::string_view path);
// Registers `bytes` as an owned entry: they live as long as the process (or until replaced).
void own(std::string_view path, std::vector<uint8_t> bytes);
// Registers a weak entry to bytes the caller keeps; it yields nothing once they are dropped. Dead
// weak entries are purged here.
void remember(std::string_view path, const Payload& bytes);
// The payload under `path` as UTF-8 text, or else the file at `path` read as UTF-8 text.
util::Result<std::string> read_text(std::string_view path);

enum class SeekFrom { Start, End, Current };

// Reads an item's data from a registered payload or from an open file. Payload reads never wait
// and never fail; file reads run on the blocking pool unless the bytes are already cached.
class PayloadReader {
 public:
  static PayloadReader over_payload(Payload bytes);
  // Opens the file read-only without following a final symbolic link; the error is the system's.
  static util::Result<PayloadReader> open_file(const std::string& path);

  PayloadReader(PayloadReader&&) noexcept;
  PayloadReader& operator=(PayloadReader&&) noexcept;
  ~PayloadReader();

  // Reads at most buf.size() bytes at the current position; 0 means the end of the data.
  asio::awaitable<util::Result<size_t>> read(std::span<uint8_t> buf);
  // The same read done here and now, for callers already on the blocking pool.
  util::Result<size_t> read_blocking(std::span<uint8_t> buf);
  // Moves the position and returns it. A negative or overflowing result fails with "invalid seek
  // to a negative or overflowing position" and leaves the position alone; past the end is allowed.
  asio::awaitable<util::Result<uint64_t>> seek(SeekFrom whence, int64_t offset);
  // Releases the file (if any) now rather than at destruction.
  void close();
  // The open file's descriptor, to look at its stamp; -1 over a payload or once closed.
  int file_descriptor() const { return fd_; }

 private:
  PayloadReader() = default;
  Payload payload_;
  uint64_t position_ = 0;
  int fd_ = -1;
  // How a read of the file can stay off the blocking pool, found at the first read the cache-only
  // way does not serve.
  enum class Inline : uint8_t { CachedOnly, Always, Never };
  Inline inline_ = Inline::CachedOnly;
};

}  // namespace memory_payload
