// The two reader threads of an engine child: each turns the lines of one pipe into events of the
// desktop event queue.
#pragma once

#include <atomic>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "ui/children/spawn.h"
#include "ui/events/event_queue.h"
#include "util/thread_group.h"

namespace ui {

enum class ChildStream { Output, Error };

// Whether the desktop's transfer log is on; null for a reader that hands on every line.
using TransferLogSwitch = std::shared_ptr<const std::atomic<bool>>;

// "kavri-output-" or "kavri-error-" and the key with every ":" made "-" (the kernel keeps the
// first 15 bytes).
std::string reader_thread_name(ChildStream stream, std::string_view key);

// Reads the stream to its end on the calling thread. Each event line leaves decoded, as one
// EngineEvent (see engine_event_of_line); the other complete lines of a read leave together as
// one ProcessLine, in their order among the events. Standard output: a read failure or a line
// that is not UTF-8 as the line "读取输出失败：" and the error, and ProcessOutputClosed at the end.
// Standard error: the lines and events only; failures are skipped. A stop
// requested through `stop` ends the reading as the stream's end does. A reader that finds the
// queue full waits for the UI thread to drain it (the child's pipe then holds what follows). While
// `log_on` says the log is off, the lines the desktop would only log are passed over (see
// LoggedLineFilter).
void read_child_stream(UniqueFd stream, ChildStream kind, const std::string& key,
                       const EventQueueHandle& events, std::stop_token stop = {},
                       const TransferLogSwitch& log_on = {});

// Starts a named thread of `readers` running read_child_stream; false when no thread could be
// started (the stream is then closed).
bool start_reader_thread(util::ThreadGroup& readers, UniqueFd stream, ChildStream kind,
                         std::string key, EventQueueHandle events, TransferLogSwitch log_on = {});

}  // namespace ui
