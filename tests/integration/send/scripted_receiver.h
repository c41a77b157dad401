// A receiver written straight on the endpoint layer, for driving the real `send` command word by
// word: it answers the approval with the words it is given, asks each item's data from an offset of
// its choosing, confirms progress, gives the verdict, and records everything the sender wrote, the
// peer signals it sent and how it closed the connection.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/stream/transfer_item.h"
#include "p2p/endpoint.h"
#include "service/peer_signal.h"
#include "util/encoding.h"

namespace send_test {

struct ReceivedEntry {
  engine::ItemKind kind = engine::ItemKind::File;
  std::string path;
  uint64_t size = 0;
  std::optional<util::Sha256> manifest_hash;  // version 2
  std::optional<util::Sha256> streamed_hash;  // version 3
  std::optional<uint64_t> offset;             // the "RSM3" offset asked
  std::string data;                           // the bytes received from that offset on
};

struct ReceiverScript {
  // Written in order after the manifest: any "PEND"s, then the decision.
  std::vector<std::string> approval = {"CAP3"};
  // The "RSM3" start offset asked for a manifest entry; without one every item from its start.
  std::function<uint64_t(const ReceivedEntry&)> resume_offset;
  // From this manifest entry on, nothing more is asked: the receiver only waits for the close.
  std::optional<uint32_t> stall_at;
  // Called once the receiver has reached `stall_at`, with every entry before it received.
  std::function<void()> stalled;
  std::string verdict = "OKAY";
  // The whole exchange gives up after this long (a sender that died must not hang the test).
  std::chrono::seconds limit{90};
};

struct ReceiverRecord {
  std::string magic;
  uint8_t version = 0;
  std::string sender_name_field;
  std::vector<ReceivedEntry> entries;
  // The sender ended its direction of the stream after the last item.
  bool stream_finished = false;
  bool verdict_sent = false;
  std::vector<service::PeerSignal> signals;
  std::optional<p2p::CloseError> close;
  // What went wrong in the exchange itself, if anything.
  std::optional<std::string> error;

  const ReceivedEntry* entry(const std::string& path) const;
};

class ScriptedReceiver {
 public:
  // Binds an accepting endpoint on 127.0.0.1 only.
  ScriptedReceiver();
  ~ScriptedReceiver();

  // A ticket that names only the loopback address.
  std::string ticket() const;
  // Serves the first incoming connection with `script` on a thread of its own.
  std::future<ReceiverRecord> serve(ReceiverScript script);

 private:
  std::shared_ptr<p2p::Endpoint> endpoint_;
};

}  // namespace send_test
