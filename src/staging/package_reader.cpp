#include "staging/package_reader.h"

#include <zlib.h>

#include <algorithm>
#include <set>

#include "staging/names.h"
#include "util/utf8.h"

namespace staging {
namespace {

constexpr size_t kCopyBuffer = 128 * 1024;

uint16_t le16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A view of the decrypted stream that ends after `limit` bytes.
class LimitedView {
 public:
  LimitedView(PackageSource& reader, uint64_t limit) : reader_(reader), left_(limit) {}
  util::Result<size_t> read(std::span<uint8_t> buffer) {
    if (left_ == 0 || buffer.empty()) return size_t(0);
    size_t want = size_t(std::min<uint64_t>(buffer.size(), left_));
    KZ_TRY(size_t n, reader_.read(buffer.first(want)));
    left_ -= n;
    return n;
  }
  uint64_t left() const { return left_; }

 private:
  PackageSource& reader_;
  uint64_t left_;
};

struct Inflater {
  z_stream z{};
  bool ready = false;
  Inflater() { ready = inflateInit2(&z, -15) == Z_OK; }
  ~Inflater() {
    if (ready) inflateEnd(&z);
  }
};

struct EntryHeader {
  uint16_t version = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t compressed = 0;
  uint64_t size = 0;
  uint16_t name_length = 0;
  uint16_t extra_length = 0;
};

util::Result<EntryHeader> read_entry_header(PackageSource& reader) {
  uint8_t h[26];
  KZ_TRY_VOID(reader.read_exact(h));
  EntryHeader e;
  e.version = le16(h);
  e.flags = le16(h + 2);
  e.method = le16(h + 4);
  e.crc = le32(h + 10);
  e.compressed = le32(h + 14);
  e.size = le32(h + 18);
  e.name_length = le16(h + 22);
  e.extra_length = le16(h + 24);
  return e;
}

util::Result<void> copy_entry(PackageSource& reader, const EntryHeader& h, PackageSink& out) {
  LimitedView view(reader, h.compressed);
  std::vector<uint8_t> buffer(kCopyBuffer);
  uint32_t crc = zip_crc32(0, {});
  uint64_t produced = 0;
  if (h.method == 0) {
    if (h.compressed != h.size)
      return util::fail("staging ZIP stored entry has inconsistent sizes");
    while (true) {
      KZ_TRY(size_t n, view.read(buffer));
      if (n == 0) break;
      auto piece = std::span<const uint8_t>(buffer).first(n);
      KZ_TRY_VOID(out.write(piece));
      crc = zip_crc32(crc, piece);
      produced += n;
    }
  } else {
    Inflater inflater;
    if (!inflater.ready) return util::fail("could not start the deflate decompressor");
    std::vector<uint8_t> input(kCopyBuffer);
    bool ended = false;
    // A full output buffer may leave output inside the decompressor even when it has taken all
    // its input: it is asked again before more input is read.
    bool output_full = false;
    while (!ended) {
      if (inflater.z.avail_in == 0 && !output_full) {
        KZ_TRY(size_t n, view.read(input));
        if (n == 0) return util::fail("staging ZIP deflate stream has trailing or missing data");
        inflater.z.next_in = input.data();
        inflater.z.avail_in = uInt(n);
      }
      inflater.z.next_out = buffer.data();
      inflater.z.avail_out = uInt(buffer.size());
      int rc = inflate(&inflater.z, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
        std::string why = inflater.z.msg ? inflater.z.msg : "invalid data";
        return util::fail("staging ZIP deflate stream is invalid: " + why);
      }
      output_full = inflater.z.avail_out == 0;
      size_t n = buffer.size() - inflater.z.avail_out;
      auto piece = std::span<const uint8_t>(buffer).first(n);
      KZ_TRY_VOID(out.write(piece));
      crc = zip_crc32(crc, piece);
      produced = produced > UINT64_MAX - n ? UINT64_MAX : produced + n;
      if (produced > h.size)
        return util::fail("staging ZIP deflate output exceeds its declared size");
      ended = rc == Z_STREAM_END;
    }
    if (inflater.z.avail_in != 0 || view.left() != 0) {
      return util::fail("staging ZIP deflate stream has trailing or missing data");
    }
  }
  if (produced != h.size || crc != h.crc) {
    return util::fail("staging ZIP entry failed its CRC or size check");
  }
  return {};
}

util::Result<void> drain(PackageSource& reader) {
  std::vector<uint8_t> buffer(kCopyBuffer);
  while (true) {
    KZ_TRY(size_t n, reader.read(buffer));
    if (n == 0) return {};
  }
}

}  // namespace

uint32_t zip_crc32(uint32_t crc, std::span<const uint8_t> bytes) {
  return uint32_t(::crc32_z(crc, bytes.data(), bytes.size()));
}

util::Result<std::vector<std::vector<std::string>>> read_package_entries(PackageSource& reader,
                                                                         PackageSink& sink) {
  std::vector<std::vector<std::string>> folders;
  std::set<std::vector<std::string>> recorded;
  uint64_t entries = 0;
  uint64_t declared = 0;
  while (true) {
    uint8_t sig[4];
    auto got = reader.read_exact(sig);
    if (!got) {
      return util::fail(
          std::move(got.error()).context("staging ZIP is missing its central directory"));
    }
    uint32_t signature = le32(sig);
    if (signature == kZipCentralHeader || signature == kZipEndRecord) {
      if (entries == 0) return util::fail("staging ZIP is empty or incomplete");
      auto verified = drain(reader);
      if (!verified) {
        return util::fail(
            std::move(verified.error()).context("verify the staged package plaintext hash"));
      }
      break;
    }
    if (signature != kZipLocalHeader) {
      return util::fail("staging ZIP contains an invalid local file header");
    }
    if (entries == kMaxPackageEntries) return util::fail("staging ZIP contains too many entries");
    ++entries;
    KZ_TRY(EntryHeader h, read_entry_header(reader));
    if (h.version > kZipVersion || (h.flags & 0x0001) || (h.flags & 0x0008) ||
        (h.method != 0 && h.method != 8)) {
      return util::fail("staging ZIP uses an unsupported entry format");
    }
    declared = declared > UINT64_MAX - h.size ? UINT64_MAX : declared + h.size;
    if (declared > kMaxReceiveBytes) {
      return util::fail("staging ZIP expands beyond the maximum receive size");
    }
    std::string raw(h.name_length, '\0');
    KZ_TRY_VOID(reader.read_exact(std::span(reinterpret_cast<uint8_t*>(raw.data()), raw.size())));
    if (!utf8::is_valid(raw)) {
      return util::fail(
          util::Error("invalid utf-8 sequence").context("staging ZIP path is not valid UTF-8"));
    }
    std::vector<uint8_t> extra(h.extra_length);
    KZ_TRY_VOID(reader.read_exact(extra));
    bool is_folder = !raw.empty() && raw.back() == '/';
    KZ_TRY(std::string name, normalize_archive_path(raw, is_folder));
    std::vector<std::string> parts = archive_parts(name);
    std::string kind = is_folder ? "folder" : "file";
    if (parts.front() == "__kavri_images") {
      kind = "image";
      parts.erase(parts.begin());
    } else if (parts.front() == "__kavri_text") {
      kind = "text";
      parts.erase(parts.begin());
    }
    if (is_folder) {
      if (h.compressed != 0 || h.size != 0) {
        return util::fail("staging ZIP directory contains file data");
      }
      if (!parts.empty() && recorded.insert(parts).second) folders.push_back(parts);
      continue;
    }
    if (parts.empty()) return util::fail("staging ZIP contains an empty file path");
    std::string last = parts.back();
    parts.pop_back();
    KZ_TRY_VOID(sink.start_file(parts, last, kind));
    KZ_TRY_VOID(copy_entry(reader, h, sink));
  }
  return folders;
}

}  // namespace staging
