#include "ui/callbacks/handlers.h"

namespace ui {

void bind_callbacks(AppWindow& window, const SharedState& state) {
  bind_history_callbacks(window, state);
  bind_send_page_callbacks(window, state);
  bind_device_callbacks(window, state);
  bind_paired_device_callbacks(window, state);
  bind_folder_filter_callbacks(window, state);
  bind_receive_callbacks(window, state);
  bind_settings_callbacks(window, state);
  bind_page_callbacks(window, state);
  bind_update_and_close_callbacks(window, state);
}

}  // namespace ui
