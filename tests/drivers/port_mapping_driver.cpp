// Drives the port mapper against whatever gateway the host's default route names (in tests: a
// gateway in a network namespace). Maps the given local port, waits for one renewal, then shuts the
// mapper down, which removes the mapping. Prints "mapped <address>", "renewed <address>", how many
// attempts failed, and "released"; exits 1 when a step does not happen in time.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/trace_log.h"
#include "port_mapping/client.h"
#include "util/runtime.h"

namespace {

using namespace std::chrono_literals;

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  port_mapping::Config config;
  uint16_t port = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--port" && i + 1 < argc)
      port = uint16_t(std::atoi(argv[++i]));
    else if (a == "--no-upnp")
      config.upnp_enabled = false;
    else if (a == "--no-pcp")
      config.pcp_enabled = false;
    else if (a == "--no-nat-pmp")
      config.nat_pmp_enabled = false;
    else if (a == "--renew-after-ms" && i + 1 < argc) {
      config.max_half_lifetime = std::chrono::milliseconds(std::atoi(argv[++i]));
      config.min_half_lifetime = std::chrono::milliseconds(0);
    } else {
      std::fprintf(stderr, "unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  engine::trace::init_tracing();
  auto metrics = std::make_shared<port_mapping::Metrics>();
  auto client = port_mapping::Client::with_metrics(config, metrics);
  client.update_local_port(port);
  auto say = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
  // A gateway exchange waits a bounded time for its answer, so on a busy machine an attempt may
  // fail. The mapper makes one attempt per occasion and its owner asks again, as the engine does
  // on its refresh; a failed renewal keeps the mapping until it expires and is asked for anew.
  uint64_t failures_seen = 0;
  auto asked_again = [&] {
    uint64_t failed = metrics->failed_mappings.load();
    if (failed != failures_seen) {
      failures_seen = failed;
      client.procure_mapping();
    }
  };
  int status = 0;
  std::optional<port_mapping::ExternalAddress> mapped;
  if (!wait_until(
          [&] {
            asked_again();
            return (mapped = client.external_address()).has_value();
          },
          20s)) {
    say("no mapping");
    status = 1;
  } else {
    say("mapped " + mapped->to_string());
    // A renewal is the held entry granted again before it expired.
    bool renewed = wait_until(
        [&] {
          asked_again();
          return metrics->renewed_mappings.load() >= 1;
        },
        30s);
    auto held = client.external_address();
    if (renewed && held) {
      say("renewed " + held->to_string());
    } else {
      say("no renewal");
      status = 1;
    }
  }
  say("failed attempts " + std::to_string(metrics->failed_mappings.load()));
  rt::block_on(client.shutdown());
  say(client.external_address() ? "still mapped" : "released");
  return status;
}
