#include "engine/send/sender_plan.h"

#include <fmt/format.h>

#include "core/memory_payload.h"
#include "core/output.h"
#include "util/encoding.h"
#include "util/utf8.h"

namespace engine {
namespace {

constexpr std::string_view kFilterPrefix = "FILTER\t";

util::Result<util::Bytes> decode_field(std::string_view text, const char* what) {
  auto bytes = util::base64url_decode(text);
  if (!bytes) return util::fail(std::move(bytes.error()).context(what));
  return bytes;
}

util::Result<void> apply_item_line(std::string_view line, SenderPlan& plan) {
  const size_t first_tab = line.find('\t');
  if (first_tab == std::string_view::npos) return util::fail("sender plan path missing");
  const std::string_view kind_word = line.substr(0, first_tab);
  std::string_view rest = line.substr(first_tab + 1);
  std::optional<std::string_view> payload_field;
  if (size_t second_tab = rest.find('\t'); second_tab != std::string_view::npos) {
    payload_field = rest.substr(second_tab + 1);
    rest = rest.substr(0, second_tab);
  }
  KZ_TRY(util::Bytes path_bytes, decode_field(rest, "invalid encoded sender path"));
  std::string path(path_bytes.begin(), path_bytes.end());
  if (!utf8::is_valid(path)) return util::fail("sender path is not UTF-8");
  ItemKind kind;
  if (kind_word == "file") {
    kind = ItemKind::File;
  } else if (kind_word == "text") {
    kind = ItemKind::Text;
  } else if (kind_word == "image") {
    kind = ItemKind::Image;
  } else {
    return util::fail("unknown sender plan item kind " + util::quoted(kind_word));
  }
  if (payload_field) {
    if (kind == ItemKind::File) return util::fail("invalid memory payload kind");
    KZ_TRY(util::Bytes payload, decode_field(*payload_field, "invalid memory payload"));
    memory_payload::own(path, std::move(payload));
  }
  plan.sources.push_back({std::move(path), plan.filter, kind});
  return {};
}

}  // namespace

util::Result<PlanLineOutcome> apply_sender_plan_line(std::string_view line, SenderPlan& plan) {
  if (line == ".") return PlanLineOutcome::End;
  if (line == "QUIT") return util::fail("sender closed the room");
  if (line.substr(0, kFilterPrefix.size()) == kFilterPrefix) {
    KZ_TRY(util::Bytes json,
           decode_field(line.substr(kFilterPrefix.size()), "invalid encoded folder filter"));
    auto filter = folder_filter_from_json(
        std::string_view(reinterpret_cast<const char*>(json.data()), json.size()));
    if (!filter) return util::fail(std::move(filter.error()).context("invalid folder filter"));
    plan.filter = std::move(*filter);
    return PlanLineOutcome::Continue;
  }
  KZ_TRY_VOID(apply_item_line(line, plan));
  return PlanLineOutcome::Continue;
}

void log_waiting_for_sender_plan() {
  log_line("waiting for sender file selection...");
}

util::Result<std::vector<SendSource>> finish_sender_plan(SenderPlan plan) {
  if (plan.sources.empty()) return util::fail("sender did not select any files");
  log_line(fmt::format("sender plan received: {} selected items", plan.sources.size()));
  return std::move(plan.sources);
}

}  // namespace engine
