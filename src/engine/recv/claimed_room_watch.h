// How long a receiver that claimed a sender's room waits for that sender: as long as the room
// lives. A room that is gone (its host closed it, or it expired) or ten minutes past the claim
// brings no sender any more.
#pragma once

#include <memory>

#include "service/room_client.h"
#include "util/async_queue.h"
#include "util/error.h"
#include "util/runtime.h"

namespace engine {

// Looks at the room every few seconds and pushes the reason once no sender will come.
rt::TaskHandle watch_claimed_room(room::RoomHandle room,
                                  std::shared_ptr<util::AsyncQueue<util::Error>> ended);

}  // namespace engine
