// Which relays an endpoint uses, as the relay options of the command line choose it.
#pragma once

#include <string>
#include <vector>

#include "p2p/relay_url.h"
#include "util/error.h"

namespace engine {

struct RelayChoice {
  enum class Kind { Default, NoRelay, LanOnly, Custom };
  Kind kind = Kind::Default;
  // Only for Custom: the extra relays in the order given.
  std::vector<p2p::RelayUrl> urls;

  bool uses_relays() const { return kind == Kind::Default || kind == Kind::Custom; }
  friend bool operator==(const RelayChoice&, const RelayChoice&) = default;
};

struct ParsedRelay {
  RelayChoice choice;
  std::vector<bool> consumed;  // one mark per argument
};

// Walks `args` from `start` for "--no-relay", "--lan-only" and "--relay-url URL".
util::Result<ParsedRelay> parse_relay(const std::vector<std::string>& args, size_t start);

}  // namespace engine
