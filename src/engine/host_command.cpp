#include "engine/commands.h"

namespace engine {

asio::awaitable<util::Result<void>> run_host(HostOptions) {
  co_return util::fail("the host command is not available in this build");
}

}  // namespace engine
