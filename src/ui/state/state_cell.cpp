#include "ui/state/state_cell.h"

#include <cstdio>
#include <cstdlib>

namespace ui {

StateCell::Borrow::Borrow(StateCell& cell) : cell_(cell) {
  if (cell_.borrowed_) {
    std::fputs("application state borrowed while already borrowed\n", stderr);
    std::abort();
  }
  cell_.borrowed_ = true;
}

}  // namespace ui
