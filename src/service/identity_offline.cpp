#include "service/identity_offline.h"

#include "service/room_code.h"

namespace service {

asio::awaitable<util::Result<void>> report_identity_offline(std::string identity_code,
                                                            std::string edit_token,
                                                            std::optional<std::string>) {
  if (room::normalize_code(identity_code).size() != 10) {
    co_return util::fail("identity code must be exactly 10 letters or digits");
  }
  if (!room::valid_edit_token(edit_token)) {
    co_return util::fail("identity status update requires a valid X-Edit-Token");
  }
  co_return util::fail("the identity service client is not available in this build");
}

}  // namespace service
