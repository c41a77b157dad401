#include "engine/commands.h"
#include "engine/identity.h"

namespace engine {

asio::awaitable<util::Result<void>> run_recv(RecvOptions) {
  // The endpoint key is the first thing every data-moving command needs.
  KZ_CO_TRY(auto key, load_secret_key());
  (void)key;
  co_return util::fail("the recv command is not available in this build");
}

}  // namespace engine
