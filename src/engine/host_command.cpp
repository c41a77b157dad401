// The `host` command: a sender-owned room under a chosen code, the sender plan from standard input
// and the receiver's claim awaited together, then the same send attempt as `send`, and the room
// deleted on every outcome.
#include <fmt/format.h>

#include "core/engine_events.h"
#include "core/output.h"
#include "engine/commands.h"
#include "engine/send/manifest_summary.h"
#include "engine/send/send_sources.h"
#include "engine/send/sender_plan.h"
#include "engine/send_command.h"
#include "engine/sender_input.h"
#include "service/room_client.h"
#include "util/async_queue.h"
#include "util/runtime.h"

namespace engine {
namespace {

using namespace asio::experimental::awaitable_operators;
using Clock = std::chrono::steady_clock;
using PlanChannel = util::AsyncQueue<util::Result<std::vector<SendSource>>>;

// Reads the plan, hands it over, then watches for "CANCEL".
asio::awaitable<void> host_stdin_task(std::shared_ptr<PlanChannel> plan,
                                      CancelFlag::Writer cancel) {
  auto started = sender_input::SenderInput::start();
  if (!started) {
    plan->push(util::fail(std::move(started.error())));
    plan->close();
    co_return;
  }
  auto sources = co_await read_sender_plan_from_lines(**started);
  bool accepted = sources.has_value();
  plan->push(std::move(sources));
  plan->close();
  if (accepted) co_await read_sender_cancel_commands(*started, std::move(cancel));
}

asio::awaitable<util::Result<PreparedBatch>> prepare_branch(std::shared_ptr<PlanChannel> plan) {
  auto value = co_await plan->pop();
  if (!value)
    co_return util::fail(util::Error("plan channel closed").context("sender plan input closed"));
  KZ_CO_TRY(std::vector<SendSource> sources, std::move(*value));
  auto start = Clock::now();
  log_line("preparing sender manifest while waiting for receiver claim");
  events::print(events::StageReached{events::SenderStage::Preparing});
  KZ_CO_TRY(PreparedBatch batch, co_await prepare_send_items_for_transfer(std::move(sources)));
  log_sender_manifest_summary(batch.items);
  log_line(fmt::format("sender manifest prepared: {} entries in {:.2f}s", batch.items.size(),
                       std::chrono::duration<double>(Clock::now() - start).count()));
  events::print(events::StageReached{events::SenderStage::Prepared});
  co_return batch;
}

// Both the prepared batch and the claimed ticket, or the first failure of either.
asio::awaitable<util::Result<void>> host_operation(HostOptions o, const room::RoomClient& client,
                                                   room::EmptyRoom room,
                                                   std::shared_ptr<PlanChannel> plan,
                                                   std::shared_ptr<ConnectionSlot> slot,
                                                   std::optional<CancelFlag::Reader> cancel) {
  std::optional<PreparedBatch> batch;
  std::optional<std::string> ticket;
  auto prepared = [&]() -> asio::awaitable<util::Result<void>> {
    KZ_CO_TRY(PreparedBatch b, co_await prepare_branch(plan));
    batch = std::move(b);
    co_return util::Result<void>{};
  };
  auto claimed = [&]() -> asio::awaitable<util::Result<void>> {
    KZ_CO_TRY(std::string t, co_await client.wait_for_claim(room.code, room.lifetime_secs));
    ticket = std::move(t);
    co_return util::Result<void>{};
  };
  // Whichever branch fails first ends the other; success needs both. The branches may run on
  // different threads, so the join count is atomic.
  std::atomic<int> remaining{2};
  auto branch =
      [&remaining](asio::awaitable<util::Result<void>> b) -> asio::awaitable<util::Result<void>> {
    auto r = co_await std::move(b);
    if (!r || remaining.fetch_sub(1) == 1) co_return r;
    asio::steady_timer other(co_await asio::this_coro::executor,
                             asio::steady_timer::time_point::max());
    co_await other.async_wait(rt::use_tuple);
    co_return util::fail("cancelled");
  };
  auto raced = co_await (branch(prepared()) || branch(claimed()));
  auto& outcome = raced.index() == 0 ? std::get<0>(raced) : std::get<1>(raced);
  KZ_CO_TRY_VOID(std::move(outcome));
  log_line("receiver claimed room; connecting to receiver endpoint");
  events::print(events::StageReached{events::SenderStage::ReceiverClaimedRoom});
  SendOpts opts;
  opts.relay = o.relay;
  opts.tries = o.tries;
  opts.probe_secs = std::max<uint64_t>(o.probe_secs, 1);
  opts.observe_secs = o.observe_secs;
  opts.bind_port = o.bind_port;
  co_return co_await run_send_prepared(std::move(*batch), opts, std::move(*ticket), slot, cancel);
}

}  // namespace

asio::awaitable<util::Result<void>> run_host(HostOptions o) {
  auto plan = std::make_shared<PlanChannel>(co_await asio::this_coro::executor);
  auto [writer, reader] = CancelFlag::make();
  rt::TaskHandle stdin_task = rt::spawn_scoped(host_stdin_task(plan, std::move(writer)));

  log_line("creating sender-owned empty room...");
  auto client = room::RoomClient::build(o.rendezvous_url);
  if (!client) {
    stdin_task.abort();
    co_return util::fail(std::move(client.error()));
  }
  auto room = co_await client->create_empty(o.room_code);
  if (!room) {
    stdin_task.abort();
    co_return util::fail(std::move(room.error()));
  }
  log_line("room code: " + room->code);
  events::print(events::RoomCode{room->code});
  log_line(
      fmt::format("empty room ready; waiting for file selection and receiver claim (room TTL {}s)",
                  room->lifetime_secs));
  events::print(events::RoomReady{uint64_t(room->lifetime_secs)});
  auto slot = std::make_shared<ConnectionSlot>();
  auto result = co_await run_sender_operation(host_operation(o, *client, *room, plan, slot, reader),
                                              reader, slot);
  // A named handle: GCC 12 destroys the temporary optional of `co_await close_room(T{...})` twice.
  const std::optional<room::RoomHandle> handle =
      room::RoomHandle{*client, room->code, room->edit_token};
  co_await room::close_room(handle);
  stdin_task.abort();
  co_return result;
}

}  // namespace engine
