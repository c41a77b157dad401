// A sender written straight on the endpoint layer, for driving the receiver byte by byte: it can
// corrupt a body, stop in the middle of one, or claim sizes it never sends.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/p2p_stream.h"
#include "engine/stream/stream_format.h"
#include "p2p/endpoint.h"
#include "util/asio.h"
#include "util/encoding.h"

namespace receive_test {

struct ScriptItem {
  ScriptItem(engine::ItemKind k, std::string p, std::string d = {})
      : kind(k), path(std::move(p)), data(std::move(d)) {}
  ScriptItem& claiming(uint64_t size) {
    declared_size = size;
    return *this;
  }

  engine::ItemKind kind = engine::ItemKind::File;
  std::string path;
  std::string data;
  // The size the manifest claims, when it is not the size of `data`.
  std::optional<uint64_t> declared_size;
  // Flip the first byte that is sent.
  bool corrupt = false;
  // Send only this many bytes of the body, wait until the receiver confirmed at least
  // `stop_after_confirmed` of them, then close the connection.
  std::optional<uint64_t> stop_after;
  uint64_t stop_after_confirmed = 0;
};

struct Script {
  uint8_t version = 3;
  std::string name_field = std::string("Scripted\x1F");
  std::vector<ScriptItem> items;
  // Close right after the handshake without opening a stream.
  bool probe_only = false;
  // After the verdict: called once it has been read, then the connection is kept open this long,
  // or until the receiver closes it, before the sender closes it with "done".
  std::function<void()> verdict_read;
  // How long the sender takes, after its last body, before it ends its stream: a slow sender.
  std::chrono::milliseconds pause_before_end{0};
  std::chrono::milliseconds hold_after_verdict{0};
  // How long the sender waits, once connected, before it opens the transfer stream.
  std::chrono::milliseconds pause_before_stream{0};
  // When set, the streams the other side opens are counted here and left unread instead of being
  // read as peer signals; a strict peer also closes the connection at the first one
  // ("unexpected-stream").
  std::shared_ptr<std::atomic<size_t>> peer_streams;
  bool closes_on_peer_stream = false;
};

struct SenderRecord {
  std::vector<std::string> approval_words;  // "PEND"s, then the decision
  std::vector<engine::ReceiverFeedback> feedback;
  std::optional<std::string> verdict;
  std::optional<std::string> error;
  bool interrupted = false;
  // The receiver's close, when it closed the connection while the sender held it after the
  // verdict.
  std::optional<p2p::CloseError> closed_by_receiver;

  // The "RSM3" offset sent for item `index`, if any.
  std::optional<uint64_t> resume_offset(uint32_t index) const;
  std::vector<uint64_t> progress(uint32_t index) const;
};

asio::awaitable<SenderRecord> run_scripted_sender(std::shared_ptr<p2p::Endpoint> endpoint,
                                                  p2p::EndpointAddr receiver, Script script);
// The same on a connection the receiver dialled (`pull`), which the sender has accepted.
asio::awaitable<SenderRecord> run_scripted_sender_on(p2p::Connection connection, Script script);

}  // namespace receive_test
