#include "app/entry.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/engine_events.h"
#include "core/output.h"
#include "engine/cli.h"
#include "engine/endpoint_port_mapping.h"
#include "service/identity_offline.h"
#include "ui/app/run.h"
#include "util/runtime.h"

namespace engine {
namespace {

constexpr std::string_view kHiddenOfflineMode = "--internal-identity-offline";

void write_stderr(const std::string& text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (n <= 0) break;
    rest.remove_prefix(size_t(n));
  }
}

// A failed role: one "ERROR: " line with the whole chain, and the longer report on standard error.
void report_failure(const util::Error& error) {
  log_line("ERROR: " + error.chain());
  events::print(events::failure_of(error));
  write_stderr("Error: " + error.report() + "\n");
}

// The last step of the desktop's exit, after the static objects are destroyed. The library
// threads that their destruction stops were started detached: a stop that waited for one has seen
// its work end, not its return. The process ends once its main thread is the only one left, or
// after two seconds.
void wait_to_be_the_last_thread() {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    auto task = std::filesystem::directory_iterator("/proc/self/task", error);
    if (error) return;
    if (std::distance(task, std::filesystem::directory_iterator()) <= 1) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

[[noreturn]] void finish(int status) {
  GatheredOutput::flush();
  std::fflush(stdout);
  std::fflush(stderr);
  // Detached tasks and blocked pool threads may still exist; they end with the process.
  std::_Exit(status);
}

struct OfflineRequest {
  std::string code;
  std::string token;
  std::optional<std::string> url;
};

std::optional<OfflineRequest> parse_offline_request(const std::string& text) {
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_array() || json.size() != 3) return std::nullopt;
  if (!json[0].is_string() || !json[1].is_string()) return std::nullopt;
  if (!json[2].is_string() && !json[2].is_null()) return std::nullopt;
  OfflineRequest r{json[0].get<std::string>(), json[1].get<std::string>(), std::nullopt};
  if (json[2].is_string()) r.url = json[2].get<std::string>();
  return r;
}

asio::awaitable<void> report_offline_within_a_second(OfflineRequest request) {
  using namespace asio::experimental::awaitable_operators;
  auto report = [](OfflineRequest r) -> asio::awaitable<void> {
    co_await service::report_identity_offline(std::move(r.code), std::move(r.token),
                                              std::move(r.url));
  };
  co_await (report(std::move(request)) || rt::sleep_for(std::chrono::seconds(1)));
}

int run_hidden_offline_mode() {
  std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  auto request = parse_offline_request(input);
  if (!request) return 0;
  rt::block_on(report_offline_within_a_second(std::move(*request)));
  return 0;
}

// The desktop starts its engine children from its open program file, which names the process
// after the descriptor; the name it was started by is what a user looks for in the process list.
void name_process_after(const char* argv0) {
  if (!argv0 || !*argv0) return;
  const std::string name = std::filesystem::path(argv0).filename().string();
  if (!name.empty()) ::prctl(PR_SET_NAME, name.c_str());
}

}  // namespace

int main_entry(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty()) name_process_after(argv[0]);
  if (!args.empty() && args[0] == kHiddenOfflineMode) finish(run_hidden_offline_mode());
  if (args.empty()) {
    // Registered before the libraries make their static objects on first use, so it runs after
    // those are destroyed.
    std::atexit(wait_to_be_the_last_thread);
    auto result = ui::run();
    if (!result) report_failure(result.error());
    // Unlike the engine, the desktop has ended and joined every thread and task of its own
    // (ui::run), so it ends with an ordinary exit: the destruction of static objects stops the
    // threads the libraries keep there (the session bus connection's), and the sanitizer
    // build's leak check runs after it.
    GatheredOutput::flush();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(result ? 0 : 1);
  }
  // The desktop host may go away while the engine still writes to it: a write to the closed pipe
  // then fails with an error instead of ending the engine by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  util::Result<void> result = rt::block_on(run_cli(std::move(args)));
  if (!result) report_failure(result.error());
  // The gateway forgets this process's port mappings before it exits.
  rt::block_on(release_port_mappings());
  finish(result ? 0 : 1);
}

}  // namespace engine
