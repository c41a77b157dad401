// The engine's announcement poller: a background task of the long-running receiver that asks the
// feed for announcements after a start-up delay and then every 30 minutes, and prints each one it
// has not passed on before as an "ANNOUNCEMENT_RECEIVED" status line for the desktop.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>

#include "service/client.h"
#include "update/announcement_state.h"
#include "util/asio.h"
#include "util/error.h"
#include "util/runtime.h"

namespace update {

inline constexpr std::chrono::seconds kAnnouncementPollInterval{1800};
inline constexpr size_t kMaxAnnouncementResponseBytes = 2097152;

// The handle the `recv` command keeps; dropping it aborts the task wherever it waits.
class AnnouncementPoller {
 public:
  AnnouncementPoller() = default;
  explicit AnnouncementPoller(rt::TaskHandle task) : task_(std::move(task)) {}

 private:
  rt::TaskHandle task_;
};

// The poller's own state and its two phases, start and one poll, as the task runs them.
class AnnouncementPollerTask {
 public:
  AnnouncementPollerTask(std::filesystem::path state_dir, std::string language,
                         std::optional<std::string> rendezvous_url);

  // Prepares the folder and the client, loads the state and writes it back. False when the task
  // cannot go on (already logged).
  asio::awaitable<bool> start();
  // One request of the feed: prints the new announcements and stores what it saw.
  asio::awaitable<void> poll_once();

  const std::deque<std::string>& seen_ids() const { return seen_queue_; }
  const std::optional<std::string>& since() const { return since_; }

 private:
  asio::awaitable<util::Result<std::string>> fetch_feed() const;
  // Writes the state on the blocking pool, then removes the legacy files.
  asio::awaitable<util::Result<void>> save(AnnouncementPollerState state) const;
  void mark_seen(const std::string& id);

  std::filesystem::path state_dir_;
  std::filesystem::path state_path_;
  std::string language_;
  std::optional<std::string> rendezvous_url_;
  std::optional<service::ServiceClient> client_;
  std::deque<std::string> seen_queue_;
  std::unordered_set<std::string> seen_set_;
  std::optional<std::string> since_;
};

// Spawns the task (with the caller's request ids); every problem is reported by the task itself.
AnnouncementPoller spawn_announcement_poller(std::filesystem::path state_dir, std::string language,
                                             uint64_t startup_delay_secs,
                                             std::optional<std::string> rendezvous_url);

// KAVRI_ANNOUNCEMENT_STARTUP_DELAY_SECONDS as a signed decimal clamped to 0..120; 20 when unset or
// unreadable.
uint64_t announcement_startup_delay_seconds(const char* value);

// The poller of a `recv` command: started only for a looping receiver outside LAN-only mode with
// KAVRI_APP_DATA_DIR set; language and start-up delay come from the environment.
std::optional<AnnouncementPoller> start_recv_announcement_poller(
    bool loop, bool lan_only, const std::optional<std::string>& rendezvous_url);

}  // namespace update
