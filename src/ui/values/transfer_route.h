// The connection a transfer runs over. The markup receives the route itself (the `route` role of
// cards and history entries) and compares it as `Route.Direct` and so on.
#pragma once

#include <QObject>

#include <cstdint>
#include <string_view>

namespace ui {

// A namespace of its own, so that the markup reads the values from its meta-object.
namespace route {
Q_NAMESPACE

// `Unknown` is a history record's route when the transfer did not end in this run; `Connecting`
// a sender's before its path is chosen.
enum class TransferRoute : uint8_t { Unknown, Direct, Relay, Staging, Connecting };
Q_ENUM_NS(TransferRoute)

}  // namespace route

using route::TransferRoute;

// The Chinese source text of a route where it is shown as a word; also the `method` role's value.
constexpr const char* route_key(TransferRoute route) {
  switch (route) {
    case TransferRoute::Direct:
      return "P2P";
    case TransferRoute::Relay:
      return "中继";
    case TransferRoute::Staging:
      return "staging";
    case TransferRoute::Connecting:
      return "连接中";
    case TransferRoute::Unknown:
      break;
  }
  return "未知";
}

}  // namespace ui
