// Kept apart from the stream layout so that code using only the layout does not pull in the
// device-name lookup.
#include "core/identity.h"
#include "engine/stream/stream_format.h"

namespace engine {

util::Bytes resumable_sender_name_bytes() {
  return sender_name_field(local_device_name());
}

}  // namespace engine
