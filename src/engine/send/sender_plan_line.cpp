/*
 * Turns one line of text into a PlanEnd, PlanFilter or PlanItem, or into an error, and keeps no
 * state between calls. The fixed words and the filter prefix are tested first; what is left is
 * split at its tabs as an item. Both routes decode through decode_field, whose `what` tells in the
 * error which field was bad.
 */
#include "engine/send/sender_plan_line.h"

#include "util/utf8.h"

namespace engine {
namespace {

constexpr std::string_view kFilterPrefix = "FILTER\t";

util::Result<util::Bytes> decode_field(std::string_view text, const char* what) {
  auto bytes = util::base64url_decode(text);
  if (!bytes) return util::fail(std::move(bytes.error()).context(what));
  return bytes;
}

util::Result<PlanLine> parse_item_line(std::string_view line) {
  const size_t first_tab = line.find('\t');
  if (first_tab == std::string_view::npos) return util::fail("sender plan path missing");
  const std::string_view kind_word = line.substr(0, first_tab);
  std::string_view rest = line.substr(first_tab + 1);
  std::optional<std::string_view> payload_field;
  // Only the first two tabs split: "text\tQQ\tQg" gives path field "QQ" and payload field "Qg"; a
  // third tab stays in the payload field.
  if (size_t second_tab = rest.find('\t'); second_tab != std::string_view::npos) {
    payload_field = rest.substr(second_tab + 1);
    rest = rest.substr(0, second_tab);
  }
  KZ_TRY(util::Bytes path_bytes, decode_field(rest, "invalid encoded sender path"));
  PlanItem item;
  item.path.assign(path_bytes.begin(), path_bytes.end());
  if (!utf8::is_valid(item.path)) return util::fail("sender path is not UTF-8");
  if (kind_word == "file") {
    item.kind = ItemKind::File;
  } else if (kind_word == "text") {
    item.kind = ItemKind::Text;
  } else if (kind_word == "image") {
    item.kind = ItemKind::Image;
  } else {
    return util::fail("unknown sender plan item kind " + util::quoted(kind_word));
  }
  if (payload_field) {
    // Presence counts, not length: a file line with a second tab fails even when nothing follows
    // it.
    if (item.kind == ItemKind::File) return util::fail("invalid memory payload kind");
    KZ_TRY(util::Bytes payload, decode_field(*payload_field, "invalid memory payload"));
    item.payload = std::move(payload);
  }
  return PlanLine(std::move(item));
}

}  // namespace

util::Result<PlanLine> parse_sender_plan_line(std::string_view line) {
  if (line == ".") return PlanLine(PlanEnd{});
  if (line == "QUIT")
    return util::fail(
        util::Error("sender closed the room").with_kind(util::ErrorKind::CancelledBySender));
  // substr stops at the line's end, so a shorter line just compares unequal. "FILTER" without its
  // tab goes on to the item parser and fails there for want of a path.
  if (line.substr(0, kFilterPrefix.size()) == kFilterPrefix) {
    KZ_TRY(util::Bytes json,
           decode_field(line.substr(kFilterPrefix.size()), "invalid encoded folder filter"));
    auto filter = folder_filter_from_json(
        std::string_view(reinterpret_cast<const char*>(json.data()), json.size()));
    if (!filter) return util::fail(std::move(filter.error()).context("invalid folder filter"));
    return PlanLine(PlanFilter{std::move(*filter)});
  }
  return parse_item_line(line);
}

}  // namespace engine
