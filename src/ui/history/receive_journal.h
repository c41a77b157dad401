// Receives under way, kept on disk beside the history: a desktop that ends in the middle of one
// (killed, or the computer turned off) finds it at its next start and records it as cut short,
// so that no receive leaves only its partial files behind.
#pragma once

#include <string>

#include "ui/state/app_state.h"

namespace ui {

// The text a receive that the desktop's end cut short is recorded with.
inline constexpr const char* kReceiveCutShort = "接收未完成：RarorUvud 在接收期间退出。";

// Keeps the receive of the key as it would be recorded if it failed now.
void note_receive_started(AppState& state, const std::string& key);
// The receive of the key is recorded, or needs no record: its note goes.
void forget_receive(AppState& state, const std::string& key);
// Records every receive a former run left noted as cut short, and removes the notes.
void record_cut_short_receives(AppState& state);

}  // namespace ui
