// The steps the main window's handlers share: the window only on the UI thread while it exists,
// the state borrowed for the work alone, then one of the two ways of publishing.
#pragma once

#include <utility>

#include "ui/publishing/sync_ui.h"
#include "ui/state/state_cell.h"
#include "ui/windows/windows.h"

namespace ui {

// work(window, state) with the state borrowed, then `sync_ui` while still holding it. Nothing
// happens when the window is gone or the call comes from another thread.
template <class Work>
void sync_handler(const WeakWindow<AppWindow>& handle, const SharedState& shared, Work&& work) {
  auto window = handle.upgrade();
  if (!window) return;
  auto state = shared->borrow();
  std::forward<Work>(work)(*window, *state);
  sync_ui(*window, *state);
}

// work(window, state) with the state borrowed; released, then `refresh`. Nothing happens when
// the window is gone or the call comes from another thread.
template <class Work>
void window_refresh_handler(const WeakWindow<AppWindow>& handle, const SharedState& shared,
                            Work&& work) {
  {
    auto window = handle.upgrade();
    if (!window) return;
    auto state = shared->borrow();
    std::forward<Work>(work)(*window, *state);
  }
  refresh(handle, shared);
}

// work(state) whether or not the window still exists; released, then `refresh` (which does
// nothing without the window).
template <class Work>
void state_refresh_handler(const WeakWindow<AppWindow>& handle, const SharedState& shared,
                           Work&& work) {
  {
    auto state = shared->borrow();
    std::forward<Work>(work)(*state);
  }
  refresh(handle, shared);
}

}  // namespace ui
