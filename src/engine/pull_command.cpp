#include "engine/commands.h"

namespace engine {

asio::awaitable<util::Result<void>> run_pull(PullOptions) {
  co_return util::fail("the pull command is not available in this build");
}

}  // namespace engine
