/*
 * Builds the sender's plan from single text lines and finally hands over its sources. The caller
 * applies lines in order until one gives End, then finishes the plan.
 */
#include "engine/send/sender_plan.h"

#include <fmt/format.h>

#include "core/memory_payload.h"
#include "core/output.h"
#include "engine/send/sender_plan_line.h"

namespace engine {

util::Result<PlanLineOutcome> apply_sender_plan_line(std::string_view line, SenderPlan& plan) {
  KZ_TRY(PlanLine parsed, parse_sender_plan_line(line));
  if (std::holds_alternative<PlanEnd>(parsed)) return PlanLineOutcome::End;
  if (auto* filter = std::get_if<PlanFilter>(&parsed)) {
    // Holds for the items on later lines, until another filter line replaces it.
    plan.filter = std::move(filter->filter);
    return PlanLineOutcome::Continue;
  }
  auto& item = std::get<PlanItem>(parsed);
  // Must come before the push below, which moves the path away.
  if (item.payload) memory_payload::own(item.path, std::move(*item.payload));
  plan.sources.push_back({std::move(item.path), plan.filter, item.kind});
  return PlanLineOutcome::Continue;
}

void log_waiting_for_sender_plan() {
  log_line("waiting for sender file selection...");
}

util::Result<std::vector<SendSource>> finish_sender_plan(SenderPlan plan) {
  // A plan that ended without any item is an error, not an empty batch.
  if (plan.sources.empty()) return util::fail("sender did not select any files");
  log_line(fmt::format("sender plan received: {} selected items", plan.sources.size()));
  return std::move(plan.sources);
}

}  // namespace engine
