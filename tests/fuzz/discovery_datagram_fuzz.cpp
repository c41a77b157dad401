// Feeds arbitrary datagrams, as any host on the LAN may send them, to the readers of the discovery
// announcement and goodbye: they must refuse or accept without crashing, never take this device's
// own id, and what they take must announce again (as this program writes it) as the same device
// with the same ticket.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/discovery/discovery_datagrams.h"
#include "util/encoding.h"

namespace {

constexpr std::string_view kOwnId = "own-device";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view datagram(reinterpret_cast<const char*>(data), size);
  (void)ui::is_discovery_probe(datagram);
  if (auto peer = ui::decode_discovery_peer(datagram, kOwnId)) {
    if (peer->device_id == kOwnId || !peer->ticket || !peer->ticket->starts_with("kn1."))
      std::abort();
    for (const std::string& packet : ui::discovery_announcement_packets(
             peer->device_id, util::base64url_encode(peer->name),
             util::base64url_encode(*peer->ticket), util::base64url_encode(peer->model))) {
      auto again = ui::decode_discovery_peer(packet, kOwnId);
      if (!again || again->device_id != peer->device_id || again->ticket != peer->ticket ||
          again->device_type != "macos")
        std::abort();
    }
  }
  if (auto id = ui::decode_discovery_bye(datagram, kOwnId)) {
    if (id->empty() || *id == kOwnId) std::abort();
    auto again = ui::decode_discovery_bye(ui::discovery_goodbye(*id), kOwnId);
    if (!again || *again != *id) std::abort();
  }
  return 0;
}
