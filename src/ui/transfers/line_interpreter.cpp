#include "ui/transfers/line_interpreter.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include "ui/children/managed_process.h"
#include "ui/history/recorders.h"
#include "ui/tasks/task_groups.h"
#include "ui/transfers/line_interpreter_forms.h"
#include "util/encoding.h"

namespace ui {
namespace line_forms {

TransferSession* Line::session() const {
  if (in_group && group_session) return *group_session;
  auto it = state.sessions.find(key);
  TransferSession* found = it == state.sessions.end() ? nullptr : &it->second;
  if (in_group) group_session = found;
  return found;
}

std::string Line::group() const {
  return group_in_place();
}

const std::string& Line::group_in_place() const {
  const TransferSession* own = session();
  return own && !own->group.empty() ? own->group : key;
}

std::vector<TransferTask>& Line::tasks() const {
  return sender ? state.send_tasks : state.receive_tasks;
}

TransferTask* Line::current_task() const {
  const TransferSession* own = session();
  if (!own || !own->progress_task_id) return nullptr;
  return task_with_id(tasks(), *own->progress_task_id);
}

}  // namespace line_forms

namespace {

using line_forms::Line;
namespace events = engine::events;

bool is_cancellation(const events::Event& event) {
  if (std::holds_alternative<events::Cancelled>(event)) return true;
  const auto* failed = std::get_if<events::TransferFailed>(&event);
  return failed && (failed->kind == events::FailureKind::CancelledBySender ||
                    failed->kind == events::FailureKind::CancelledByReceiver);
}

// Facts of a receive the user gave up, of a cancelled or declined transfer, are stale; only the
// cancellation itself still counts.
bool dropped(const Line& line, const events::Event& event) {
  const AppState& state = line.state;
  if (state.cancelled_code_receives.contains(line.key)) return true;
  bool cancellation = is_cancellation(event);
  if (state.cancel_requested.contains(line.key) && !cancellation) return true;
  if (!cancellation) {
    auto group = task_group_for_process(state, line.key, line.sender);
    if (group && task_group_was_cancelled_or_is_cancelling(state, *group)) return true;
  }
  return state.receiver_declined.contains(line.key);
}

constexpr std::string_view kRequestTag = "EVENT_REQUEST_INCOMING\t";

// A finished item's path goes into its session's set some items after its fact is taken: a
// sender's when the item after it starts, a receiver's when it is saved. Its slot is fetched that
// many facts ahead, as a set of 50,000 paths is larger than the caches.
constexpr size_t kFinishedPathLookahead = 8;

void prefetch_finished_path(const Line& line, const TransferSession& session,
                            const events::ItemFacts::Fact& fact) {
  if (line.sender) {
    if (const auto* started = std::get_if<events::ItemStarted>(&fact))
      session.completed_paths.prefetch(started->path);
  } else if (const auto* saved = std::get_if<events::ItemSaved>(&fact)) {
    session.completed_paths.prefetch(saved->path);
  }
}

template <typename Fact>
constexpr bool kDispatcherFact = std::is_same_v<Fact, events::RequestFinished> ||
                                 std::is_same_v<Fact, events::ServiceRouteChanged> ||
                                 std::is_same_v<Fact, events::IdentityFailed>;

}  // namespace

void interpret_event(AppState& state, const std::string& key, engine::events::Event& event,
                     AppWindow* main_window) {
  std::string_view kind = process_kind(key);
  bool sender = kind == "send" || kind == "host";
  bool receiver = kind == "recv" || kind == "lan-recv";
  Line line{state, key, main_window, kind, sender, receiver};
  if (dropped(line, event)) return;
  std::visit(
      [&](auto& fact) {
        using Fact = std::decay_t<decltype(fact)>;
        // The request's end, the service route and the identity code are the dispatcher's.
        if constexpr (std::is_same_v<Fact, events::ItemFacts>) {
          line.in_group = true;
          AppState::ClockHeld held(state);
          const TransferSession* session = line.session();
          const auto& facts = fact.facts;
          for (size_t i = 0; i < facts.size(); ++i) {
            if (session && i + kFinishedPathLookahead < facts.size())
              prefetch_finished_path(line, *session, facts[i + kFinishedPathLookahead]);
            std::visit([&](const auto& item_fact) { line_forms::on(line, item_fact); }, facts[i]);
          }
          line.in_group = false;
          line.group_session.reset();
          if (line.started_path) line_forms::show_sending(line, *line.started_path);
          if (line.saved_destination) show_received(state, *line.saved_destination);
        } else if constexpr (std::is_same_v<Fact, events::RequestIncoming>) {
          line_forms::on(line, std::move(fact));
        } else if constexpr (!kDispatcherFact<Fact>) {
          line_forms::on(line, std::as_const(fact));
        }
      },
      event);
}

void interpret_unreadable_event(AppState& state, const std::string& key, std::string_view error,
                                bool request, AppWindow* main_window) {
  state.append_log("[" + key + "] unreadable engine event: " + std::string(error));
  // A request nobody can read is still a request the user should hear of.
  if (request) {
    std::string_view kind = process_kind(key);
    Line line{state,
              key,
              main_window,
              kind,
              kind == "send" || kind == "host",
              kind == "recv" || kind == "lan-recv"};
    line_forms::on_unreadable_request(line);
  }
}

void parse_line(AppState& state, const std::string& key, const std::string& text,
                AppWindow* main_window) {
  // Human lines are for people reading the log; the desktop acts on the events only.
  std::string_view trimmed = util::trim(text);
  auto read = engine::events::read_event_line(trimmed);
  if (!read) return;
  if (*read) return interpret_event(state, key, **read, main_window);
  interpret_unreadable_event(state, key, read->error().chain(), trimmed.starts_with(kRequestTag),
                             main_window);
}

}  // namespace ui
