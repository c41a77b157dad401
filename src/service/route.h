// Which of the two rendezvous servers this process talks to: the process-wide route manager with
// failover to the backup server, the monitor (a timer loop on the runtime) that brings the route
// back to the primary, and the route-state file through which the desktop application and its
// engine children share it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/http.h"
#include "service/settings.h"
#include "util/asio.h"
#include "util/error.h"
#include "util/runtime.h"

namespace service {

// Trims white space and trailing "/"; the result must begin with "http://" or "https://".
util::Result<std::string> normalize_base(std::string_view text);

struct RouteSnapshot {
  std::string base;
  uint64_t epoch = 0;
  bool using_backup = false;
  bool unavailable = false;
};

struct RouteState {
  uint64_t epoch = 0;
  uint8_t primary_failures = 0;
  uint8_t backup_failures = 0;
  uint8_t primary_probe_successes = 0;
  bool using_backup = false;
  bool monitor_running = false;
  bool backup_notice_pending = false;
  bool unavailable = false;
};

struct SharedRouteState {
  bool using_backup = false;
  bool unavailable = false;
};

// None when the file is missing, unreadable, not UTF-8 or names no server.
std::optional<SharedRouteState> read_shared_state(const std::filesystem::path& path);
// Replaces the file whole (temporary file and rename); failures are ignored.
void write_shared_state(const std::filesystem::path& path, bool using_backup, bool unavailable);

struct RouteManagerConfig {
  std::string primary_base;
  std::string backup_base;
  std::optional<std::filesystem::path> route_file;
  std::chrono::milliseconds probe_interval = kProbeInterval;
  HttpSettings http;
  // Where the route-change lines go; the engine's log writer when empty.
  std::function<void(std::string_view)> log;
};

class RouteManager : public std::enable_shared_from_this<RouteManager> {
 public:
  // Normalises both base URLs and builds the probe client; adopts the route file's state.
  static util::Result<std::shared_ptr<RouteManager>> create(RouteManagerConfig config);
  ~RouteManager();
  RouteManager(const RouteManager&) = delete;
  RouteManager& operator=(const RouteManager&) = delete;

  RouteSnapshot snapshot();
  bool is_using_backup();
  void route_succeeded(uint64_t epoch, bool on_backup);
  // A request on the primary got no answer in all its attempts; true when the route moved to the
  // backup server.
  asio::awaitable<bool> primary_failed(uint64_t epoch, std::string reason);
  void backup_failed(uint64_t epoch);
  void record_backup_failure(uint64_t epoch, bool on_backup);
  bool switch_to_backup(uint64_t epoch, std::optional<std::string> reason);
  bool note_primary_probe_success(uint64_t epoch);
  // Starts the monitor task on the runtime; the caller has set monitor_running.
  void start_monitor();
  // True when any HTTP answer arrives for GET {base}/announcements.
  asio::awaitable<bool> probe(std::string base);

  void set_probe_owner(bool owner);
  bool may_probe();
  // The state under its lock, for the desktop functions and tests.
  RouteState state();
  // Marks the servers unavailable / recovered as a child process reported it.
  void force_unavailable();
  void force_recovered();
  void force_backup();

  const std::string& primary_base() const { return primary_base_; }
  const std::string& backup_base() const { return backup_base_; }
  const std::optional<std::filesystem::path>& route_file() const { return route_file_; }

  // Stops a running monitor, cancelling a probe in flight, and waits until its task has ended
  // (the process-wide manager only when the desktop quits). Call it from outside the runtime's
  // threads.
  void shutdown();

 private:
  RouteManager() = default;
  void log_transition(bool to_backup);
  void log_backup_transition(const std::optional<std::string>& reason);
  void log(std::string_view line);
  void write_file(bool using_backup, bool unavailable);
  asio::awaitable<void> monitor_primary();
  asio::awaitable<void> monitor_loop();
  // The monitor's task: it keeps the manager alive while it runs and lets go of it before it
  // reports its end.
  static asio::awaitable<void> run_monitor(std::shared_ptr<RouteManager> manager,
                                           std::shared_ptr<std::promise<void>> ended);
  // Clears monitor_running when the manager is shutting down; true then.
  bool monitor_stopped();

  std::string primary_base_;
  std::string backup_base_;
  std::optional<std::filesystem::path> route_file_;
  std::chrono::milliseconds probe_interval_{};
  std::shared_ptr<HttpClient> client_;
  std::function<void(std::string_view)> log_;

  std::mutex state_mutex_;
  RouteState state_;
  std::mutex probe_owner_mutex_;
  bool probe_owner_ = false;

  // The monitor task and the ends of the monitors started so far (one that has cleared
  // monitor_running may still be returning while the next one starts).
  std::mutex monitor_mutex_;
  bool stopping_ = false;
  rt::TaskHandle monitor_task_;
  std::vector<std::shared_future<void>> monitor_ends_;
};

// The one manager of the process over the built-in servers and KAVRI_SERVICE_ROUTE_FILE; created on
// first use; a failure is not remembered.
util::Result<std::shared_ptr<RouteManager>> default_route_manager();

// Functions of the desktop application, which owns the probes for itself and its children.
bool enable_default_service_coordinator(const std::filesystem::path& route_file);
bool default_service_using_backup();
bool default_service_is_unavailable();
void force_default_service_backup();
void force_default_service_unavailable();
void force_default_service_recovered();
// At the desktop's end, before the runtime stops: the process-wide manager's monitor ends (see
// RouteManager::shutdown); a manager that was never made is left unmade.
void shut_down_default_route_manager();

}  // namespace service
