#include "ui/children/child_start.h"

#include <algorithm>
#include <system_error>

#include "core/engine_events.h"
#include "ui/children/output_reader.h"
#include "ui/children/own_program.h"
#include "ui/localisation/localisation.h"
#include "ui/logs/lifecycle_log.h"
#include "ui/values/clock_ids.h"

namespace ui {
namespace {

// Raises the endpoint stack's socket, port-mapping, network-watch, remote-map and NAT-traversal
// modules, whose traces a transfer log is kept for.
constexpr std::string_view kTransferLogTrace =
    "warn,p2p::socket=debug,p2p::port_mapping=debug,port_mapping=debug,p2p::net_monitor=debug,"
    "p2p::socket::remote_map=trace,quic::nat_traversal=trace";

}  // namespace

Environment engine_child_environment(std::string_view kind, bool transfer_logs,
                                     const std::filesystem::path& data_dir,
                                     const ChildSettings& settings) {
  Environment env = {
      {"KAVRI_TRACE", transfer_logs ? std::string(kTransferLogTrace) : "warn"},
      {"KAVRI_DEVICE_NAME", settings.device_name},
      {std::string(engine::events::kEventLinesVariable), "1"},
  };
  if (kind == "recv" || kind == "lan-recv") {
    env.emplace_back("KAVRI_APP_DATA_DIR", data_dir.string());
    env.emplace_back("KAVRI_ANNOUNCEMENT_LANG", normalized_language(settings.language));
    env.emplace_back("KAVRI_ANNOUNCEMENT_STARTUP_DELAY_SECONDS",
                     settings.announcement_startup_delay);
  }
  if (kind == "lan-recv") {
    env.emplace_back("KAVRI_IDENTITY_TOKEN_IPC", "1");
    if (!settings.identity_token.empty()) {
      env.emplace_back("KAVRI_IDENTITY_TOKEN", settings.identity_token);
    }
    if (!settings.endpoint_secret.empty()) {
      env.emplace_back("KAVRI_ENDPOINT_SECRET", settings.endpoint_secret);
    }
  }
  return env;
}

util::Result<EngineProgram> engine_program(const std::filesystem::path& configured) {
  if (!configured.empty()) return EngineProgram{configured};
  const auto& own = own_program();
  if (!own) return util::fail(own.error());
  return EngineProgram{own->path(), own->descriptor()};
}

bool wants_stdin(std::string_view kind, const std::vector<std::string>& args) {
  return kind == "host" || std::any_of(args.begin(), args.end(), [](const std::string& a) {
           return a == "--cancel-stdin" || a == "--manual-accept";
         });
}

std::filesystem::path child_log_file(const std::filesystem::path& data_dir, std::string_view kind) {
  return data_dir / "logs" /
         ("kavri-zori-ui-" + std::string(kind) + "-" + timestamp_for_file() + "-" + new_id() +
          ".log");
}

util::Result<StartedChild> start_engine_child(const ChildStartInputs& inputs,
                                              const std::string& key,
                                              std::vector<std::string> args) {
  const std::string kind(process_kind(key));
  std::optional<std::filesystem::path> log_file;
  if (inputs.transfer_logs) {
    std::error_code ignored;
    std::filesystem::create_directories(inputs.data_dir / "logs", ignored);
    log_file = child_log_file(inputs.data_dir, kind);
  }
  SpawnRequest request;
  request.program = inputs.executable.path.string();
  request.program_fd = inputs.executable.fd;
  request.pipe_stdin = wants_stdin(kind, args);
  request.args = std::move(args);
  if (log_file) {
    request.args.push_back("--log");
    request.args.push_back(log_file->string());
  }
  request.environment = inputs.environment;
  // A reader that passes over the lines only a person reads while the log is off asks the child
  // not to write them at all; a log switched on later gets this child's events, not its human
  // lines (the receive service is restarted for the switch).
  const bool log_off = inputs.transfer_log_switch && !inputs.transfer_log_switch->load();
  request.environment.emplace_back(std::string(engine::events::kHumanLinesVariable),
                                   log_off ? "0" : "1");
  request.working_dir = inputs.data_dir.string();
  ui_lifecycle_log("starting child process; key=" + key + "; kind=" + kind);
  auto spawned = spawn_child(request);
  if (!spawned) return util::fail(spawned.error());
  ui_lifecycle_log("child process assigned to kill-on-close job; key=" + key +
                   "; pid=" + std::to_string(spawned->pid));
  StartedChild started;
  started.process.child = ChildProcess(spawned->pid);
  if (spawned->stdin_fd.valid()) started.process.stdin = std::move(spawned->stdin_fd);
  started.log_file = std::move(log_file);
  // Without its reader the output never reports its end: it counts as closed from the start, so
  // the child's exit still ends its session.
  if (!inputs.readers ||
      !start_reader_thread(*inputs.readers, std::move(spawned->stdout_fd), ChildStream::Output, key,
                           inputs.events, inputs.transfer_log_switch)) {
    ui_lifecycle_log("child output reader could not start; key=" + key);
    push_event(inputs.events, UiEvent::ProcessOutputClosed{key});
  }
  if (!inputs.readers ||
      !start_reader_thread(*inputs.readers, std::move(spawned->stderr_fd), ChildStream::Error, key,
                           inputs.events, inputs.transfer_log_switch))
    ui_lifecycle_log("child error reader could not start; key=" + key);
  return started;
}

}  // namespace ui
