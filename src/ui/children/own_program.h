// The program file this desktop was started from, held open for the desktop's whole life: engine
// children are started from it, so each child is the desktop's own build whatever a package
// upgrade has since put at its path.
#pragma once

#include <sys/types.h>

#include <filesystem>

#include "fs/file_handle.h"
#include "util/error.h"

namespace ui {

class OwnProgram {
 public:
  // Opens the running program's file (a path-only descriptor) and notes where it was started from.
  static util::Result<OwnProgram> open();

  // Where the program was started from, as it was then.
  const std::filesystem::path& path() const { return path_; }
  // The running program's file, which stays usable after another file is renamed over its path.
  int descriptor() const { return file_.get(); }
  // Whether the path now names another file than the running one, as after a package upgrade
  // that renamed a new program over it. A path with no file at all is not a newer program.
  bool replaced_on_disk() const;

 private:
  std::filesystem::path path_;
  engine::storage::UniqueFd file_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// The desktop's own program, opened on the first call: the desktop makes that call first thing at
// start, before anything could have replaced the file.
const util::Result<OwnProgram>& own_program();

}  // namespace ui
