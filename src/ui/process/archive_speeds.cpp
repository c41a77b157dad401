#include "ui/process/archive_speeds.h"

namespace ui {

void refresh_transfer_speeds(AppState&) {}

}  // namespace ui
