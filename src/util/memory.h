// Memory that the allocator keeps after it was freed.
#pragma once

namespace util {

// Hands the pages that freed memory leaves in the allocator's arenas back to the system. A
// batch's preparation frees nearly as much as it keeps, on threads whose arenas would otherwise
// hold it for the rest of the process.
void release_freed_memory();

}  // namespace util
