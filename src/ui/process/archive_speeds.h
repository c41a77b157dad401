// When finished task groups leave the lists, and the rates the running tasks show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

void refresh_transfer_speeds(AppState& state);

}  // namespace ui
