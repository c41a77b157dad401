// The one cell that holds the state on the UI thread. Every timer and window callback holds a
// handle and borrows the state for one handler; borrowing it again inside that handler is a bug,
// reported as a crash rather than run with two writers.
#pragma once

#include <memory>
#include <utility>

#include "ui/state/app_state.h"

namespace ui {

class StateCell {
 public:
  explicit StateCell(AppState state) : state_(std::move(state)) {}
  StateCell(const StateCell&) = delete;
  StateCell& operator=(const StateCell&) = delete;

  class Borrow {
   public:
    explicit Borrow(StateCell& cell);
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    ~Borrow() { cell_.borrowed_ = false; }
    AppState& operator*() const { return cell_.state_; }
    AppState* operator->() const { return &cell_.state_; }

   private:
    StateCell& cell_;
  };

  // Aborts with a message when the state is already borrowed.
  Borrow borrow() { return Borrow(*this); }
  bool borrowed() const { return borrowed_; }

 private:
  AppState state_;
  bool borrowed_ = false;
};

using SharedState = std::shared_ptr<StateCell>;

}  // namespace ui
