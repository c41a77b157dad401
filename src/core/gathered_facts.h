// The item facts of a task's request gathered into one line for the desktop.
#pragma once

#include "core/engine_events.h"

namespace engine {

// An item fact for the desktop: while output is gathered, it joins the item-facts line gathered
// for the running task's request (the files of a folder folded into runs, `append_folded`),
// which follows the human lines gathered with it and precedes any other event line, and true is
// returned; false when nothing is gathered (the fact is then the caller's to write as a line of
// its own).
bool gather_desktop_fact(events::ItemFacts::Fact fact);

}  // namespace engine
