/*
 * Cuts the name first, because pthread_setname_np refuses a longer one outright.
 */
#include "util/thread_name.h"

#include <pthread.h>

#include <string>

namespace util {

void set_current_thread_name(std::string_view name) {
  std::string shortened(name.substr(0, 15));
  pthread_setname_np(pthread_self(), shortened.c_str());
}

}  // namespace util
