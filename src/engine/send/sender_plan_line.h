// One line of the sender plan, read without acting on it: the parsing stays free of the payload
// registry and the log, so that it can be checked on arbitrary input by itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/stream/transfer_item.h"
#include "util/encoding.h"
#include "util/error.h"

namespace engine {

// "." closes the plan.
struct PlanEnd {};
// "FILTER\t<base64url JSON>": the folder filter for the items that follow.
struct PlanFilter {
  FolderFilter filter;
};
// "<kind>\t<base64url path>[\t<base64url payload>]": a file, text or image to send; only texts
// and images carry a payload.
struct PlanItem {
  ItemKind kind = ItemKind::File;
  std::string path;
  std::optional<util::Bytes> payload;
};
using PlanLine = std::variant<PlanEnd, PlanFilter, PlanItem>;

// Parses one plan line. "QUIT" fails with "sender closed the room"; a line that is none of the
// above fails with its reason.
util::Result<PlanLine> parse_sender_plan_line(std::string_view line);

}  // namespace engine
