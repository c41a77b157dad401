// The transfer-tasks window's models: the cards of both directions, newest group first, and the
// item lines of the expanded cards.
#include <algorithm>
#include <iterator>
#include <map>

#include "ui/publishing/publish_steps.h"
#include "ui/tasks/task_rows.h"

namespace ui {

void publish_task_models(AppWindow&, AppState& state, const std::string&) {
  TaskRows send =
      task_rows(state.send_tasks, state.sessions, state.expanded_send_groups, true, state);
  TaskRows receive =
      task_rows(state.receive_tasks, state.sessions, state.expanded_receive_groups, false, state);

  // A group in both lists is placed by its newest task in either.
  std::map<QString, uint64_t> group_time;
  for (const TaskRows* rows : {&send, &receive})
    for (size_t i = 0; i < rows->cards.size(); ++i) {
      uint64_t& time = group_time[rows->cards[i].id];
      time = std::max(time, rows->card_times[i]);
    }
  std::vector<TransferRow> cards = std::move(send.cards);
  cards.insert(cards.end(), std::make_move_iterator(receive.cards.begin()),
               std::make_move_iterator(receive.cards.end()));
  auto time_of = [&](const TransferRow& card) { return group_time.at(card.id); };
  std::stable_sort(cards.begin(), cards.end(), [&](const TransferRow& a, const TransferRow& b) {
    return time_of(a) > time_of(b);
  });
  update_model(*state.models.transfers, cards);
  update_model(*state.models.send_task_items, send.items);
  update_model(*state.models.receive_task_items, receive.items);
}

}  // namespace ui
