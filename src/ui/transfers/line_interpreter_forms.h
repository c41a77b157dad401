// The handlers of the engine interpreter, one per fact an engine child reports, shared by its
// files.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine_events.h"
#include "ui/state/app_state.h"

namespace ui::line_forms {

namespace events = engine::events;

// One fact of a child as the interpreter reads it, with what it derives from the key once.
struct Line {
  AppState& state;
  const std::string& key;
  AppWindow* main_window;
  // The text of the key before its first ":".
  std::string_view kind;
  bool sender = false;
  bool receiver = false;
  // While the facts of an item-facts line are taken: the status line and the card's activity
  // show the newest item started or saved once, after the last fact, instead of after each item.
  bool in_group = false;
  const std::string* started_path = nullptr;
  const std::string* saved_destination = nullptr;
  // The key's session as looked up for the line's first fact: an item fact neither adds nor
  // removes sessions, and a line holds thousands of facts.
  mutable std::optional<TransferSession*> group_session{};
  // The facts of a run's files are made one at a time here, where the pointers above may name
  // them until the line's end.
  events::ItemStarted run_started{};
  std::string run_saved_path{};
  std::string run_saved_destination{};

  TransferSession* session() const;
  // The session's group, or the key.
  std::string group() const;
  // The same, where it is kept: good only while no session is added or removed, as while an item
  // starts, which should not copy it for each of thousands of items.
  const std::string& group_in_place() const;
  // The task list of the key's side.
  std::vector<TransferTask>& tasks() const;
  // The task of the item being transferred now.
  TransferTask* current_task() const;
};

// The status line and the card's activity name the item the sender started.
void show_sending(Line& line, const std::string& path);

// Incoming requests, refusals, the decision's echo and the LAN ticket.
void on(Line& line, const events::RequestRefused& fact);
void on(Line& line, const events::RequestWithdrawn& fact);
// The request's items leave it for the pending request: a folder of 50,000 files is that many
// names.
void on(Line& line, events::RequestIncoming&& fact);
// A request event that could not be read.
void on_unreadable_request(Line& line);
void on(Line& line, const events::DecisionTaken& fact);
void on(Line& line, const events::LanTicket& fact);

// Items, progress and results.
void on(Line& line, const events::SendSummary& fact);
void on(Line& line, const events::BatchCounted& fact);
void on(Line& line, const events::BatchProgress& fact);
void on(Line& line, const events::ItemStarted& fact);
void on(Line& line, const events::ItemProgress& fact);
void on(Line& line, const events::ItemSaved& fact);
// A run does what the facts it stands for would do one after another; the files between its
// first and last are counted without building each one's row.
void on(Line& line, const events::FilesStarted& fact);
void on(Line& line, const events::FilesSaved& fact);
void on(Line& line, const events::ItemsDone& fact);
void on(Line& line, const events::ReceiveFinished& fact);
void on(Line& line, const events::SendFinished& fact);
void on(Line& line, const events::RouteChosen& fact);
void on(Line& line, const events::PathWaiting& fact);

// Sender stages and pairing rooms.
void on(Line& line, const events::StageReached& fact);
void on(Line& line, const events::RoomClaimed& fact);
void on(Line& line, const events::RoomReady& fact);
void on(Line& line, const events::RoomCode& fact);
void on(Line& line, const events::PeerConnected& fact);

// Cancellations and failures.
void on(Line& line, const events::Cancelled& fact);
void on(Line& line, const events::PeerFailed& fact);
void on(Line& line, const events::TransferFailed& fact);
void on(Line& line, const events::ItemMismatch& fact);

// The status of a sender's stage (translated); none for a stage that shows none.
void show_sender_stage(Line& line, events::SenderStage stage);
// Whether a failure of a host is its pairing room's to handle (and so ends there).
bool host_room_failure(Line& line, const events::TransferFailed& fact);

}  // namespace ui::line_forms
