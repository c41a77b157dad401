// Starting an engine child of the desktop: the running executable with engine arguments, in the
// data folder, with the engine environment, its output read by two named threads into the event
// queue.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/children/managed_process.h"
#include "ui/children/output_reader.h"
#include "ui/events/event_queue.h"
#include "util/error.h"
#include "util/thread_group.h"

namespace ui {

using Environment = std::vector<std::pair<std::string, std::string>>;

// The settings an engine child's environment is made of, as stored (missing ones empty).
struct ChildSettings {
  std::string device_name;                 // deviceName
  std::string language;                    // language
  std::string announcement_startup_delay;  // announcementStartupDelaySeconds
  std::string identity_token;              // remoteReceiveToken
  std::string endpoint_secret;             // remoteReceiveSecret
};

// The variables added to the inherited environment for a child of `kind`.
Environment engine_child_environment(std::string_view kind, bool transfer_logs,
                                     const std::filesystem::path& data_dir,
                                     const ChildSettings& settings);

// What an engine child runs: the desktop's own program, as its open file named by the path it was
// started from, or a program by path alone (tests name the built engine).
struct EngineProgram {
  std::filesystem::path path;  // the child's argv[0]; the file run when `fd` is not set
  int fd = -1;                 // the open file run
};

// `configured` when it is not empty, else the desktop's own program.
util::Result<EngineProgram> engine_program(const std::filesystem::path& configured);

struct ChildStartInputs {
  EngineProgram executable;
  std::filesystem::path data_dir;  // the child's working folder, parent of "logs"
  bool transfer_logs = false;      // read once per start
  // The transfer log's switch as it is now: the readers pass over what only the log would take
  // while it is off.
  TransferLogSwitch transfer_log_switch;
  Environment environment;
  EventQueueHandle events;
  // The owner of the two reader threads, which stops and joins them.
  std::shared_ptr<util::ThreadGroup> readers;
};

struct StartedChild {
  ManagedProcess process;
  std::optional<std::filesystem::path> log_file;
};

// Whether a child started with these arguments gets a standard-input pipe.
bool wants_stdin(std::string_view kind, const std::vector<std::string>& args);

// logs/kavri-zori-ui-KIND-TIME-ID.log under the data folder.
std::filesystem::path child_log_file(const std::filesystem::path& data_dir, std::string_view kind);

// Starts the child for `key` and its two readers. With transfer logs on, the "logs" folder is
// created (failures ignored) and "--log" and the per-child file are appended to `args`. The
// error is the system's reason why the child could not be started.
util::Result<StartedChild> start_engine_child(const ChildStartInputs& inputs,
                                              const std::string& key,
                                              std::vector<std::string> args);

}  // namespace ui
