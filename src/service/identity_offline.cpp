#include "service/identity_offline.h"

#include "core/identity.h"
#include "service/identity_client.h"
#include "service/settings.h"

namespace service {

asio::awaitable<util::Result<void>> report_identity_offline(std::string identity_code,
                                                            std::string edit_token,
                                                            std::optional<std::string> base_url) {
  std::optional<std::string> hash = engine::machine_id_hash();
  KZ_CO_TRY(room::IdentityClient client, room::IdentityClient::build(std::move(base_url)));
  // A statement of its own: GCC 12 destroys temporaries of a co_await expression twice.
  auto op = client.set_status(std::move(identity_code), std::move(edit_token), "offline",
                              std::move(hash), std::string(kClientVersion));
  co_return co_await std::move(op);
}

}  // namespace service
