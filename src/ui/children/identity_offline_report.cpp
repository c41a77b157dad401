#include "ui/children/identity_offline_report.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "ui/children/managed_process.h"
#include "ui/children/spawn.h"
#include "util/utf8.h"

namespace ui {
namespace {

bool valid_code(const std::string& code) {
  return code.size() == 10 && std::all_of(code.begin(), code.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

bool valid_token(const std::string& token) {
  return token.size() == 48 && std::all_of(token.begin(), token.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

bool blank(const std::string& text) {
  for (char32_t c : utf8::decode_lossy(text)) {
    if (!utf8::is_white_space(c)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> identity_offline_input(const std::string& code, const std::string& token,
                                                  const std::string& rendezvous_url) {
  if (!valid_code(code) || !valid_token(token)) return std::nullopt;
  nlohmann::json url = nullptr;
  if (!blank(rendezvous_url)) url = rendezvous_url;
  return nlohmann::json::array({code, token, url})
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void start_identity_offline_report(const EngineProgram& executable, const std::string& input) {
  SpawnRequest request;
  request.program = executable.path.string();
  request.program_fd = executable.fd;
  request.args = {"--internal-identity-offline"};
  request.pipe_stdin = true;
  request.pipe_output = false;
  request.die_with_parent = false;
  auto spawned = spawn_detached(request);
  if (!spawned) return;
  ManagedProcess writer;
  writer.stdin = std::move(spawned->stdin_fd);
  write_child_input(writer, input);
}

}  // namespace ui
