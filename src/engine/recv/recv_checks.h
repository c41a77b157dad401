// The receive command's own option checks and the values it derives from options and environment.
#pragma once

#include <optional>
#include <string>

#include "engine/commands.h"
#include "util/error.h"

namespace engine {

struct RecvDerived {
  bool lan_only = false;
  std::optional<std::string> identity_code;
  std::optional<std::string> identity_token;
  // A newly issued identity edit token can be handed back to the desktop application.
  bool token_channel = false;
};

// Checks the combination of options (nothing is bound yet) and derives the effective identity
// code and token and the token channel.
util::Result<RecvDerived> check_recv_options(const RecvOptions& options);

}  // namespace engine
