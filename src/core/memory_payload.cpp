#include "core/memory_payload.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <variant>

#include "util/runtime.h"
#include "util/utf8.h"

namespace memory_payload {
namespace {

using Weak = std::weak_ptr<const std::vector<uint8_t>>;
using Entry = std::variant<Payload, Weak>;

struct Registry {
  std::mutex mutex;
  // std::filesystem::path orders component by component, which makes "a//b" and "a/b" one key.
  std::map<std::filesystem::path, Entry> entries;
};

std::atomic<Registry*> registry_slot{nullptr};

Registry& registry() {
  static Registry* created = [] {
    auto* r = new Registry();
    registry_slot.store(r, std::memory_order_release);
    return r;
  }();
  return *created;
}

const char kBadUtf8[] = "stream did not contain valid UTF-8";
const char kBadSeek[] = "invalid seek to a negative or overflowing position";

}  // namespace

Payload get(std::string_view path) {
  Registry* r = registry_slot.load(std::memory_order_acquire);
  if (!r) return nullptr;
  std::lock_guard lock(r->mutex);
  auto it = r->entries.find(std::filesystem::path(path));
  if (it == r->entries.end()) return nullptr;
  if (auto* owned = std::get_if<Payload>(&it->second)) return *owned;
  return std::get<Weak>(it->second).lock();
}

void own(std::string_view path, std::vector<uint8_t> bytes) {
  auto payload = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.entries.insert_or_assign(std::filesystem::path(path), Entry(std::move(payload)));
}

void remember(std::string_view path, const Payload& bytes) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.entries, [](const auto& kv) {
    const auto* weak = std::get_if<Weak>(&kv.second);
    return weak && weak->expired();
  });
  r.entries.insert_or_assign(std::filesystem::path(path), Entry(Weak(bytes)));
}

util::Result<std::string> read_text(std::string_view path) {
  std::string text;
  if (Payload payload = get(path)) {
    text.assign(payload->begin(), payload->end());
  } else {
    std::ifstream in{std::string(path), std::ios::binary};
    if (!in) return util::fail(util::Error::last_os_error());
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return util::fail(util::Error::last_os_error());
  }
  if (!utf8::is_valid(text)) return util::fail(kBadUtf8);
  return text;
}

PayloadReader PayloadReader::over_payload(Payload bytes) {
  PayloadReader reader;
  reader.payload_ = std::move(bytes);
  return reader;
}

util::Result<PayloadReader> PayloadReader::open_file(const std::string& path) {
  // Sources were checked not to be links when the batch was expanded; refusing a final link here
  // keeps a link swapped in since then from being followed.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return util::fail(util::Error::last_os_error());
  PayloadReader reader;
  reader.fd_ = fd;
  return reader;
}

PayloadReader::PayloadReader(PayloadReader&& other) noexcept
    : payload_(std::move(other.payload_)),
      position_(other.position_),
      fd_(std::exchange(other.fd_, -1)),
      inline_(other.inline_) {}

PayloadReader& PayloadReader::operator=(PayloadReader&& other) noexcept {
  if (this != &other) {
    close();
    payload_ = std::move(other.payload_);
    position_ = other.position_;
    fd_ = std::exchange(other.fd_, -1);
    inline_ = other.inline_;
  }
  return *this;
}

PayloadReader::~PayloadReader() {
  close();
}

void PayloadReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  payload_.reset();
}

util::Result<size_t> PayloadReader::read_blocking(std::span<uint8_t> buf) {
  if (fd_ < 0) {
    if (!payload_ || position_ >= payload_->size()) return size_t(0);
    size_t n = std::min<uint64_t>(payload_->size() - position_, buf.size());
    std::copy_n(payload_->data() + position_, n, buf.data());
    position_ += n;
    return n;
  }
  for (;;) {
    ssize_t n = ::read(fd_, buf.data(), buf.size());
    if (n >= 0) return size_t(n);
    if (errno != EINTR) return util::fail(util::Error::last_os_error());
  }
}

asio::awaitable<util::Result<size_t>> PayloadReader::read(std::span<uint8_t> buf) {
  if (fd_ < 0) co_return read_blocking(buf);
#ifdef __linux__
  // Bytes already in the page cache are copied here and now: a job on the blocking pool costs a
  // hand-over to another thread and back, several times the copy. The file was usually read just
  // before, to hash it. A read that would wait for the device goes to the pool.
  // A file system without cache-only reads fails every one of them the same way: tmpfs and ramfs
  // hold their files in memory, so a plain read there waits for no device (short of swap) and is
  // made here too; on any other the read goes to the pool without the failing call first.
  if (inline_ == Inline::Always) co_return read_blocking(buf);
  if (!buf.empty() && inline_ == Inline::CachedOnly) {
    iovec piece{buf.data(), buf.size()};
    ssize_t n = 0;
    do {
      n = ::preadv2(fd_, &piece, 1, -1, RWF_NOWAIT);
    } while (n < 0 && errno == EINTR);
    // The end of the file is confirmed by a plain read: it comes once per item, and a cache-only
    // read that finds nothing must never pass for the end.
    if (n > 0) co_return size_t(n);
    if (n < 0 && errno != EAGAIN && errno != EOPNOTSUPP && errno != EINVAL && errno != ENOSYS) {
      co_return util::fail(util::Error::last_os_error());
    }
    if (n < 0 && errno != EAGAIN) {
      struct statfs fs {};
      const bool in_memory =
          ::fstatfs(fd_, &fs) == 0 && (fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC);
      inline_ = in_memory ? Inline::Always : Inline::Never;
      if (in_memory) co_return read_blocking(buf);
    }
  }
#endif
  auto job = [this, buf] { return read_blocking(buf); };
  auto n = co_await rt::run_blocking(std::move(job));
  co_return n;
}

asio::awaitable<util::Result<uint64_t>> PayloadReader::seek(SeekFrom whence, int64_t offset) {
  if (fd_ >= 0) {
    const int how = whence == SeekFrom::Start ? SEEK_SET
                    : whence == SeekFrom::End ? SEEK_END
                                              : SEEK_CUR;
    off_t pos = ::lseek(fd_, off_t(offset), how);
    if (pos < 0) co_return util::fail(util::Error::last_os_error());
    co_return uint64_t(pos);
  }
  // Positions are unsigned 64-bit; compute in 128 bits so that neither end can wrap.
  __int128 base = 0;
  if (whence == SeekFrom::End) base = payload_ ? payload_->size() : 0;
  if (whence == SeekFrom::Current) base = position_;
  const __int128 target = base + offset;
  if ((whence == SeekFrom::Start && offset < 0) || target < 0 ||
      target > __int128(std::numeric_limits<uint64_t>::max())) {
    co_return util::fail(kBadSeek);
  }
  position_ = uint64_t(target);
  co_return position_;
}

}  // namespace memory_payload
