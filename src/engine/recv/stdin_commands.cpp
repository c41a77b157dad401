#include "engine/recv/stdin_commands.h"

#include <fmt/format.h>

#include "core/output.h"
#include "util/encoding.h"

namespace engine {

void apply_receive_directory_update(std::string_view payload, SharedReceiveDirectory& folder) {
  auto path = decode_receive_directory(payload);
  if (!path) {
    log_line("ignored invalid receive-directory update from the desktop host");
    return;
  }
  folder.set(*path);
  log_line("receive directory updated for the zori incoming request: " + *path);
}

asio::awaitable<void> read_receiver_stdin(std::shared_ptr<sender_input::SenderInput> input,
                                          std::shared_ptr<SharedReceiveDirectory> folder,
                                          std::shared_ptr<DecisionLineQueue> queue) {
  constexpr std::string_view kSetOut = "SET_OUT\t";
  for (;;) {
    auto line = co_await input->zori_line();
    if (!line) {
      // One bad line from the desktop must not end the receiver as if the desktop had gone.
      const std::optional<std::error_code> code = line.error().os_error();
      if (code == std::make_error_code(std::errc::illegal_byte_sequence)) {
        log_line("WARNING: ignored a standard-input line that is not valid UTF-8");
        continue;
      }
      if (code == std::make_error_code(std::errc::message_size)) {
        log_line(fmt::format("WARNING: ignored a standard-input line longer than {} bytes",
                             kMaxReceiverInputLine));
        continue;
      }
      break;
    }
    if (!*line) break;
    const std::string& text = **line;
    if (text.size() >= kSetOut.size() &&
        std::string_view(text).substr(0, kSetOut.size()) == kSetOut) {
      apply_receive_directory_update(std::string_view(text).substr(kSetOut.size()), *folder);
      continue;
    }
    queue->push(text);
  }
  queue->close();
}

}  // namespace engine
