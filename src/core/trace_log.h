// Attaches the libraries' trace loggers to the engine's output: records go to the log file, or
// standard error without one, filtered by KAVRI_TRACE.
#pragma once

namespace engine::trace {

// The default directive list when KAVRI_TRACE is unset.
extern const char* const kDefaultFilter;

// Installs the trace output (once) and prints "diagnostics: trace filter=...".
void init_tracing();

}  // namespace engine::trace
