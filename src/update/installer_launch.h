// Starting the update installer: checks that the application runs from an intact installation (an
// application bundle on macOS, the executable file itself elsewhere) in a folder it may write to,
// writes the installer script into the updates folder and starts it through /bin/sh without
// waiting; the caller then quits so the script can proceed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include <tl/expected.hpp>

#include "util/error.h"

namespace update {

class UpdateInstallLaunchError {
 public:
  enum class Kind { NotWritable, Failed };

  static UpdateInstallLaunchError not_writable() { return {Kind::NotWritable, std::nullopt}; }
  static UpdateInstallLaunchError failed(util::Error error) {
    return {Kind::Failed, std::move(error)};
  }

  Kind kind() const { return kind_; }
  // "the application install directory is not writable", or the error's chain.
  std::string display() const;

 private:
  UpdateInstallLaunchError(Kind kind, std::optional<util::Error> error)
      : kind_(kind), error_(std::move(error)) {}
  Kind kind_;
  std::optional<util::Error> error_;
};

// The application data folder: "RarorUvud" in APPDATA, else XDG_CONFIG_HOME, else HOME/.config,
// else the temporary folder's ".config". Creates nothing.
std::filesystem::path application_data_directory();

// What the launcher would otherwise take from the running process (tests set them).
struct InstallerLaunchContext {
  std::filesystem::path executable;  // empty: the running executable
  std::filesystem::path data_dir;    // empty: application_data_directory()
  std::optional<pid_t> app_pid;      // the process the script waits for; none: this one
};

// Whether this user may write the folder the installer would replace the program at `executable`
// in. A program the package manager installed (in /usr/bin) is updated by the package manager
// only. A folder whose check fails for another reason counts as writable: the installer then
// names that failure itself.
bool install_folder_writable(const std::filesystem::path& executable);

// Starts the installer for the verified archive and returns its process id (not waited for).
tl::expected<pid_t, UpdateInstallLaunchError> launch_update_installer(
    const std::filesystem::path& archive, const InstallerLaunchContext& context = {});

}  // namespace update
