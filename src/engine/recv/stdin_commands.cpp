#include "engine/recv/stdin_commands.h"

#include <sys/stat.h>

#include <fmt/format.h>

#include "core/output.h"
#include "util/decimal.h"
#include "util/encoding.h"
#include "util/utf8.h"

namespace engine {
namespace {

std::optional<uint64_t> parse_request_id(std::string_view text) {
  return util::parse_unsigned_decimal(text);
}

std::optional<std::string> decode_folder(std::string_view payload) {
  auto bytes = util::base64url_decode(util::trim(payload));
  if (!bytes) return std::nullopt;
  std::string path(bytes->begin(), bytes->end());
  if (!utf8::is_valid(path)) return std::nullopt;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return path;
}

}  // namespace

std::optional<AndroidTransferCommand> parse_approval_command(std::string_view line) {
  std::string_view t = util::trim(line);
  size_t tab = t.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  std::string_view word = t.substr(0, tab);
  std::string_view rest = t.substr(tab + 1);
  auto id = parse_request_id(rest.substr(0, rest.find('\t')));
  if (!id) return std::nullopt;
  if (word != "ACCEPT" && word != "DECLINE" && word != "CANCEL") return std::nullopt;
  return AndroidTransferCommand{*id, word == "ACCEPT", word == "CANCEL"};
}

void apply_receive_directory_update(std::string_view payload, SharedReceiveDirectory& folder) {
  auto path = decode_folder(payload);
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
