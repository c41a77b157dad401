// The port mapper's service task: its messages, the inbox they queue in, and the loop that owns
// every piece of the mapper's state.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "port_mapping/address_watch.h"
#include "port_mapping/config.h"
#include "port_mapping/probe.h"
#include "util/asio.h"

namespace port_mapping {

namespace message {
struct ProcureMapping {};
struct UpdateLocalPort {
  std::optional<uint16_t> local_port;
};
struct Probe {
  ProbeReply result_tx;
};
}  // namespace message
using Message = std::variant<message::ProcureMapping, message::UpdateLocalPort, message::Probe>;
std::string debug(const Message& m);

using Wake = asio::experimental::concurrent_channel<void(asio::error_code, bool)>;

namespace detail {

inline constexpr size_t kInboxCapacity = 32;

// The bounded message channel: many posting handles, one service.
struct Inbox {
  std::mutex mutex;
  std::deque<Message> messages;
  bool senders_gone = false;
  bool shutdown = false;
  bool service_ended = false;
  std::shared_ptr<Wake> wake;

  // The channel's error text when the message cannot be queued.
  std::optional<std::string> post(Message m);
  void signal() { wake->try_send(asio::error_code{}, true); }
};

struct Shared {
  std::shared_ptr<Inbox> inbox;
  AddressWatch address;
  std::shared_ptr<Metrics> metrics;
  std::shared_ptr<Wake> ended;  // closed when the service task has finished
};

// Held by every copy of a Client; when the last copy goes, the service sees its channel end.
struct SenderToken {
  std::shared_ptr<Inbox> inbox;
  ~SenderToken();
};

// Spawns the service loop on the runtime and returns what the handles share with it.
std::shared_ptr<Shared> start_service(Config config, std::shared_ptr<Metrics> metrics);

}  // namespace detail
}  // namespace port_mapping
