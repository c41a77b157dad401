/*
 * Prints one line; the precision bounds `why`, which may lack a terminator.
 */
#include "util/guarded_call.h"

#include <cstdio>

namespace util {

void ReportToStderr::operator()(std::string_view why) const {
  std::fprintf(stderr, "handler %s failed: %.*s\n", handler, int(why.size()), why.data());
}

}  // namespace util
