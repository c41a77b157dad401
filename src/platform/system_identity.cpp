#include "platform/system_identity.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

#if defined(__APPLE__)
// Runs a fixed command line and returns its standard output when it exits with success.
std::optional<std::string> command_output(const char* command) {
  FILE* pipe = ::popen(command, "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  int status = ::pclose(pipe);
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}
#endif

std::optional<std::string> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

std::optional<std::string> computer_name() {
#if defined(__APPLE__)
  return command_output("/usr/sbin/scutil --get ComputerName 2>/dev/null");
#else
  auto info = read_file("/etc/machine-info");
  if (!info) return std::nullopt;
  std::istringstream lines(*info);
  std::string line;
  while (std::getline(lines, line)) {
    constexpr std::string_view key = "PRETTY_HOSTNAME=";
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return std::nullopt;
#endif
}

std::optional<std::string> machine_unique_id() {
#if defined(__APPLE__)
  auto out = command_output(
      "/usr/sbin/ioreg -rd1 -c IOPlatformExpertDevice | /usr/bin/awk -F'\"' "
      "'/IOPlatformUUID/{print $4}'");
  return out;
#else
  if (auto id = read_file("/etc/machine-id")) return id;
  return read_file("/var/lib/dbus/machine-id");
#endif
}

}  // namespace platform
