// The sender plan as the engine reads it from standard input: "FILTER" lines, item lines (kind,
// base64url path, optional base64url payload) and the closing ".".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/stream/transfer_item.h"
#include "util/asio.h"
#include "util/error.h"

namespace engine {

// The state of a plan being read: the filter in force and the items so far.
struct SenderPlan {
  FolderFilter filter;
  std::vector<SendSource> sources;
};

enum class PlanLineOutcome { Continue, End };

// Applies one plan line: "." ends the plan, "QUIT" fails with "sender closed the room", a FILTER
// line replaces the filter, any other line is an item. Payloads are registered with
// memory_payload::own.
util::Result<PlanLineOutcome> apply_sender_plan_line(std::string_view line, SenderPlan& plan);

// The log lines around reading a plan, and its final check: fails with "sender did not select
// any files" when the plan holds no item.
void log_waiting_for_sender_plan();
util::Result<std::vector<SendSource>> finish_sender_plan(SenderPlan plan);

// Reads plan lines from `lines` (anything with `zori_line()` yielding a line, none at the end of
// the input, or a read error) until "." or the end of the input, and returns the items in the order
// read.
template <typename Lines>
asio::awaitable<util::Result<std::vector<SendSource>>> read_sender_plan_from_lines(Lines& lines) {
  log_waiting_for_sender_plan();
  SenderPlan plan;
  for (;;) {
    util::Result<std::optional<std::string>> line = co_await lines.zori_line();
    if (!line) co_return util::fail(std::move(line.error()).context("read sender plan"));
    if (!*line) break;
    auto outcome = apply_sender_plan_line(**line, plan);
    if (!outcome) co_return util::fail(std::move(outcome.error()));
    if (*outcome == PlanLineOutcome::End) break;
  }
  co_return finish_sender_plan(std::move(plan));
}

}  // namespace engine
