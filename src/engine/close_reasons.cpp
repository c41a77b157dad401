/*
 * Writes the close reasons that carry numbers, reads them back, and tells from a connection's
 * close which side ended it and why. Matching is done in two ways: the functions that look into a
 * CloseError want the reason at the start of an application close, while closed_with and
 * receiver_busy_wait_in search for it anywhere in a longer text. Each writer shares its tag
 * constants with its reader, so a changed tag changes both.
 */
#include "engine/close_reasons.h"

#include <string>

#include <fmt/format.h>

#include "util/decimal.h"

namespace engine {
namespace {

bool closed_with(const p2p::Connection& connection, std::string_view reason) {
  auto error = connection.close_reason();
  if (!error) return false;
  return close_text_has_reason(error->to_string(), reason);
}

// The leading space and the "=" belong to the tag. A need of 2048 bytes with 1024 free reads
// "receiver-preflight-rejected insufficient-space needed=2048 available=1024".
constexpr std::string_view kInsufficientSpaceTag = " insufficient-space needed=";
constexpr std::string_view kAvailableTag = " available=";

}  // namespace

std::string insufficient_space_close_reason(const SpaceShortfall& shortfall) {
  return fmt::format("{}{}{}{}{}", kCloseReceiverPreflightRejected, kInsufficientSpaceTag,
                     shortfall.needed, kAvailableTag, shortfall.available);
}

std::optional<SpaceShortfall> space_shortfall_of(const p2p::CloseError& close) {
  if (close.kind != p2p::CloseError::Kind::ApplicationClosed) return std::nullopt;
  std::string_view rest = close.reason;
  // The prefixes are cut off in the order they were written, so a bare
  // "receiver-preflight-rejected" fails at the second and gives none.
  for (std::string_view prefix : {kCloseReceiverPreflightRejected, kInsufficientSpaceTag}) {
    if (!rest.starts_with(prefix)) return std::nullopt;
    rest.remove_prefix(prefix.size());
  }
  // What is left looks like "2048 available=1024", split at the tag. Both numbers must parse, or
  // no shortfall is reported.
  size_t gap = rest.find(kAvailableTag);
  if (gap == std::string_view::npos) return std::nullopt;
  auto needed = util::parse_unsigned_decimal(rest.substr(0, gap));
  auto available = util::parse_unsigned_decimal(rest.substr(gap + kAvailableTag.size()));
  if (!needed || !available) return std::nullopt;
  return SpaceShortfall{*needed, *available};
}

namespace {
constexpr std::string_view kRetryAfterTag = " retry-after=";
}  // namespace

std::string receiver_busy_close_reason(std::chrono::seconds retry_after) {
  return fmt::format("{}{}{}", kCloseReceiverBusy, kRetryAfterTag, retry_after.count());
}

namespace {
// The wait in a text that begins with the busy reason.
std::optional<std::chrono::seconds> busy_wait_at(std::string_view rest) {
  for (std::string_view prefix : {kCloseReceiverBusy, kRetryAfterTag}) {
    if (!rest.starts_with(prefix)) return std::nullopt;
    rest.remove_prefix(prefix.size());
  }
  // Other text may follow the number when the tail of an error message is passed in: of "30
  // (closed)" only "30" is parsed.
  size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  auto seconds = util::parse_unsigned_decimal(rest.substr(0, digits));
  // The number comes from the peer, so its size is bounded: 3600 is accepted, 3601 gives none.
  if (!seconds || *seconds > 3600) return std::nullopt;
  return std::chrono::seconds(*seconds);
}
}  // namespace

std::optional<std::chrono::seconds> receiver_busy_wait_of(const p2p::CloseError& close) {
  if (close.kind != p2p::CloseError::Kind::ApplicationClosed) return std::nullopt;
  return busy_wait_at(close.reason);
}

std::optional<std::chrono::seconds> receiver_busy_wait_in(std::string_view error_text) {
  size_t at = error_text.find(kCloseReceiverBusy);
  if (at == std::string_view::npos) return std::nullopt;
  return busy_wait_at(error_text.substr(at));
}

std::string space_shortfall_text(const SpaceShortfall& shortfall) {
  constexpr double kMiB = 1048576.0;
  // Two decimals can hide a small shortage: 1048577 bytes needed and 1048576 free both print as
  // 1.00.
  return fmt::format("{:.2f} MiB needed, {:.2f} MiB free", double(shortfall.needed) / kMiB,
                     double(shortfall.available) / kMiB);
}

bool close_text_has_reason(std::string_view close_text, std::string_view reason) {
  // Only close_text is lower-cased, so reason must already be in lower case to match.
  std::string lower(close_text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return lower.find(reason) != std::string::npos;
}

bool connection_closed_by_sender_cancel(const p2p::Connection& c) {
  return closed_with(c, kCloseSenderCancelled);
}
bool connection_closed_by_sender_failure(const p2p::Connection& c) {
  return closed_with(c, kCloseSenderFailed);
}
bool connection_closed_by_receiver_cancel(const p2p::Connection& c) {
  return closed_with(c, kCloseReceiverCancelled);
}
bool connection_closed_by_receiver_failure(const p2p::Connection& c) {
  return closed_with(c, kCloseReceiverFailed);
}
bool connection_closed_by_a_receiver(const p2p::Connection& c) {
  auto error = c.close_reason();
  // Anchored at the start, so "receiver-busy retry-after=30" counts, while "done" or "session-end"
  // does not mark the peer as a receiver.
  return error && error->kind == p2p::CloseError::Kind::ApplicationClosed &&
         error->reason.starts_with("receiver-");
}

std::optional<std::string> receiver_let_go_text(const p2p::Connection& c) {
  if (closed_with(c, kCloseReceiverSenderSilent)) {
    return fmt::format(
        "receiver heard nothing from this sender for several seconds and let the connection go "
        "({})",
        kCloseReceiverSenderSilent);
  }
  if (closed_with(c, kCloseReceiverSenderReturned)) {
    return fmt::format(
        "receiver took a newer connection of this sender in place of this one, which had stopped "
        "answering ({})",
        kCloseReceiverSenderReturned);
  }
  return std::nullopt;
}

ConnectionGuard::~ConnectionGuard() {
  // Moving a guard disarms the source, so only the guard that ends up with the connection closes
  // it.
  if (!armed_) return;
  connection_.close(0, kCloseSessionEnd);
  task_.abort();
}

}  // namespace engine
