/*
 * Guards the state with one flag that a borrow sets and its destructor clears. A second plain
 * borrow aborts, while a second try_borrow is logged and comes back empty.
 */
#include "ui/state/state_cell.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/logs/lifecycle_log.h"

namespace ui {

StateCell::Borrow::Borrow(StateCell& cell) : cell_(cell) {
  if (cell_.borrowed_) {
    std::fputs("application state borrowed while already borrowed\n", stderr);
    std::abort();
  }
  cell_.borrowed_ = true;
}

StateCell::Borrow::Borrow(StateCell& cell, std::try_to_lock_t) : cell_(cell) {
  // Reads the flag before setting it. A borrow that finds it set gets held_ false, so its
  // destructor leaves the outer borrow's flag alone.
  held_ = !cell_.borrowed_;
  cell_.borrowed_ = true;
}

StateCell::Borrow StateCell::try_borrow(std::string_view what) {
  if (borrowed_)
    ui_lifecycle_log("handler skipped while the application state is in use; handler=" +
                     std::string(what));
  return Borrow(*this, std::try_to_lock);
}

}  // namespace ui
