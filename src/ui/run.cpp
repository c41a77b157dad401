#include "ui/run.h"

namespace ui {

util::Result<void> run() { return util::fail("this build has no desktop application"); }

}  // namespace ui
