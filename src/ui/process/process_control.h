// The operations on engine children and their sessions that the shell calls: stopping a child,
// reading its lines, cancelling and finishing its work, starting the receive service and rooms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

// Kills the child of the key; the dispatcher reaps it later.
void stop_process(AppState& state, std::string_view key);

// One output line of the child with the key (progress, requests, results, errors).
void parse_line(AppState& state, const std::string& key, const std::string& line,
                AppWindow* main_window);

// Cancels the group's transfer as the user's cancel does: its unfinished tasks show
// "正在取消…", the child is told to cancel (stopped when that fails) and gets a deadline.
void cancel_transfer_task(AppState& state, std::string_view group);

void finish_send_session(AppState& state, const std::string& key, bool success);
void finish_receive_session(AppState& state, const std::string& key, bool success);

// A new pairing-code room with a fresh random code.
void create_random_send_room(AppState& state, uint8_t attempt);

void start_lan_receive_service(AppState& state, AppWindow* main_window);
void refresh_transfer_speeds(AppState& state);
void advance_task_window_animation(AppWindow& main_window, AppState& state);

}  // namespace ui
