// libFuzzer target: the decoders of gateway answers (NAT-PMP, PCP, and the XML reader used on
// device descriptions and SOAP answers) must take any bytes without crashing, and what the
// datagram decoders accept must lie within the sizes they promise.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "port_mapping/nat_pmp/protocol/codec.h"
#include "port_mapping/pcp/protocol/codec.h"
#include "port_mapping/upnp/xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace port_mapping;
  std::span<const uint8_t> bytes(data, size);
  if (nat_pmp::protocol::decode(bytes) && (size < 12 || size > 16)) std::abort();
  if (auto r = pcp::protocol::decode(bytes)) {
    if (size < 24 || size > 1100) std::abort();
    if (std::holds_alternative<pcp::protocol::MapData>(r->data) && size < 60) std::abort();
  } else {
    (void)r.error().text();
  }
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (auto name : {"service", "controlURL", "errorCode", "NewExternalIPAddress"}) {
    for (auto inner : upnp::xml::elements(text, name)) {
      if (inner.data() < text.data() || inner.data() + inner.size() > text.data() + text.size()) {
        std::abort();
      }
    }
    (void)upnp::xml::text_of(text, name);
  }
  return 0;
}
