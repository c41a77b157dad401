/*
 * Trims the C heap; 0 asks for no spare space on top.
 */
#include "util/memory.h"

#include <malloc.h>

namespace util {

void release_freed_memory() {
  malloc_trim(0);
}

}  // namespace util
