/*
 * Turns standard-input text into checked values, giving none for malformed input. Both parsers
 * trim first and keep no state; only the folder one asks the file system.
 */
#include "engine/recv/approval_command.h"

#include <sys/stat.h>

#include "util/decimal.h"
#include "util/encoding.h"
#include "util/utf8.h"

namespace engine {
namespace {

std::optional<uint64_t> parse_request_id(std::string_view text) {
  return util::parse_unsigned_decimal(text);
}

}  // namespace

std::optional<std::string> decode_receive_directory(std::string_view payload) {
  auto bytes = util::base64url_decode(util::trim(payload));
  if (!bytes) return std::nullopt;
  std::string path(bytes->begin(), bytes->end());
  if (!utf8::is_valid(path)) return std::nullopt;
  // stat follows symbolic links, so a link to a folder passes too.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return path;
}

std::optional<AndroidTransferCommand> parse_approval_command(std::string_view line) {
  std::string_view t = util::trim(line);
  size_t tab = t.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  std::string_view word = t.substr(0, tab);
  std::string_view rest = t.substr(tab + 1);
  // Without a second TAB, find gives npos and substr keeps the whole rest; "ACCEPT", TAB, "7",
  // TAB, "x" gives id 7.
  auto id = parse_request_id(rest.substr(0, rest.find('\t')));
  if (!id) return std::nullopt;
  // DECLINE is stored as two false flags, so without this check an unknown word would pass as a
  // decline.
  if (word != "ACCEPT" && word != "DECLINE" && word != "CANCEL") return std::nullopt;
  return AndroidTransferCommand{*id, word == "ACCEPT", word == "CANCEL"};
}

}  // namespace engine
