#include "update/announcement_poller.h"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "core/output.h"
#include "platform/platform_word.h"
#include "service/response.h"
#include "service/settings.h"
#include "update/announcement.h"
#include "update/rfc3339.h"
#include "util/utf8.h"

namespace update {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFeedLabel = "GET /announcements";

std::string query_pair(std::string_view name, std::string_view value) {
  return std::string(name) + "=" + service::path_segment(value);
}

// A declared length above the cap refuses the answer before its body is read.
bool declared_too_long(const service::HttpResponse& head) {
  auto length = head.header_text("Content-Length");
  if (!length || length->empty()) return false;
  char* end = nullptr;
  unsigned long long declared = std::strtoull(length->c_str(), &end, 10);
  return end && *end == '\0' && declared > kMaxAnnouncementResponseBytes;
}

// The body of a feed answer, read with the size cap while it arrives.
struct BodyCap {
  std::string bytes;
  bool exceeded = false;
};

}  // namespace

AnnouncementPollerTask::AnnouncementPollerTask(fs::path state_dir, std::string language,
                                               std::optional<std::string> rendezvous_url)
    : state_dir_(std::move(state_dir)),
      state_path_(state_dir_ / kAnnouncementStateFile),
      language_(announcement::language_for_api(language)),
      rendezvous_url_(std::move(rendezvous_url)) {}

asio::awaitable<bool> AnnouncementPollerTask::start() {
  // A bare error_code result would read as asio's error-first signature, so wrap it.
  auto make_dir = [dir = state_dir_]() -> util::Result<void> {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return util::fail(util::Error::from_os(ec));
    return {};
  };
  auto made = rt::run_blocking(make_dir);
  util::Result<void> prepared = co_await std::move(made);
  if (!prepared) {
    engine::log_line("announcement poller could not prepare its state directory: " +
                     prepared.error().chain());
    co_return false;
  }
  auto client = service::ServiceClient::build(rendezvous_url_);
  if (!client) {
    engine::log_line("announcement poller could not create a service client: " +
                     client.error().chain());
    co_return false;
  }
  client_ = std::move(*client);

  auto load = [path = state_path_] { return load_announcement_state(path); };
  auto loading = rt::run_blocking(load);
  AnnouncementPollerState state = co_await std::move(loading);
  for (const auto& id : state.seen_ids) {
    if (seen_set_.insert(id).second) seen_queue_.push_back(id);
  }
  since_ = state.since;

  auto saving = save(std::move(state));
  util::Result<void> saved = co_await std::move(saving);
  if (!saved) {
    engine::log_line("announcement poller could not initialize its unified state file: " +
                     saved.error().chain());
  }
  co_return true;
}

asio::awaitable<util::Result<std::string>> AnnouncementPollerTask::fetch_feed() const {
  std::string query = query_pair("lang", language_) + "&" +
                      query_pair("platform", platform::platform_word()) + "&" +
                      query_pair("version", service::kClientVersion) + "&" +
                      query_pair("since", since_.value_or(""));
  auto cap = std::make_shared<BodyCap>();
  service::ServiceClient::RequestBuilder builder = [query, cap](const std::string& base) {
    *cap = BodyCap{};
    service::HttpRequest request;
    request.url = base + "/announcements?" + query;
    request.body_sink = [cap](const service::HttpResponse& head, std::string_view chunk) {
      if (cap->bytes.size() + chunk.size() > kMaxAnnouncementResponseBytes ||
          declared_too_long(head)) {
        cap->exceeded = true;
        return false;
      }
      cap->bytes.append(chunk);
      return true;
    };
    return request;
  };
  std::string label = kFeedLabel;
  auto sending = client_->send(label, builder);
  util::Result<service::HttpResponse> answer = co_await std::move(sending);
  if (!answer) co_return util::fail(std::move(answer.error()).context("request announcement feed"));
  if (answer->status >= 400 && answer->status <= 599) {
    co_return util::fail(util::Error(service::err_body(answer->status, utf8::to_valid(cap->bytes)))
                             .context("announcement service returned an error"));
  }
  if (declared_too_long(*answer) || cap->exceeded)
    co_return util::fail("announcement response exceeded 2 MiB");
  if (answer->body_error) {
    co_return util::fail(util::Error(*answer->body_error).context("read announcement response"));
  }
  co_return std::move(cap->bytes);
}

asio::awaitable<util::Result<void>> AnnouncementPollerTask::save(
    AnnouncementPollerState state) const {
  // The legacy files go only once the current file exists.
  auto job = [path = state_path_, dir = state_dir_, state = std::move(state)] {
    auto saved = save_announcement_state(path, state);
    if (saved) remove_legacy_announcement_state_files(dir);
    return saved;
  };
  auto saving = rt::run_blocking(job);
  co_return co_await std::move(saving);
}

void AnnouncementPollerTask::mark_seen(const std::string& id) {
  seen_set_.insert(id);
  seen_queue_.push_back(id);
  while (seen_queue_.size() > kMaxSeenIds) {
    seen_set_.erase(seen_queue_.front());
    seen_queue_.pop_front();
  }
}

asio::awaitable<void> AnnouncementPollerTask::poll_once() {
  auto fetching = fetch_feed();
  util::Result<std::string> body = co_await std::move(fetching);
  auto response = body ? with_context(announcement::read_announcement_response(*body),
                                      "decode announcement feed")
                       : util::Result<announcement::AnnouncementResponse>(
                             tl::unexpected(std::move(body.error())));
  if (!response) {
    engine::log_line("announcement poll failed; zori poll remains scheduled in 30 minutes: " +
                     response.error().chain());
    co_return;
  }
  auto seen = [this](const std::string& id) { return seen_set_.count(id) > 0; };
  for (auto& record : response->announcements) {
    auto kept = announcement::keep_feed_record(std::move(record), seen);
    if (!kept) continue;
    auto line = announcement::announcement_line(*kept);
    if (!line) continue;
    mark_seen(kept->id);
    engine::emit_status_line(std::move(*line));
  }
  std::optional<std::string> next_since = since_;
  if (response->server_time) {
    if (auto normalized = normalize_rfc3339(*response->server_time)) next_since = normalized;
  }
  AnnouncementPollerState state;
  state.since = next_since;
  state.seen_ids.assign(seen_queue_.begin(), seen_queue_.end());
  auto saving = save(std::move(state));
  util::Result<void> saved = co_await std::move(saving);
  if (!saved) {
    engine::log_line("announcement poller could not save unified state: " + saved.error().chain());
    co_return;
  }
  since_ = next_since;
}

namespace {

asio::awaitable<void> run_poller(fs::path state_dir, std::string language, uint64_t delay_secs,
                                 std::optional<std::string> rendezvous_url) {
  AnnouncementPollerTask task(std::move(state_dir), std::move(language), std::move(rendezvous_url));
  auto starting = task.start();
  bool started = co_await std::move(starting);
  if (!started) co_return;
  if (delay_secs != 0) {
    engine::log_line(fmt::format("first announcement poll delayed by {} seconds", delay_secs));
    co_await rt::sleep_for(std::chrono::seconds(delay_secs));
  }
  for (;;) {
    auto polling = task.poll_once();
    co_await std::move(polling);
    co_await rt::sleep_for(kAnnouncementPollInterval);
  }
}

}  // namespace

AnnouncementPoller spawn_announcement_poller(fs::path state_dir, std::string language,
                                             uint64_t startup_delay_secs,
                                             std::optional<std::string> rendezvous_url) {
  return AnnouncementPoller(rt::spawn_scoped(run_poller(
      std::move(state_dir), std::move(language), startup_delay_secs, std::move(rendezvous_url))));
}

uint64_t announcement_startup_delay_seconds(const char* value) {
  constexpr uint64_t kDefault = 20;
  if (!value) return kDefault;
  std::string_view t = value;
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return kDefault;
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return kDefault;
    if (v > (uint64_t(INT64_MAX) - uint64_t(c - '0')) / 10) return kDefault;
    v = v * 10 + uint64_t(c - '0');
  }
  if (negative) return 0;
  return std::min<uint64_t>(v, 120);
}

std::optional<AnnouncementPoller> start_recv_announcement_poller(
    bool loop, bool lan_only, const std::optional<std::string>& rendezvous_url) {
  const char* dir = std::getenv("KAVRI_APP_DATA_DIR");
  if (!loop || lan_only || !dir) return std::nullopt;
  const char* lang = std::getenv("KAVRI_ANNOUNCEMENT_LANG");
  std::string language = lang && utf8::is_valid(lang) ? std::string(lang) : std::string("en");
  uint64_t delay =
      announcement_startup_delay_seconds(std::getenv("KAVRI_ANNOUNCEMENT_STARTUP_DELAY_SECONDS"));
  return spawn_announcement_poller(dir, std::move(language), delay, rendezvous_url);
}

}  // namespace update
