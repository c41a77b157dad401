#include "service/route.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/engine_events.h"
#include "core/output.h"
#include "util/encoding.h"
#include "util/utf8.h"

namespace service {
namespace {

uint8_t saturating_inc(uint8_t v) {
  return v == 255 ? v : uint8_t(v + 1);
}

std::string file_content(bool using_backup, bool unavailable) {
  std::string content = using_backup ? "backup\n" : "primary\n";
  if (unavailable) content += "unavailable\n";
  return content;
}

bool write_whole(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(content.data(), std::streamsize(content.size()));
  out.close();
  return bool(out);
}

}  // namespace

util::Result<std::string> normalize_base(std::string_view text) {
  std::string_view trimmed = util::trim(text);
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  if (trimmed.rfind("http://", 0) != 0 && trimmed.rfind("https://", 0) != 0) {
    return util::fail("rendezvous URL must start with http:// or https://: " +
                      std::string(trimmed));
  }
  return std::string(trimmed);
}

std::optional<SharedRouteState> read_shared_state(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || !utf8::is_valid(text)) return std::nullopt;
  std::vector<std::string_view> lines;
  std::string_view rest = text;
  while (true) {
    size_t nl = rest.find('\n');
    lines.push_back(rest.substr(0, nl));
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  std::string_view first = lines[0];
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  first = util::trim(first);
  SharedRouteState state;
  if (first == "backup") {
    state.using_backup = true;
  } else if (first != "primary") {
    return std::nullopt;
  }
  for (size_t i = 1; i < lines.size(); ++i) {
    if (util::trim(lines[i]) == "unavailable") state.unavailable = true;
  }
  return state;
}

void write_shared_state(const std::filesystem::path& path, bool using_backup, bool unavailable) {
  std::error_code ec;
  std::filesystem::path parent = path.parent_path();
  if (!parent.empty()) {
    std::filesystem::create_directories(parent, ec);
    if (ec) return;
  }
  auto now = std::chrono::system_clock::now().time_since_epoch();
  long long nanos =
      now.count() < 0 ? 0 : std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  std::string name = utf8::to_valid(path.filename().string());
  std::filesystem::path temp = parent / ("." + name + "." + std::to_string(::getpid()) + "." +
                                         std::to_string(nanos) + ".tmp");
  std::string content = file_content(using_backup, unavailable);
  if (!write_whole(temp, content)) return;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    write_whole(path, content);
  }
}

util::Result<std::shared_ptr<RouteManager>> RouteManager::create(RouteManagerConfig config) {
  KZ_TRY(std::string primary, normalize_base(config.primary_base));
  KZ_TRY(std::string backup, normalize_base(config.backup_base));
  auto client = HttpClient::create(config.http);
  if (!client) return util::fail(std::move(client.error()).context("build service HTTP client"));
  std::shared_ptr<RouteManager> m(new RouteManager());
  m->primary_base_ = std::move(primary);
  m->backup_base_ = std::move(backup);
  m->route_file_ = std::move(config.route_file);
  m->probe_interval_ = config.probe_interval;
  m->client_ = std::move(*client);
  m->log_ = std::move(config.log);
  if (m->route_file_) {
    if (auto file = read_shared_state(*m->route_file_)) {
      m->state_.using_backup = file->using_backup;
      m->state_.backup_notice_pending = file->using_backup;
      m->state_.unavailable = file->unavailable;
    }
  }
  return m;
}

// The monitor holds a reference while it runs, so the last one goes when no monitor is left.
RouteManager::~RouteManager() = default;

void RouteManager::log(std::string_view line) {
  if (log_) {
    log_(line);
  } else {
    engine::log_line(line);
  }
}

void RouteManager::log_transition(bool to_backup) {
  if (to_backup) {
    log_backup_transition(std::nullopt);
  } else {
    log("service route switched back to primary address: " + primary_base_);
    engine::events::print(
        engine::events::ServiceRouteChanged{engine::events::ServiceRouteChanged::To::Primary});
    engine::events::print(
        engine::events::ServiceRouteChanged{engine::events::ServiceRouteChanged::To::Primary});
  }
}

void RouteManager::log_backup_transition(const std::optional<std::string>& reason) {
  std::string line = "service route switched to backup address: " + backup_base_;
  if (reason) line += "; primary request had no HTTP response (" + *reason + ")";
  log(line);
  engine::events::print(
      engine::events::ServiceRouteChanged{engine::events::ServiceRouteChanged::To::Backup});
}

void RouteManager::write_file(bool using_backup, bool unavailable) {
  if (route_file_) write_shared_state(*route_file_, using_backup, unavailable);
}

void RouteManager::set_probe_owner(bool owner) {
  std::lock_guard lock(probe_owner_mutex_);
  probe_owner_ = owner;
}

bool RouteManager::may_probe() {
  if (!route_file_) return true;
  std::lock_guard lock(probe_owner_mutex_);
  return probe_owner_;
}

RouteState RouteManager::state() {
  std::lock_guard lock(state_mutex_);
  return state_;
}

RouteSnapshot RouteManager::snapshot() {
  std::optional<SharedRouteState> file;
  if (route_file_) file = read_shared_state(*route_file_);
  bool may = may_probe();
  bool print_notice = false, print_change = false, start = false;
  RouteSnapshot snap;
  {
    std::lock_guard lock(state_mutex_);
    if (file) {
      if (file->using_backup != state_.using_backup) {
        state_.using_backup = file->using_backup;
        ++state_.epoch;
        print_change = true;
      }
      state_.unavailable = file->unavailable;
    }
    if (state_.backup_notice_pending) {
      state_.backup_notice_pending = false;
      print_notice = true;
    }
    if ((state_.using_backup || state_.unavailable) && may && !state_.monitor_running) {
      state_.monitor_running = true;
      start = true;
    }
    snap.base = state_.using_backup ? backup_base_ : primary_base_;
    snap.epoch = state_.epoch;
    snap.using_backup = state_.using_backup;
    snap.unavailable = state_.unavailable;
  }
  if (print_notice) {
    log_backup_transition(std::nullopt);
  } else if (print_change) {
    log_transition(snap.using_backup);
  }
  if (start) start_monitor();
  return snap;
}

bool RouteManager::is_using_backup() {
  return snapshot().using_backup;
}

void RouteManager::route_succeeded(uint64_t epoch, bool on_backup) {
  bool recovered = false;
  bool using_backup = false;
  {
    std::lock_guard lock(state_mutex_);
    if (state_.epoch != epoch || state_.using_backup != on_backup) return;
    if (!on_backup) state_.primary_failures = 0;
    state_.backup_failures = 0;
    if (state_.unavailable) {
      state_.unavailable = false;
      recovered = true;
      using_backup = state_.using_backup;
    }
  }
  if (recovered) {
    write_file(using_backup, false);
    log("service servers recovered");
    engine::events::print(
        engine::events::ServiceRouteChanged{engine::events::ServiceRouteChanged::To::Recovered});
  }
}

asio::awaitable<bool> RouteManager::primary_failed(uint64_t epoch, std::string reason) {
  bool trigger = false;
  {
    std::lock_guard lock(state_mutex_);
    if (!state_.using_backup && state_.epoch == epoch) {
      state_.primary_failures = saturating_inc(state_.primary_failures);
      trigger = state_.primary_failures >= kPrimaryFailuresToSwitch;
    }
  }
  if (!trigger) co_return false;
  bool answered = co_await probe(backup_base_);
  if (answered) co_return switch_to_backup(epoch, std::move(reason));
  record_backup_failure(epoch, false);
  co_return false;
}

void RouteManager::backup_failed(uint64_t epoch) {
  record_backup_failure(epoch, true);
}

void RouteManager::record_backup_failure(uint64_t epoch, bool on_backup) {
  bool may = may_probe();
  bool became = false, start = false, using_backup = false;
  {
    std::lock_guard lock(state_mutex_);
    if (state_.epoch != epoch || state_.using_backup != on_backup) return;
    state_.backup_failures = saturating_inc(state_.backup_failures);
    if (state_.backup_failures >= kBackupFailuresToUnavailable && !state_.unavailable) {
      state_.unavailable = true;
      became = true;
      using_backup = state_.using_backup;
    }
    if (state_.unavailable && may && !state_.monitor_running) {
      state_.monitor_running = true;
      start = true;
    }
  }
  if (became) {
    write_file(using_backup, true);
    log("service servers unavailable: primary and backup endpoints failed");
    engine::events::print(
        engine::events::ServiceRouteChanged{engine::events::ServiceRouteChanged::To::Unavailable});
  }
  if (start) start_monitor();
}

bool RouteManager::switch_to_backup(uint64_t epoch, std::optional<std::string> reason) {
  bool may = may_probe();
  bool start = false;
  {
    std::lock_guard lock(state_mutex_);
    if (state_.using_backup || state_.epoch != epoch) return false;
    ++state_.epoch;
    state_.primary_failures = 0;
    state_.backup_failures = 0;
    state_.primary_probe_successes = 0;
    state_.using_backup = true;
    state_.unavailable = false;
    if (may && !state_.monitor_running) {
      state_.monitor_running = true;
      start = true;
    }
  }
  write_file(true, false);
  log_backup_transition(reason);
  if (start) start_monitor();
  return true;
}

bool RouteManager::note_primary_probe_success(uint64_t epoch) {
  bool recovered = false;
  uint8_t count = 0;
  {
    std::lock_guard lock(state_mutex_);
    if (!state_.using_backup || state_.epoch != epoch) return false;
    state_.primary_probe_successes = saturating_inc(state_.primary_probe_successes);
    count = state_.primary_probe_successes;
    state_.primary_failures = 0;
    state_.backup_failures = 0;
    if (state_.unavailable) {
      state_.unavailable = false;
      recovered = true;
    }
  }
  if (recovered) {
    write_file(true, false);
    log("service servers recovered");
    engine::events::print(
        engine::events::ServiceRouteChanged{engine::events::ServiceRouteChanged::To::Recovered});
  }
  if (count < kPrimaryProbesToReturn) return false;
  {
    std::lock_guard lock(state_mutex_);
    if (!state_.using_backup || state_.epoch != epoch) return false;
    ++state_.epoch;
    state_.monitor_running = false;
    state_.primary_failures = 0;
    state_.backup_failures = 0;
    state_.primary_probe_successes = 0;
    state_.using_backup = false;
    state_.unavailable = false;
  }
  write_file(false, false);
  log("service route switched back to primary address: " + primary_base_);
  engine::events::print(
      engine::events::ServiceRouteChanged{engine::events::ServiceRouteChanged::To::Primary});
  return true;
}

asio::awaitable<bool> RouteManager::probe(std::string base) {
  HttpRequest request;
  request.url = base + "/announcements";
  auto result = co_await client_->perform(std::move(request));
  co_return result.has_value();
}

bool RouteManager::monitor_stopped() {
  {
    std::lock_guard lock(monitor_mutex_);
    if (!stopping_) return false;
  }
  std::lock_guard lock(state_mutex_);
  state_.monitor_running = false;
  return true;
}

asio::awaitable<void> RouteManager::monitor_primary() {
  try {
    co_await monitor_loop();
  } catch (const std::exception&) {
    // A loop that cannot go on leaves the next snapshot or failure report free to start another.
    std::lock_guard lock(state_mutex_);
    state_.monitor_running = false;
  }
}

asio::awaitable<void> RouteManager::monitor_loop() {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  while (true) {
    timer.expires_after(probe_interval_);
    co_await timer.async_wait(rt::use_tuple);
    // A stop cancels the wait or the probe in flight; a cancelled probe is no answer to act on.
    if (monitor_stopped()) co_return;
    RouteSnapshot snap = snapshot();
    uint64_t e = snap.epoch;
    if (snap.using_backup) {
      bool primary_answered = co_await probe(primary_base_);
      if (monitor_stopped()) co_return;
      if (primary_answered) {
        if (note_primary_probe_success(e)) co_return;
      } else {
        {
          std::lock_guard lock(state_mutex_);
          if (state_.using_backup && state_.epoch == e) state_.primary_probe_successes = 0;
        }
        bool backup_answered = co_await probe(backup_base_);
        if (monitor_stopped()) co_return;
        if (backup_answered) {
          route_succeeded(e, true);
        } else {
          record_backup_failure(e, true);
        }
      }
    } else if (snap.unavailable) {
      bool primary_answered = co_await probe(primary_base_);
      if (monitor_stopped()) co_return;
      if (primary_answered) {
        route_succeeded(e, false);
        continue;
      }
      bool backup_answered = co_await probe(backup_base_);
      if (monitor_stopped()) co_return;
      if (backup_answered) {
        switch_to_backup(e, std::nullopt);
      } else {
        record_backup_failure(e, false);
      }
    } else {
      std::lock_guard lock(state_mutex_);
      if (!state_.using_backup) {
        state_.monitor_running = false;
        co_return;
      }
    }
  }
}

asio::awaitable<void> RouteManager::run_monitor(std::shared_ptr<RouteManager> manager,
                                                std::shared_ptr<std::promise<void>> ended) {
  co_await manager->monitor_primary();
  manager.reset();
  ended->set_value();
}

void RouteManager::start_monitor() {
  std::lock_guard lock(monitor_mutex_);
  if (stopping_) {
    std::lock_guard state_lock(state_mutex_);
    state_.monitor_running = false;
    return;
  }
  std::erase_if(monitor_ends_, [](const std::shared_future<void>& end) {
    return end.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  try {
    rt::Runtime::get().start();
    auto ended = std::make_shared<std::promise<void>>();
    monitor_ends_.push_back(ended->get_future().share());
    monitor_task_ = rt::spawn_with(rt::TaskLocals{}, run_monitor(shared_from_this(), ended));
  } catch (const std::system_error&) {
    std::lock_guard state_lock(state_mutex_);
    state_.monitor_running = false;
  }
}

void RouteManager::shutdown() {
  std::vector<std::shared_future<void>> ends;
  {
    std::lock_guard lock(monitor_mutex_);
    stopping_ = true;
    monitor_task_.abort();
    ends = monitor_ends_;
  }
  for (const auto& end : ends) end.wait();
}

void RouteManager::force_backup() {
  RouteSnapshot snap = snapshot();
  if (!snap.using_backup) {
    switch_to_backup(snap.epoch, std::nullopt);
    return;
  }
  if (!may_probe()) return;
  bool start = false;
  {
    std::lock_guard lock(state_mutex_);
    if (!state_.monitor_running) {
      state_.monitor_running = true;
      start = true;
    }
  }
  if (start) start_monitor();
}

void RouteManager::force_unavailable() {
  RouteSnapshot snap = snapshot();
  bool was = false, start = false;
  {
    std::lock_guard lock(state_mutex_);
    was = state_.unavailable;
    state_.unavailable = true;
    bool may = may_probe();
    if (may && !state_.monitor_running) {
      state_.monitor_running = true;
      start = true;
    }
  }
  if (!was) write_file(snap.using_backup, true);
  if (start) start_monitor();
}

void RouteManager::force_recovered() {
  RouteSnapshot snap = snapshot();
  bool was = false;
  {
    std::lock_guard lock(state_mutex_);
    was = state_.unavailable;
    state_.unavailable = false;
    state_.primary_failures = 0;
    state_.backup_failures = 0;
  }
  if (was) {
    write_file(snap.using_backup, false);
    log("service servers recovered");
    engine::events::print(
        engine::events::ServiceRouteChanged{engine::events::ServiceRouteChanged::To::Recovered});
  }
}

namespace {

std::mutex manager_mutex;
std::shared_ptr<RouteManager> manager_instance;

bool rendezvous_url_overridden() {
  const char* v = std::getenv("KAVRI_RENDEZVOUS_URL");
  return v && utf8::is_valid(v) && !util::trim(v).empty();
}

}  // namespace

util::Result<std::shared_ptr<RouteManager>> default_route_manager() {
  {
    std::lock_guard lock(manager_mutex);
    if (manager_instance) return manager_instance;
  }
  RouteManagerConfig config;
  config.primary_base = std::string(builtin_primary_base());
  config.backup_base = std::string(builtin_backup_base());
  if (const char* file = std::getenv("KAVRI_SERVICE_ROUTE_FILE")) {
    config.route_file = std::filesystem::path(file);
  }
  KZ_TRY(auto manager, RouteManager::create(std::move(config)));
  std::lock_guard lock(manager_mutex);
  if (!manager_instance) manager_instance = std::move(manager);
  return manager_instance;
}

bool enable_default_service_coordinator(const std::filesystem::path& route_file) {
  auto previous = read_shared_state(route_file);
  bool was_backup = previous && previous->using_backup;
  write_shared_state(route_file, false, false);
  ::setenv("KAVRI_SERVICE_ROUTE_FILE", route_file.c_str(), 1);
  auto manager = default_route_manager();
  if (manager) {
    (*manager)->set_probe_owner(true);
    (*manager)->snapshot();
  }
  return was_backup;
}

bool default_service_using_backup() {
  if (rendezvous_url_overridden()) return false;
  auto manager = default_route_manager();
  return manager && (*manager)->snapshot().using_backup;
}

bool default_service_is_unavailable() {
  if (rendezvous_url_overridden()) return false;
  auto manager = default_route_manager();
  return manager && (*manager)->snapshot().unavailable;
}

void force_default_service_backup() {
  if (auto manager = default_route_manager()) (*manager)->force_backup();
}

void force_default_service_unavailable() {
  if (auto manager = default_route_manager()) (*manager)->force_unavailable();
}

void force_default_service_recovered() {
  if (auto manager = default_route_manager()) (*manager)->force_recovered();
}

void shut_down_default_route_manager() {
  std::shared_ptr<RouteManager> manager;
  {
    std::lock_guard lock(manager_mutex);
    manager = manager_instance;
  }
  if (manager) manager->shutdown();
}

}  // namespace service
