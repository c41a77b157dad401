#include "update/installer_launch.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <fmt/format.h>

#include "platform/platform_word.h"
#include "update/installer_script.h"

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

extern char** environ;

namespace update {
namespace {

namespace fs = std::filesystem;

// Distinguishes the write-access probes of one process.
std::atomic<uint64_t> probe_counter{0};

UpdateInstallLaunchError failed(std::string message) {
  return UpdateInstallLaunchError::failed(util::Error(std::move(message)));
}

UpdateInstallLaunchError failed_os(std::error_code ec, const char* phrase) {
  return UpdateInstallLaunchError::failed(util::Error::from_os(ec).context(phrase));
}

bool denied(int err) {
  return err == EACCES || err == EPERM || err == EROFS;
}

tl::expected<fs::path, UpdateInstallLaunchError> running_executable() {
#if defined(__APPLE__)
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::string buffer(size, '\0');
  if (_NSGetExecutablePath(buffer.data(), &size) != 0) {
    return tl::unexpected(failed_os(std::make_error_code(std::errc::no_such_file_or_directory),
                                    "locate the running RarorUvud executable"));
  }
  return fs::path(buffer.c_str());
#else
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return tl::unexpected(failed_os(ec, "locate the running RarorUvud executable"));
  return exe;
#endif
}

#if defined(__APPLE__)
bool is_bundle(const fs::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return ext == ".app";
}

// The innermost application bundle holding the executable.
tl::expected<fs::path, UpdateInstallLaunchError> update_target(const fs::path& canonical) {
  for (fs::path p = canonical;; p = p.parent_path()) {
    if (is_bundle(p)) return p;
    if (p == p.parent_path() || p.empty()) break;
  }
  return tl::unexpected(failed("the running executable is not inside a macOS application bundle"));
}

bool intact_installation(const fs::path& target) {
  std::error_code ec;
  return fs::is_directory(target, ec) && fs::is_regular_file(target / "Contents/Info.plist", ec) &&
         fs::is_regular_file(target / "Contents/MacOS/RarorUvud", ec);
}
#else
// The executable itself is what the installer replaces.
tl::expected<fs::path, UpdateInstallLaunchError> update_target(const fs::path& canonical) {
  return canonical;
}

bool intact_installation(const fs::path& target) {
  std::error_code ec;
  return fs::is_regular_file(target, ec) && ::access(target.c_str(), X_OK) == 0;
}
#endif

tl::expected<void, UpdateInstallLaunchError> probe_write_access(const fs::path& parent, pid_t pid) {
  fs::path probe =
      parent / fmt::format(".raroruvud-update-write-check-{}-{}", pid, probe_counter.fetch_add(1));
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    int err = errno;
    if (denied(err)) return tl::unexpected(UpdateInstallLaunchError::not_writable());
    return tl::unexpected(failed_os(std::error_code(err, std::generic_category()),
                                    "check update install directory write access"));
  }
  ::close(fd);
  if (::unlink(probe.c_str()) != 0) {
    int err = errno;
    if (denied(err)) return tl::unexpected(UpdateInstallLaunchError::not_writable());
    return tl::unexpected(failed_os(std::error_code(err, std::generic_category()),
                                    "remove update install write check"));
  }
  return {};
}

}  // namespace

std::string UpdateInstallLaunchError::display() const {
  if (kind_ == Kind::NotWritable || !error_) {
    return "the application install directory is not writable";
  }
  return error_->chain();
}

fs::path application_data_directory() {
  for (const char* name : {"APPDATA", "XDG_CONFIG_HOME"}) {
    const char* value = std::getenv(name);
    if (value && *value) return fs::path(value) / "RarorUvud";
  }
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".config" / "RarorUvud";
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  return temp / ".config" / "RarorUvud";
}

bool install_folder_writable(const fs::path& executable) {
  std::error_code ec;
  fs::path canonical = fs::canonical(executable, ec);
  if (ec) return true;
  auto target = update_target(canonical);
  if (!target) return true;
  auto writable = probe_write_access(target->parent_path(), ::getpid());
  return writable || writable.error().kind() != UpdateInstallLaunchError::Kind::NotWritable;
}

tl::expected<pid_t, UpdateInstallLaunchError> launch_update_installer(
    const fs::path& archive, const InstallerLaunchContext& context) {
  fs::path executable = context.executable;
  if (executable.empty()) {
    auto exe = running_executable();
    if (!exe) return tl::unexpected(exe.error());
    executable = *exe;
  }
  std::error_code ec;
  fs::path canonical = fs::canonical(executable, ec);
  if (ec) return tl::unexpected(failed_os(ec, "resolve the running RarorUvud executable"));

  auto located = update_target(canonical);
  if (!located) return tl::unexpected(located.error());
  const fs::path target = *located;
  fs::path parent = target.parent_path();
  if (parent.empty() || parent == target) {
    return tl::unexpected(failed("update target has no parent directory"));
  }
  if (!intact_installation(target)) {
    return tl::unexpected(failed("the current application installation has an unexpected layout"));
  }

  pid_t pid = context.app_pid.value_or(::getpid());
  auto writable = probe_write_access(parent, pid);
  if (!writable) return tl::unexpected(writable.error());

  fs::path data_dir = context.data_dir.empty() ? application_data_directory() : context.data_dir;
  fs::path updates = data_dir / "updates";
  fs::path logs = data_dir / "logs";
  fs::create_directories(updates, ec);
  if (ec) return tl::unexpected(failed_os(ec, "create update staging directory"));
  fs::create_directories(logs, ec);
  if (ec) return tl::unexpected(failed_os(ec, "create update log directory"));

  fs::path script = updates / fmt::format("install-update-{}.sh", pid);
  {
    std::ofstream out(script, std::ios::binary | std::ios::trunc);
    std::string_view text = installer_script_text();
    out.write(text.data(), std::streamsize(text.size()));
    out.close();
    if (!out) {
      int err = errno ? errno : EIO;
      return tl::unexpected(
          failed_os(std::error_code(err, std::generic_category()), "write Unix update installer"));
    }
  }
  fs::permissions(script, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                  ec);
  if (ec) return tl::unexpected(failed_os(ec, "set Unix update installer permissions"));

  std::vector<std::string> args = {"/bin/sh",
                                   script.string(),
                                   std::to_string(pid),
                                   std::string(platform::platform_word()),
                                   archive.string(),
                                   target.string(),
                                   "",
                                   (logs / "update-install.log").string(),
                                   updates.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  pid_t child = -1;
  int rc = posix_spawn(&child, "/bin/sh", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    return tl::unexpected(
        failed_os(std::error_code(rc, std::generic_category()), "launch Unix update installer"));
  }
  return child;
}

}  // namespace update
