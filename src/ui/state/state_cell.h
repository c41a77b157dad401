// The one cell that holds the state on the UI thread. Every timer and window callback holds a
// handle and borrows the state for one handler. A handler that the toolkit raises from inside
// another (a close request delivered while the first still runs) finds the state in use: it takes
// it with `try_borrow` and does nothing rather than run with two writers. `borrow` is for code
// that cannot be raised that way; borrowing twice there is a bug, reported as a crash.
#pragma once

#include <memory>
#include <mutex>
#include <string_view>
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
    // Holds the state only when it is free; test with the bool conversion before use.
    Borrow(StateCell& cell, std::try_to_lock_t);
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    ~Borrow() {
      if (held_) cell_.borrowed_ = false;
    }
    explicit operator bool() const { return held_; }
    AppState& operator*() const { return cell_.state_; }
    AppState* operator->() const { return &cell_.state_; }

   private:
    StateCell& cell_;
    bool held_ = true;
  };

  // Aborts with a message when the state is already borrowed.
  Borrow borrow() { return Borrow(*this); }
  // The state, or (when it is already borrowed) an empty borrow; `what` names the handler that
  // is skipped then in the lifecycle log.
  Borrow try_borrow(std::string_view what);
  bool borrowed() const { return borrowed_; }

 private:
  AppState state_;
  bool borrowed_ = false;
};

using SharedState = std::shared_ptr<StateCell>;

}  // namespace ui
