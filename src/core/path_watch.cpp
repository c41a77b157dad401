/*
 * Follows the network paths of one connection and turns them into log lines, route and waiting
 * events, and the shared PathObs values from which record_dial later makes a dial's result. A
 * coroutine wakes on a path change or a ten-second tick and hands the current list to
 * PathWatchLog::observe. That method runs describe_paths first, because it refreshes the flags the
 * later steps read, and keeps the previous counters so that ticks can report differences. Two
 * separate helpers work on an endpoint's address list: one looks for signs of port mapping, the
 * other adds candidates for a manually forwarded port.
 */
#include "core/path_watch.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "core/engine_events.h"
#include "core/output.h"

namespace engine {
namespace {

using namespace asio::experimental::awaitable_operators;

constexpr auto kTick = std::chrono::seconds(10);

// Rounds toward zero, so 0.9 ms becomes 0.
uint64_t ms(std::chrono::nanoseconds d) {
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// Stops at the largest value instead of wrapping round to a small sum.
uint64_t sat_add(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max()
                                                      : a + b;
}

// A counter that went backwards gives 0; plain subtraction of 10 from 3 would wrap to a huge
// number.
uint64_t increase(uint64_t now, uint64_t before) {
  return now > before ? now - before : 0;
}

std::string seconds_field(std::chrono::steady_clock::duration d) {
  return fmt::format("{:7.2f}", std::chrono::duration<double>(d).count());
}

std::string remote_debug(const p2p::PathInfo& p) {
  if (auto* ip = p.remote.ip_addr()) return p2p::to_string(*ip);
  return p.remote.debug();
}

// The mask keeps second bytes 16 to 31 after 172: 31 & 0xf0 is 16, while 32 & 0xf0 is 32.
bool is_private_v4(const asio::ip::address_v4& a) {
  auto b = a.to_bytes();
  return b[0] == 10 || (b[0] == 172 && (b[1] & 0xf0) == 16) || (b[0] == 192 && b[1] == 168);
}

// The parameters are taken by value because the coroutine keeps running after the call that
// started it has returned.
asio::awaitable<void> watch(p2p::Connection conn, std::chrono::steady_clock::time_point start,
                            std::shared_ptr<PathObs> obs) {
  log_line(fmt::format("connection observer: id={} peer={} side={}", conn.stable_id(),
                       conn.remote_id().to_hex(), p2p::side_name(conn.side())));
  auto ex = co_await asio::this_coro::executor;
  auto paths = conn.watch_paths(ex);
  asio::steady_timer ticker(ex);
  // The first tick is due at once, so the first counters are taken at the start and not ten
  // seconds later.
  auto next_tick = std::chrono::steady_clock::now();
  PathWatchLog log(conn.stable_id(), obs);
  for (;;) {
    // Only a tick moves the deadline, so frequent path changes cannot put it off: after a change
    // at 4 s the tick still comes at 10 s. The timer is armed again each round because a path
    // change cancels the pending wait.
    ticker.expires_at(next_tick);
    auto event = co_await (paths.next() || ticker.async_wait(asio::use_awaitable));
    std::optional<p2p::PathList> list;
    bool tick = event.index() == 1;
    if (tick) {
      // Counts from the planned time, not from now, so delays in the loop do not add up.
      next_tick += kTick;
      // A tick can win the race although the watch has closed; leaving the list empty then ends
      // the observer instead of printing another heartbeat.
      if (paths.closed()) {
        list.reset();
      } else {
        list = co_await conn.current_paths();
      }
    } else {
      list = std::get<0>(event);
    }
    if (!list) {
      auto reason = conn.close_reason();
      log_line(fmt::format("connection observer ended: id={} reason={}", conn.stable_id(),
                           reason ? reason->to_string() : "None"));
      co_return;
    }
    for (const auto& line : log.observe(*list, tick, std::chrono::steady_clock::now() - start))
      log_line(line);
  }
}

}  // namespace

// Joins the paths into one text, such as "RELAY ... rtt 40ms | DIRECT ... rtt 12ms * | local=...",
// where the star marks the selected path. On the way it updates `obs`: current_direct is cleared
// and set anew on each call, while direct_seen and ever_direct, once set, are not cleared here. As
// the rtt is part of the text, a step from 12 to 13 ms makes a different description.
std::string describe_paths(const p2p::PathList& paths, PathObs& obs) {
  obs.current_direct.store(false, std::memory_order_relaxed);
  std::vector<std::string> parts;
  for (const auto& p : paths) {
    std::string text;
    if (p.kind == p2p::PathKind::Relay) {
      // Zero means not recorded yet, so the first relay rtt of at least 1 ms is kept and later
      // ones are ignored.
      if (obs.relay_rtt_ms.load(std::memory_order_relaxed) == 0)
        obs.relay_rtt_ms.store(ms(p.rtt), std::memory_order_relaxed);
      text = "RELAY " + (p.remote.relay_url() ? p.remote.relay_url()->str() : p.remote.debug());
    } else if (auto* ip = p.remote.ip_addr()) {
      obs.direct_seen.store(true, std::memory_order_relaxed);
      if (p.selected) {
        obs.current_direct.store(true, std::memory_order_relaxed);
        obs.ever_direct.store(true, std::memory_order_relaxed);
      }
      text = "DIRECT " + p2p::to_string(*ip);
    } else {
      text = "OTHER " + p.remote.debug();
    }
    text += fmt::format(" rtt {}ms", ms(p.rtt));
    if (p.selected) text += " *";
    parts.push_back(std::move(text));
    if (p.selected) parts.push_back("local=" + p2p::to_string(p.local));
  }
  if (parts.empty()) return "no paths yet";
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? " | " : "") + parts[i];
  return out;
}

namespace {

// QUIC's datagrams carry at least 1,200 bytes of UDP payload; a route that cannot carry them
// whole only works while IP fragments get through.
std::string fragmented_path_line(const p2p::PathInfo& p) {
  // IP header plus UDP header: 28 bytes for IPv4, 48 for IPv6.
  const size_t headers = p.local.address().is_v4() ? 20 + 8 : 40 + 8;
  const p2p::SocketAddr* ip = p.remote.ip_addr();
  const std::string towards = ip ? p2p::to_string(*ip) : p.remote.debug();
  const std::string mtu =
      p.stats.route_mtu ? std::to_string(p.stats.route_mtu) : std::string("unknown");
  // Over IPv4 an MTU of 1227 takes this branch and 1228 the next; over IPv6 the limit is 1248. An
  // MTU of 0 stands for unknown and takes this branch too.
  if (p.stats.route_mtu == 0 || p.stats.route_mtu < 1200 + headers) {
    return fmt::format(
        "path MTU {} towards {} cannot carry 1,200-byte QUIC datagrams whole; they travel in IP "
        "fragments",
        mtu, towards);
  }
  return fmt::format(
      "path MTU {} towards {} is below the datagram size in use; datagrams travel in IP fragments",
      mtu, towards);
}

// The route of the selected path, else of the first one; none while there is no path.
std::optional<events::Route> route_of(const p2p::PathList& paths) {
  const p2p::PathInfo* chosen = nullptr;
  for (const auto& p : paths)
    if (p.selected) {
      chosen = &p;
      break;
    }
  if (!chosen && !paths.empty()) chosen = &paths.front();
  if (!chosen) return std::nullopt;
  if (chosen->kind == p2p::PathKind::Relay) return events::Route::Relay;
  if (chosen->remote.ip_addr()) return events::Route::Direct;
  // A path that is neither a relay nor an IP address has no route to tell, so observe prints no
  // event for it.
  return std::nullopt;
}

}  // namespace

// Returns the log lines for the caller to write but prints the events itself. Path, fragment and
// waiting news is handled on each call; the byte and packet counters only on a tick, so their
// differences span tick to tick, however many path changes come between.
std::vector<std::string> PathWatchLog::observe(const p2p::PathList& paths, bool tick,
                                               std::chrono::steady_clock::duration elapsed) {
  std::vector<std::string> lines;
  std::string secs = seconds_field(elapsed);
  std::string description = describe_paths(paths, *obs_);
  bool current_direct = obs_->current_direct.load(std::memory_order_relaxed);
  // Release order: a reader that sees this flag set through an acquire load also sees what
  // describe_paths stored before it.
  obs_->observed.store(true, std::memory_order_release);
  // Records only the first time a direct path is selected; a fall back to the relay and a second
  // direct path leave the time as it was.
  if (!direct_recorded_ && current_direct) {
    obs_->direct_after_ms.store(ms(elapsed), std::memory_order_relaxed);
    direct_recorded_ = true;
  }
  if (description != last_description_) {
    lines.push_back(fmt::format("[{}s] path: {}", secs, description));
    if (auto route = route_of(paths)) events::print(events::RouteChosen{*route});
    last_description_ = description;
  } else {
    lines.push_back(fmt::format("[{}s] path heartbeat: conn={} current_direct={} ever_direct={} {}",
                                secs, conn_id_, current_direct, direct_recorded_, description));
  }
  for (const auto& p : paths) {
    // fragments_told_ lets this line out once in the life of the log, even when the selected path
    // changes.
    if (!p.selected || p.stats.fragmented_datagrams == 0 || fragments_told_) continue;
    lines.push_back(fragmented_path_line(p));
    fragments_told_ = true;
  }
  for (const auto& p : paths) {
    if (!p.selected) continue;
    const bool waiting = p.stats.waiting.count() > 0;
    // The first selected path decides, and only a change of state is told, so one wait gives one
    // line at its start and one at its end.
    if (waiting == waiting_told_) break;
    waiting_told_ = waiting;
    // Once data flows again `waiting` is zero, so the length comes from last_wait, cut to whole
    // seconds. This `secs` hides the outer one, which is why the elapsed time is formatted again
    // below.
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(waiting ? p.stats.waiting
                                                                         : p.stats.last_wait);
    if (waiting) {
      lines.push_back("no data acknowledged for 5 s; waiting for the path");
    } else {
      lines.push_back(fmt::format("[{}s] the path is back: data acknowledged again after {} s",
                                  seconds_field(elapsed), secs.count()));
    }
    events::print(events::PathWaiting{waiting, uint64_t(secs.count())});
    break;
  }
  if (!tick) return lines;

  uint64_t relay_bytes = 0;
  for (const auto& p : paths) {
    if (p.kind != p2p::PathKind::Relay) continue;
    // The id and the remote together form the key, so each relay path is counted against its own
    // earlier totals.
    std::string key = p.id_debug() + "|" + p.remote.debug();
    std::pair<uint64_t, uint64_t> now{p.stats.udp_tx_bytes, p.stats.udp_rx_bytes};
    auto it = relay_usage_.find(key);
    // A path met for the first time counts in full: totals of 500 and then 800 add 500 and then
    // 300.
    uint64_t up = now.first, down = now.second;
    if (it != relay_usage_.end()) {
      up = increase(now.first, it->second.first);
      down = increase(now.second, it->second.second);
    }
    // Stored even when a counter fell, so counting resumes from the lower value: 800, 200, 260
    // adds 0 and then 60. Entries stay when a path is absent, so its old bytes are not counted
    // again on return.
    relay_usage_[key] = now;
    relay_bytes = sat_add(relay_bytes, sat_add(up, down));
  }
  if (relay_bytes != 0) lines.push_back(fmt::format("RELAY_USAGE_BYTES\t{}", relay_bytes));

  auto selected =
      std::find_if(paths.begin(), paths.end(), [](const p2p::PathInfo& p) { return p.selected; });
  if (selected == paths.end()) {
    // After a gap without a selected path the next sample is a baseline, even if the same path
    // returns.
    previous_.reset();
    return lines;
  }
  const auto& st = selected->stats;
  Health now{selected->id_debug(),
             {st.sent_packets, st.lost_packets, st.sent_bytes, st.lost_bytes, st.udp_tx_bytes,
              st.udp_rx_bytes, st.stream_frames}};
  // Differences make sense only within one path; after a switch the new path's totals are shown as
  // "baseline".
  bool delta = previous_ && previous_->key == now.key;
  uint64_t shown[7];
  // The indexes follow the order of the counters in `now` and of the format arguments below. With
  // 1000 then 1400 packets sent and 10 then 14 lost, a delta shows 400 and 4, a loss of 1.0%.
  for (int i = 0; i < 7; ++i)
    shown[i] = delta ? increase(now.counters[i], previous_->counters[i]) : now.counters[i];
  double loss = shown[0] == 0 ? 0.0 : double(shown[1]) * 100.0 / double(shown[0]);
  // Window, bandwidth, congestion events and black holes are printed as they stand, also in a
  // "delta" sample.
  lines.push_back(fmt::format(
      "[{}s] selected path health: conn={} path_id={} remote={} direct={} rtt_ms={} sample={} "
      "sent_packets={} lost_packets={} loss_pct={:.1f}% sent_bytes={} lost_bytes={} "
      "tx_udp_bytes={} rx_udp_bytes={} stream_frames={} cwnd={} bandwidth_estimate_bps={} "
      "congestion_events={} black_holes={}",
      secs, conn_id_, now.key, remote_debug(*selected), selected->kind == p2p::PathKind::Direct,
      ms(selected->rtt), delta ? "delta" : "baseline", shown[0], shown[1], loss, shown[2], shown[3],
      shown[4], shown[5], shown[6], st.cwnd,
      st.bandwidth_estimate_bps ? "Some(" + std::to_string(*st.bandwidth_estimate_bps) + ")"
                                : "None",
      st.congestion_events, st.black_holes));
  previous_ = now;
  return lines;
}

// Times in the lines and direct_after_ms count from `start`, not from the moment the watcher
// begins to run.
rt::TaskHandle spawn_path_watcher(p2p::Connection connection,
                                  std::chrono::steady_clock::time_point start,
                                  std::shared_ptr<PathObs> obs) {
  return rt::spawn_scoped(watch(std::move(connection), start, std::move(obs)));
}

// A direct path outranks `kept`: "#2:DIRECT@840ms" appears whether or not the connection was kept.
std::string DialRecord::summary() const {
  if (ever_direct) return fmt::format("#{}:DIRECT@{}ms", dial, direct_after_ms);
  if (kept) return fmt::format("#{}:relay-kept(rtt {}ms)", dial, relay_rtt_ms);
  return fmt::format("#{}:relay(rtt {}ms,closed)", dial, relay_rtt_ms);
}

// The values are given by position, so their order must match the fields of DialRecord.
DialRecord record_dial(uint32_t dial, bool kept, const PathObs& obs) {
  return DialRecord{obs.direct_after_ms.load(std::memory_order_relaxed),
                    obs.relay_rtt_ms.load(std::memory_order_relaxed), dial, kept,
                    obs.ever_direct.load(std::memory_order_relaxed)};
}

// Tells whether a public IPv4 address has another port than the first private one, a sign of port
// mapping: private port 5000 with public port 61000 gives true, with public port 5000 alone false.
// Without a private address there is nothing to compare, and the answer is false.
bool has_mapped_addr(const p2p::EndpointAddr& addr) {
  std::optional<uint16_t> private_port;
  std::vector<uint16_t> public_ports;
  for (const auto& t : addr.addrs) {
    auto* ip = t.ip_addr();
    if (!ip || !ip->address().is_v4()) continue;
    auto v4 = ip->address().to_v4();
    auto b = v4.to_bytes();
    if (b[0] == 127) continue;
    if (is_private_v4(v4)) {
      if (!private_port) private_port = ip->port();
    } else if (!v4.is_unspecified() && !(b[0] == 169 && b[1] == 254)) {
      public_ports.push_back(ip->port());
    }
  }
  if (!private_port) return false;
  return std::any_of(public_ports.begin(), public_ports.end(),
                     [&](uint16_t p) { return p != *private_port; });
}

std::vector<p2p::SocketAddr> add_manual_forward_candidates(p2p::EndpointAddr& addr, uint16_t port) {
  std::vector<p2p::SocketAddr> out;
  if (port == 0) return out;
  // Gathered first and added after the loop, because add_ip changes the address list being walked.
  std::vector<asio::ip::address_v4> publics;
  for (const auto& t : addr.addrs) {
    auto* ip = t.ip_addr();
    if (!ip || !ip->address().is_v4()) continue;
    auto v4 = ip->address().to_v4();
    auto b = v4.to_bytes();
    // Leaves out private, loopback, link-local, shared carrier (100 with second byte 64 to 127),
    // multicast, unspecified and broadcast addresses, at which a forwarded port could not be
    // reached from the internet.
    bool excluded = b[0] == 10 || b[0] == 127 || (b[0] == 172 && (b[1] & 0xf0) == 16) ||
                    (b[0] == 192 && b[1] == 168) || (b[0] == 169 && b[1] == 254) ||
                    (b[0] == 100 && (b[1] & 0xc0) == 64) || (b[0] >= 224 && b[0] <= 239) ||
                    v4.is_unspecified() || v4 == asio::ip::address_v4::broadcast();
    if (!excluded) publics.push_back(v4);
  }
  // std::unique drops only neighbouring repeats, hence the sort; one address listed with two ports
  // gives a single candidate.
  std::sort(publics.begin(), publics.end());
  publics.erase(std::unique(publics.begin(), publics.end()), publics.end());
  for (const auto& a : publics) {
    p2p::SocketAddr candidate(a, port);
    addr.add_ip(candidate);
    out.push_back(candidate);
  }
  return out;
}

}  // namespace engine
