// libFuzzer target: the ticket decoder must refuse or accept any text without crashing, and what
// it accepts must encode back to a ticket that decodes to the same address.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/ticket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto addr = engine::decode_ticket(text);
  if (!addr) return 0;
  auto again = engine::decode_ticket(engine::encode_ticket(*addr));
  if (!again || !(*again == *addr)) std::abort();
  return 0;
}
