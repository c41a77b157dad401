// TEMPORARY: the staging capability query has no definition in the library yet; this weak
// stand-in only lets the program link and gives way to the real one once it exists.
#include <chrono>

#include "ui/state/app_state.h"

__attribute__((weak)) void ui::AppState::refresh_staging_capabilities(bool forced) {
  if (staging_capabilities_running || (!forced && now() < staging_capabilities_due)) return;
  staging_capabilities_due = now() + std::chrono::seconds(600);
  staging_capabilities_running = true;
}
