/*
 * Downloads an update package into a partial file and gives it its final name only after size and
 * SHA-256 match the manifest. The HTTP client passes body chunks to a sink, which forwards them to
 * a shared `PartialDownload`; that object checks the head once, then limits, writes and hashes
 * each chunk. When the transfer ends, `download_steps` syncs, closes, verifies and renames, in
 * that order. The outer functions remove the partial file on failure and turn the result into one
 * reported outcome.
 */
#include "update/update_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <system_error>

#include "update/update_http.h"
#include "util/decimal.h"
#include "util/encoding.h"
#include "util/runtime.h"
#include "util/sha256_hasher.h"

namespace update {
namespace {

namespace fs = std::filesystem;

// The partial file while the body arrives: created only once the answer's head passed its checks,
// written chunk by chunk and hashed after each successful write, so nothing is ever read back.
struct PartialDownload {
  UpdateInfo info;
  fs::path updates_dir;
  fs::path partial;
  std::string url;
  bool opened = false;
  int fd = -1;
  uint64_t count = 0;
  util::Sha256Hasher hasher;
  // Set by `refuse`; `download_steps` looks at it before the client's own result, so the reason
  // for stopping is what gets reported.
  std::optional<util::Error> error;

  ~PartialDownload() {
    if (fd >= 0) ::close(fd);
  }

  bool refuse(util::Error e) {
    error = std::move(e);
    return false;
  }

  // The checks of the answer's head, then the folder and the partial file.
  bool begin(const service::HttpResponse& head) {
    // Set before the checks, so `begin` runs at most once even when it refuses the head.
    opened = true;
    if (head.status >= 400 && head.status <= 599) {
      return refuse(util::Error(status_error_text(head.status, url))
                        .context("update download returned an error"));
    }
    // Digits only; a value past 64 bits cannot match any size and is refused like any other.
    std::optional<std::string> length = head.header_text("Content-Length");
    std::optional<uint64_t> declared;
    if (length && length->find_first_not_of("0123456789") == std::string::npos) {
      declared = util::parse_unsigned_decimal(*length);
    }
    // A missing or malformed length counts as a mismatch, so nothing is created on disk unless the
    // server declares exactly the manifest's size.
    bool length_matches = declared && *declared == info.size;
    if (!length_matches)
      return refuse(util::Error("update content length does not match the manifest"));
    std::error_code ec;
    fs::create_directories(updates_dir, ec);
    if (ec) return refuse(util::Error::from_os(ec).context("create update staging directory"));
    // The partial name is the same for every attempt at a version, so `O_TRUNC` is needed to drop
    // bytes left by an earlier one. `O_CLOEXEC` keeps the descriptor out of programs started
    // meanwhile.
    fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return refuse(util::Error::last_os_error().context("create partial update file"));
    return true;
  }

  bool take(const service::HttpResponse& head, std::string_view chunk) {
    if (!opened && !begin(head)) return false;
    if (chunk.empty()) return true;
    // Saturates instead of wrapping, since a wrapped sum would be small and pass the limits below.
    // The limits are tested before the write, so the file never grows past `info.size`.
    count = chunk.size() > UINT64_MAX - count ? UINT64_MAX : count + chunk.size();
    if (count > kMaxUpdateSize || count > info.size) {
      return refuse(util::Error("update download exceeded the manifest size"));
    }
    std::string_view rest = chunk;
    // `write` may accept only part of the data: of 1000 bytes it might take 600, and the loop then
    // offers the remaining 400. A call interrupted by a signal is repeated.
    while (!rest.empty()) {
      ssize_t n = ::write(fd, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return refuse(util::Error::last_os_error().context("write update file"));
      rest.remove_prefix(size_t(n));
    }
    hasher.update(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()));
    return true;
  }
};

// Compares the address with the one built from server, platform and version, so metadata pointing
// anywhere else is refused before a request is made.
bool valid_metadata(const UpdateInfo& info, const UpdateServer& server) {
  return info.platform == running_platform() &&
         info.url == expected_package_url(server, info.platform, info.version) && info.size >= 1 &&
         info.size <= kMaxUpdateSize;
}

asio::awaitable<util::Result<fs::path>> download_steps(const UpdateInfo& info,
                                                       const fs::path& updates_dir,
                                                       const fs::path& partial,
                                                       const UpdateServer& server) {
  if (!valid_metadata(info, server)) {
    co_return util::fail("update metadata failed validation before download");
  }
  auto client = make_update_client(kUpdateDownloadTimeout, server);
  if (!client) {
    co_return util::fail(std::move(client.error()).context("create update download client"));
  }
  // Shared with the sink, which holds its own reference, so the state lives as long as either this
  // coroutine or the sink needs it.
  auto state = std::make_shared<PartialDownload>();
  state->info = info;
  state->updates_dir = updates_dir;
  state->partial = partial;
  state->url = info.url;
  service::HttpRequest request;
  request.url = info.url;
  request.body_sink = [state](const service::HttpResponse& head, std::string_view chunk) {
    return state->take(head, chunk);
  };
  auto performing = (*client)->perform(std::move(request));
  service::HttpResult answer = co_await std::move(performing);
  if (state->error) co_return util::fail(std::move(*state->error));
  if (!answer) {
    co_return util::fail(util::Error(answer.error().message).context("download update package"));
  }
  // Covers an answer whose body never reached the sink: the head still gets its checks, and the
  // steps below have an open file.
  if (!state->opened && !state->begin(*answer)) co_return util::fail(std::move(*state->error));
  if (answer->body_error) {
    co_return util::fail(util::Error(*answer->body_error).context("read update response"));
  }
  // The sync may take long on a slow disk: it waits on the blocking pool, not on a runtime thread.
  int sync_errno =
      co_await rt::run_blocking([fd = state->fd] { return ::fsync(fd) == 0 ? 0 : errno; });
  // `errno` belongs to the thread that called `fsync`, so the lambda returns its value instead of
  // leaving it to be read here.
  if (sync_errno != 0) {
    co_return util::fail(util::Error::from_errno(sync_errno).context("sync update file"));
  }
  ::close(state->fd);
  // Keeps the destructor from closing the same number again, which by then may belong to another
  // file.
  state->fd = -1;
  // Catches a body that ended early; one that is too long was already refused in `take`.
  if (state->count != info.size) co_return util::fail("update size does not match the manifest");
  if (util::hex(state->hasher.finish()) != info.sha256) {
    co_return util::fail("update SHA-256 does not match the manifest");
  }
  fs::path verified = updates_dir / download_filename(info.platform, info.version);
  std::error_code ec;
  if (fs::exists(verified, ec) && !ec) {
    fs::remove(verified, ec);
    if (ec) co_return util::fail(util::Error::from_os(ec).context("remove old staged update"));
  }
  // Both names are in the updates folder, so this is a plain rename, and the final name appears
  // only once the content has passed both checks.
  fs::rename(partial, verified, ec);
  if (ec) co_return util::fail(util::Error::from_os(ec).context("finalize verified update file"));
  co_return verified;
}

fs::path partial_path(const UpdateInfo& info, const fs::path& updates_dir) {
  return updates_dir / (download_filename(info.platform, info.version) + ".part");
}

}  // namespace

// Takes its arguments by value because `download_steps` holds references to them across its
// suspensions; this coroutine's frame keeps them alive until it finishes.
asio::awaitable<util::Result<fs::path>> download_update_file(UpdateInfo info, fs::path updates_dir,
                                                             UpdateServer server) {
  fs::path partial = partial_path(info, updates_dir);
  auto steps = download_steps(info, updates_dir, partial, server);
  util::Result<fs::path> result = co_await std::move(steps);
  if (!result) {
    std::error_code ignored;
    fs::remove(partial, ignored);
  }
  co_return result;
}

namespace {

asio::awaitable<void> download_and_report(std::function<void(UpdateDownloadOutcome)> report,
                                          UpdateInfo info, fs::path updates_dir,
                                          UpdateServer server) {
  UpdateDownloadOutcome outcome;
  std::optional<util::Result<fs::path>> result;
  try {
    // Passes copies, since `info` and `updates_dir` are needed again below to find the partial
    // file.
    result = co_await download_update_file(info, updates_dir, server);
  } catch (const std::exception&) {
  }
  if (result && *result) {
    outcome.archive = std::move(**result);
  } else {
    outcome.error = result ? result->error().chain() : "update download ended without a result";
  }
  // An exception skips the removal in `download_update_file`, so it is done here as well; when the
  // file is already gone, this changes nothing.
  if (!outcome.archive) {
    std::error_code ignored;
    fs::remove(partial_path(info, updates_dir), ignored);
  }
  report(std::move(outcome));
}

}  // namespace

util::Result<void> start_update_download(std::function<void(UpdateDownloadOutcome)> report,
                                         UpdateInfo info, fs::path updates_dir,
                                         UpdateServer server) {
  return start_on_runtime(download_and_report(std::move(report), std::move(info),
                                              std::move(updates_dir), std::move(server)));
}

}  // namespace update
