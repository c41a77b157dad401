#include "update/announcement_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/output.h"
#include "update/rfc3339.h"
#include "util/encoding.h"
#include "util/strict_json.h"

namespace update {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

util::Result<AnnouncementPollerState> state_from_json(const json& value) {
  if (!value.is_object()) return util::fail("state is not a JSON object");
  AnnouncementPollerState state;
  if (auto it = value.find("version"); it != value.end()) {
    if (!it->is_number_unsigned() || it->get<uint64_t>() > UINT32_MAX) {
      return util::fail("invalid type for `version`");
    }
    state.version = uint32_t(it->get<uint64_t>());
  }
  if (auto it = value.find("since"); it != value.end() && !it->is_null()) {
    if (!it->is_string()) return util::fail("invalid type for `since`");
    state.since = it->get<std::string>();
  }
  if (auto it = value.find("seen_ids"); it != value.end()) {
    if (!it->is_array()) return util::fail("invalid type for `seen_ids`");
    for (const auto& id : *it) {
      if (!id.is_string()) return util::fail("invalid type in `seen_ids`");
      state.seen_ids.push_back(id.get<std::string>());
    }
  }
  return state;
}

std::vector<std::string> repaired_ids(const std::vector<std::string>& ids) {
  std::vector<std::string> kept;
  std::unordered_set<std::string> seen;
  for (const auto& raw : ids) {
    std::string id(util::trim(raw));
    if (id.empty() || id.size() > 128) continue;
    if (seen.insert(id).second) kept.push_back(std::move(id));
  }
  if (kept.size() > kMaxSeenIds) kept.erase(kept.begin(), kept.end() - kMaxSeenIds);
  return kept;
}

fs::path temporary_path(const fs::path& target) {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  long long nanos = std::max<long long>(
      0, std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
  return target.parent_path() / fmt::format(".announcement-state-{}-{}.tmp", ::getpid(), nanos);
}

util::Error last_error(const char* phrase) {
  return util::Error::last_os_error().context(phrase);
}

}  // namespace

AnnouncementPollerState load_announcement_state(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return {};
  auto parsed = util::parse_json_unique_keys(bytes.str());
  auto state =
      parsed ? state_from_json(*parsed)
             : util::Result<AnnouncementPollerState>(tl::unexpected(std::move(parsed.error())));
  if (!state) {
    engine::log_line("announcement state file is invalid; starting with an empty state");
    return {};
  }
  if (state->version != 1) {
    engine::log_line(
        fmt::format("announcement state version {} is unsupported; starting with an empty state",
                    state->version));
    return {};
  }
  AnnouncementPollerState out;
  out.seen_ids = repaired_ids(state->seen_ids);
  if (state->since) out.since = normalize_rfc3339(*state->since);
  return out;
}

util::Result<std::string> serialize_announcement_state(const AnnouncementPollerState& state) {
  nlohmann::ordered_json out;
  out["version"] = state.version;
  out["since"] = state.since ? json(*state.since) : json();
  out["seen_ids"] = state.seen_ids;
  try {
    return out.dump(2);
  } catch (const json::exception& e) {
    return util::fail(util::Error(e.what()).context("serialize announcement state"));
  }
}

util::Result<void> save_announcement_state(const fs::path& path,
                                           const AnnouncementPollerState& state) {
  KZ_TRY(std::string bytes, serialize_announcement_state(state));
  fs::path temp = temporary_path(path);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return tl::unexpected(last_error("create temporary announcement state file"));
  auto abandon = [&](const char* phrase) {
    util::Error error = last_error(phrase);
    if (fd >= 0) ::close(fd);
    std::error_code ignored;
    fs::remove(temp, ignored);
    return tl::unexpected(std::move(error));
  };
  std::string_view rest = bytes;
  while (!rest.empty()) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return abandon("write temporary announcement state file");
    rest.remove_prefix(size_t(n));
  }
  if (::fsync(fd) != 0) return abandon("sync temporary announcement state file");
  if (::close(fd) != 0) {
    fd = -1;
    return abandon("replace announcement state file");
  }
  fd = -1;
  if (::rename(temp.c_str(), path.c_str()) != 0) return abandon("replace announcement state file");
  return {};
}

void remove_legacy_announcement_state_files(const fs::path& directory) {
  for (const char* name : {"announcement-seen.json", "announcement-since.txt"}) {
    fs::path file = directory / name;
    std::error_code ec;
    fs::remove(file, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
      engine::log_line(
          fmt::format("announcement poller could not remove obsolete state file {}: {}",
                      file.string(), util::Error::from_os(ec).chain()));
    }
  }
}

}  // namespace update
