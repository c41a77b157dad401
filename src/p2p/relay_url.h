// A relay server's URL, parsed and normalised (scheme and host lower-case, a default port dropped,
// path at least "/").
#pragma once

#include <string>
#include <string_view>

#include "util/error.h"

namespace p2p {

class RelayUrl {
 public:
  static util::Result<RelayUrl> parse(std::string_view text);
  const std::string& str() const { return text_; }
  friend bool operator==(const RelayUrl&, const RelayUrl&) = default;
  friend auto operator<=>(const RelayUrl&, const RelayUrl&) = default;

 private:
  explicit RelayUrl(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

}  // namespace p2p
