// Looking identity codes up at the identity service from a worker thread: a runtime and a service
// client of the thread's own, and the codes asked one after the other.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/identity_client.h"
#include "ui/events/ui_event.h"
#include "util/error.h"

namespace ui {

using IdentityFound =
    std::function<void(const std::string& code, util::Result<room::IdentityRecord> outcome)>;

struct IdentityLookupFailure {
  enum class Stage { Runtime, Client };
  Stage stage;
  std::string error;  // with its causes joined by ": "
};

// Blocks until every code was answered; `found` runs once per code, in order, on this thread.
// Fails, before any lookup, when the runtime or the client cannot be made; a runtime that breaks
// off midway fails as well, after the codes already answered.
std::optional<IdentityLookupFailure> look_up_identity_codes(std::optional<std::string> rendezvous,
                                                            const std::vector<std::string>& codes,
                                                            const IdentityFound& found);

// The body of the identity-code check thread: the record of the code, or the error text. A
// blank rendezvous (after trimming) means the default servers.
UiEvent::PairedDeviceFound verify_identity_code(std::string_view rendezvous, std::string code);

}  // namespace ui
