#include "ui/children/engine_lines.h"

#include <utility>

#include "util/decimal.h"
#include "util/encoding.h"

namespace ui {
namespace {

constexpr std::string_view kDesktopRequestTag = "KAVRI_DESKTOP_REQUEST\t";
constexpr std::string_view kReceiveService = "lan-recv";
constexpr std::string_view kRequestTag = "EVENT_REQUEST_INCOMING\t";

}  // namespace

std::optional<UiEvent::EngineEvent> engine_event_of_line(const std::string& key,
                                                         std::string_view line,
                                                         std::set<std::string>* noted) {
  std::string_view request_id;
  if (key == kReceiveService && line.starts_with(kDesktopRequestTag)) {
    std::string_view rest = line.substr(kDesktopRequestTag.size());
    size_t tab = rest.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    request_id = rest.substr(0, tab);
    // A request without a usable id belongs to none; the dispatcher passes such a line over.
    auto id = util::parse_unsigned_decimal(request_id);
    if (!id || *id == 0) return std::nullopt;
    line = rest.substr(tab + 1);
  }
  std::string_view trimmed = util::trim(line);
  std::vector<std::string> unknown;
  auto read = engine::events::read_event_line(trimmed, unknown);
  if (!read) return std::nullopt;
  UiEvent::EngineEvent event{key, std::string(request_id), UiEvent::UnreadableFact{}};
  for (std::string& field : unknown)
    if (!noted || noted->insert(field).second) event.unknown_fields.push_back(std::move(field));
  if (*read)
    event.fact = std::move(**read);
  else
    event.fact = UiEvent::UnreadableFact{read->error().chain(), trimmed.starts_with(kRequestTag)};
  return event;
}

}  // namespace ui
