#include "ui/children/own_program.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <system_error>

namespace ui {

util::Result<OwnProgram> OwnProgram::open() {
  OwnProgram program;
  std::error_code ec;
  program.path_ = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return util::fail(util::Error::from_os(ec).context("locate the running program"));
  // The link leads to the running file itself, even where its name has gone.
  program.file_ = engine::storage::UniqueFd(::open("/proc/self/exe", O_PATH | O_CLOEXEC));
  if (!program.file_.valid())
    return util::fail(util::Error::last_os_error().context("open the running program"));
  struct stat running {};
  if (::fstat(program.file_.get(), &running) != 0)
    return util::fail(util::Error::last_os_error().context("open the running program"));
  program.device_ = running.st_dev;
  program.inode_ = running.st_ino;
  return program;
}

bool OwnProgram::replaced_on_disk() const {
  struct stat now {};
  if (::stat(path_.c_str(), &now) != 0) return false;
  return now.st_dev != device_ || now.st_ino != inode_;
}

const util::Result<OwnProgram>& own_program() {
  static const util::Result<OwnProgram> program = OwnProgram::open();
  return program;
}

}  // namespace ui
