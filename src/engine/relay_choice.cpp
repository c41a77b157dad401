/*
 * Folds the relay options into one RelayChoice, later options overriding earlier ones, and marks
 * the arguments it used.
 */
#include "engine/relay_choice.h"

namespace engine {

util::Result<ParsedRelay> parse_relay(const std::vector<std::string>& args, size_t start) {
  ParsedRelay out;
  out.consumed.assign(args.size(), false);
  RelayChoice::Kind mode = RelayChoice::Kind::Default;
  std::vector<p2p::RelayUrl> urls;
  for (size_t i = start; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--no-relay" || a == "--lan-only") {
      // Earlier URLs are dropped, so `--relay-url A --no-relay --relay-url B` ends as Custom with
      // B alone.
      urls.clear();
      mode = a == "--no-relay" ? RelayChoice::Kind::NoRelay : RelayChoice::Kind::LanOnly;
      out.consumed[i] = true;
    } else if (a == "--relay-url" && i + 1 < args.size()) {
      // Needs a following argument; a trailing `--relay-url` stays unmarked in `consumed`.
      KZ_TRY(p2p::RelayUrl url,
             util::with_context(p2p::RelayUrl::parse(args[i + 1]), "bad --relay-url"));
      urls.push_back(std::move(url));
      mode = RelayChoice::Kind::Default;
      out.consumed[i] = out.consumed[i + 1] = true;
      ++i;
    }
  }
  if (!urls.empty()) {
    out.choice.kind = RelayChoice::Kind::Custom;
    out.choice.urls = std::move(urls);
  } else {
    out.choice.kind = mode;
  }
  return out;
}

}  // namespace engine
