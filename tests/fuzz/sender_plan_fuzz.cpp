// Feeds arbitrary lines to the sender's reader of its plan (the items and filters the desktop
// writes to a send's standard input): each line must fail cleanly or read back as what it
// meant, so a line written again from what was read must read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/folder_filter.h"
#include "engine/send/sender_plan_line.h"
#include "util/utf8.h"

namespace {

std::string kind_word(engine::ItemKind kind) {
  switch (kind) {
    case engine::ItemKind::File:
      return "file";
    case engine::ItemKind::Text:
      return "text";
    case engine::ItemKind::Image:
      return "image";
    case engine::ItemKind::Directory:
      break;
  }
  std::abort();
}

std::string written(const engine::PlanLine& line) {
  if (std::holds_alternative<engine::PlanEnd>(line)) return ".";
  if (auto* filter = std::get_if<engine::PlanFilter>(&line)) {
    return "FILTER\t" + util::base64url_encode(engine::folder_filter_to_json(filter->filter));
  }
  const auto& item = std::get<engine::PlanItem>(line);
  std::string text = kind_word(item.kind) + "\t" + util::base64url_encode(item.path);
  if (item.payload) text += "\t" + util::base64url_encode(*item.payload);
  return text;
}

bool same(const engine::PlanLine& a, const engine::PlanLine& b) {
  if (a.index() != b.index()) return false;
  if (auto* fa = std::get_if<engine::PlanFilter>(&a)) {
    return fa->filter == std::get<engine::PlanFilter>(b).filter;
  }
  if (auto* ia = std::get_if<engine::PlanItem>(&a)) {
    const auto& ib = std::get<engine::PlanItem>(b);
    return ia->kind == ib.kind && ia->path == ib.path && ia->payload == ib.payload;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  auto parsed = engine::parse_sender_plan_line(line);
  if (!parsed) return 0;
  if (auto* item = std::get_if<engine::PlanItem>(&*parsed)) {
    if (!utf8::is_valid(item->path)) std::abort();
    if (item->payload && item->kind == engine::ItemKind::File) std::abort();
  }
  auto again = engine::parse_sender_plan_line(written(*parsed));
  if (!again || !same(*parsed, *again)) std::abort();
  return 0;
}
