#include "scripted_sender.h"

#include <algorithm>

#include "service/peer_signal.h"
#include "util/runtime.h"

namespace receive_test {

using engine::ReceiverFeedback;

std::optional<uint64_t> SenderRecord::resume_offset(uint32_t index) const {
  for (const auto& f : feedback) {
    if (f.kind == ReceiverFeedback::Kind::Resume && f.index == index) return f.value;
  }
  return std::nullopt;
}

std::vector<uint64_t> SenderRecord::progress(uint32_t index) const {
  std::vector<uint64_t> out;
  for (const auto& f : feedback) {
    if (f.kind == ReceiverFeedback::Kind::Progress && f.index == index) out.push_back(f.value);
  }
  return out;
}

namespace {

std::string word_text(const engine::Word& w) {
  return std::string(w.begin(), w.end());
}

struct Run {
  p2p::Connection connection;
  engine::P2pRecvHalf& in;
  engine::P2pSendHalf& out;
  SenderRecord& record;

  // Reads feedback until `done` says the last message was the one wanted.
  template <typename Done>
  asio::awaitable<bool> read_feedback_until(Done done) {
    for (;;) {
      auto message = co_await engine::read_receiver_feedback(in);
      if (!message) {
        record.error = message.error().chain();
        co_return false;
      }
      record.feedback.push_back(*message);
      if (message->kind == ReceiverFeedback::Kind::Verdict) {
        record.verdict = word_text(message->word);
      }
      if (done(*message)) co_return true;
    }
  }
};

// Counts the streams the other side opens; a strict sender closes at the first.
asio::awaitable<void> count_peer_streams(p2p::Connection connection,
                                         std::shared_ptr<std::atomic<size_t>> count, bool strict) {
  for (;;) {
    auto stream = co_await connection.accept_bi();
    if (!stream) co_return;
    ++*count;
    if (strict) {
      connection.close(0, "unexpected-stream");
      co_return;
    }
  }
}

}  // namespace

asio::awaitable<SenderRecord> run_scripted_sender(std::shared_ptr<p2p::Endpoint> endpoint,
                                                  p2p::EndpointAddr receiver, Script script) {
  auto connection = co_await endpoint->connect(receiver, "kavri-zori/0");
  if (!connection) {
    SenderRecord record;
    record.error = connection.error().chain();
    co_return record;
  }
  co_return co_await run_scripted_sender_on(std::move(*connection), std::move(script));
}

asio::awaitable<SenderRecord> run_scripted_sender_on(p2p::Connection connection, Script script) {
  SenderRecord record;
  if (script.probe_only) {
    connection.close(0, "done");
    co_return record;
  }
  rt::TaskHandle counting;
  if (script.peer_streams) {
    counting = rt::spawn_scoped(
        count_peer_streams(connection, script.peer_streams, script.closes_on_peer_stream));
  } else {
    // Like a real sender, it takes and acknowledges the receiver's cancel and failure signals;
    // unanswered, each would keep the receiver waiting through three attempts.
    service::spawn_peer_signal_listener(connection).detach();
  }
  if (script.pause_before_stream.count() > 0) {
    asio::steady_timer pause(co_await asio::this_coro::executor, script.pause_before_stream);
    co_await pause.async_wait(rt::use_tuple);
  }
  auto stream = co_await connection.open_bi();
  if (!stream) {
    record.error = stream.error().chain();
    co_return record;
  }
  engine::P2pRecvHalf in(std::move(stream->recv));
  engine::P2pSendHalf out(std::move(stream->send));
  Run run{connection, in, out, record};

  std::vector<engine::PreparedItem> prepared;
  for (const auto& item : script.items) {
    engine::PreparedItem p;
    p.kind = item.kind;
    p.path = item.path;
    p.size = item.declared_size.value_or(item.data.size());
    if (item.kind != engine::ItemKind::Directory) p.sha256 = util::sha256(item.data);
    prepared.push_back(std::move(p));
  }
  util::Bytes name(script.name_field.begin(), script.name_field.end());
  if (script.version == 1) {
    util::Bytes header = {'K', 'A', 'V', 'R', 1, 0, 0, 0, 0};
    engine::put_u32(header.data() + 5, uint32_t(prepared.size()));
    for (const auto& p : prepared) {
      if (!engine::append_manifest_entry(header, p, 1)) co_return record;
    }
    if (auto w = co_await out.write_all(header); !w) record.error = w.error().chain();
  } else if (auto w =
                 co_await engine::write_header_and_manifest(out, script.version, name, prepared);
             !w) {
    record.error = w.error().chain();
  }
  if (record.error) co_return record;

  bool feedback = false;
  if (script.version >= 2) {
    for (;;) {
      auto word = co_await engine::read_word(in);
      if (!word) {
        record.error = word.error().chain();
        co_return record;
      }
      record.approval_words.push_back(word_text(*word));
      if (record.approval_words.back() == "PEND") continue;
      break;
    }
    const std::string& decision = record.approval_words.back();
    if (decision == "DECL") {
      co_await connection.closed();
      co_return record;
    }
    feedback = decision == "CAP3" || decision == "CAP4";
  }

  for (uint32_t i = 0; i < script.items.size(); ++i) {
    const ScriptItem& item = script.items[i];
    if (item.kind == engine::ItemKind::Directory) continue;
    if (script.version == 3) {
      if (auto w = co_await out.write_all(prepared[i].sha256); !w) {
        record.error = w.error().chain();
        co_return record;
      }
    }
    uint64_t offset = 0;
    // A receiver may send an item's resume offset before the item's turn.
    std::optional<uint64_t> early = record.resume_offset(i);
    if (feedback && early) {
      offset = *early;
    } else if (feedback) {
      bool got = co_await run.read_feedback_until([i](const ReceiverFeedback& f) {
        return f.kind == ReceiverFeedback::Kind::Resume && f.index == i;
      });
      if (!got) co_return record;
      offset = record.feedback.back().value;
    }
    std::string body = item.data.substr(std::min<uint64_t>(offset, item.data.size()));
    if (item.stop_after) body.resize(std::min<uint64_t>(*item.stop_after, body.size()));
    if (item.corrupt && !body.empty()) body[0] = static_cast<char>(body[0] ^ 0x5A);
    for (size_t at = 0; at < body.size(); at += engine::kDataPieceBytes) {
      std::string_view piece = std::string_view(body).substr(at, engine::kDataPieceBytes);
      auto w = co_await out.write_all(
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(piece.data()), piece.size()));
      if (!w) {
        record.error = w.error().chain();
        co_return record;
      }
    }
    if (item.stop_after) {
      const uint64_t wanted = item.stop_after_confirmed;
      co_await run.read_feedback_until([i, wanted](const ReceiverFeedback& f) {
        return f.kind == ReceiverFeedback::Kind::Progress && f.index == i && f.value >= wanted;
      });
      record.interrupted = true;
      connection.close(0, "test-interrupted");
      co_return record;
    }
  }
  if (script.pause_before_end.count() > 0) {
    asio::steady_timer pause(co_await asio::this_coro::executor, script.pause_before_end);
    co_await pause.async_wait(rt::use_tuple);
  }
  if (auto f = co_await out.finish(); !f) {
    record.error = f.error().chain();
    co_return record;
  }
  if (feedback) {
    co_await run.read_feedback_until(
        [](const ReceiverFeedback& f) { return f.kind == ReceiverFeedback::Kind::Verdict; });
  } else {
    auto word = co_await engine::read_word(in);
    if (word) record.verdict = word_text(*word);
  }
  if (script.verdict_read) script.verdict_read();
  if (script.hold_after_verdict.count() > 0) {
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer hold(co_await asio::this_coro::executor, script.hold_after_verdict);
    auto ended = co_await (connection.closed() || hold.async_wait(rt::use_tuple));
    if (ended.index() == 0) record.closed_by_receiver = std::get<0>(std::move(ended));
  }
  connection.close(0, "done");
  co_return record;
}

}  // namespace receive_test
