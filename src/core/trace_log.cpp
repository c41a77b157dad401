/*
 * Chooses the trace filter text from the environment or the default, installs the parsed filter
 * with trace_write as its sink, then logs the chosen text.
 */
#include "core/trace_log.h"

#include <cstdlib>
#include <string>

#include "core/output.h"
#include "util/trace.h"
#include "util/utf8.h"

namespace engine::trace {

const char* const kDefaultFilter =
    "warn,p2p::socket=debug,p2p::port_mapping=debug,port_mapping=debug,p2p::net_monitor=debug,"
    "p2p::endpoint_events=debug,p2p::socket::remote_map=trace,quic::nat_traversal=trace,"
    "quic::connection=debug";

void init_tracing() {
  using util::trace::Filter;
  const char* env = std::getenv("KAVRI_TRACE");
  // An unset variable or one that is not valid UTF-8 selects the default.
  std::string text = env && utf8::is_valid(env) ? std::string(env) : std::string(kDefaultFilter);
  auto parsed = Filter::parse(text);
  // Text that fails to parse falls back to plain "warn", so tracing is installed either way.
  util::trace::install(parsed ? *parsed : *Filter::parse("warn"), &trace_write);
  log_line("diagnostics: trace filter=" + text);
}

}  // namespace engine::trace
