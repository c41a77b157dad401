// Which lines of an engine child the desktop only writes to the transfer log: told by their first
// bytes, so that the desktop's reader can pass them over while the log is off instead of handing
// each on, and a child whose desktop logs nothing can leave them out of its output altogether.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Remembers the request of the last line let through, because the first line of a receive
// service's request opens its session on the desktop, whatever the line says.
class LoggedLineFilter {
 public:
  // Whether the desktop acts on the line beyond logging it: a tagged line (an event, a desktop
  // request's event, a service report; every tag starts with a capital letter) or the first
  // line of a request. Human lines begin with a lower-case word, a digit, a mark or a blank.
  // The one tagged line it only logs is an incoming request's description ("INCOMING_REQUEST"):
  // the request's event says the same.
  bool acted_on(std::string_view line);

 private:
  std::string last_request_;
};

}  // namespace engine
