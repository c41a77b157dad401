// Names the calling thread for debuggers and process listings.
#pragma once

#include <string_view>

namespace util {

// The kernel keeps 15 bytes of a thread name: longer names are cut there.
void set_current_thread_name(std::string_view name);

}  // namespace util
