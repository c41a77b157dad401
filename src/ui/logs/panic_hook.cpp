// The crash hook of the lifecycle log. It runs while the process is failing, possibly on a thread
// whose stack overflowed, so the signal path allocates nothing and uses only plain system calls
// (local-time formatting aside, which a crash inside the time-zone code could hang).
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "ui/logs/lifecycle_log.h"

namespace ui {

namespace {

std::terminate_handler g_previous_terminate = nullptr;
// One crash is logged once: the default terminate handler aborts, which raises SIGABRT.
std::atomic<bool> g_panic_logged{false};

constexpr size_t kBacktraceCapacity = 32768;
char g_backtrace[kBacktraceCapacity];
alignas(16) char g_signal_stack[65536];

// The frames as one line: the facility writes one frame per line, and every line break becomes
// " | " so that the whole crash stays one log line.
std::string_view capture_backtrace() {
  void* frames[64];
  int count = backtrace(frames, 64);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return {};
  backtrace_symbols_fd(frames, count, fds[1]);
  ::close(fds[1]);
  size_t length = 0;
  bool pending_break = false;
  char chunk[512];
  ssize_t n;
  while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (chunk[i] == '\n') {
        pending_break = true;
        continue;
      }
      if (pending_break && length + 3 < kBacktraceCapacity) {
        std::memcpy(g_backtrace + length, " | ", 3);
        length += 3;
      }
      pending_break = false;
      if (length < kBacktraceCapacity) g_backtrace[length++] = chunk[i];
    }
  }
  ::close(fds[0]);
  return std::string_view(g_backtrace, length);
}

void log_panic(std::string_view message, std::string_view location) {
  if (g_panic_logged.exchange(true)) return;
  std::string_view backtrace_text = capture_backtrace();
  const std::string_view parts[] = {
      "panic: ", message, "; location=", location, "; backtrace=", backtrace_text};
  append_lifecycle_line(UI_LIFECYCLE_LOG.get(), parts);
}

std::string exception_message(std::exception_ptr error) {
  if (!error) return "non-string panic payload";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const std::string& text) {
    return text;
  } catch (const char* text) {
    return text ? text : "non-string panic payload";
  } catch (...) {
  }
  return "non-string panic payload";
}

[[noreturn]] void on_terminate() {
  log_panic(exception_message(std::current_exception()), "unknown");
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

std::string_view signal_name(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGABRT:
      return "SIGABRT";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    default:
      return "signal";
  }
}

// "0x" and the address in lower-case hex, into `out` (at least 19 bytes).
std::string_view hex_address(const void* address, char* out) {
  auto value = reinterpret_cast<uintptr_t>(address);
  char digits[16];
  size_t count = 0;
  do {
    digits[count++] = "0123456789abcdef"[value & 0xf];
    value >>= 4;
  } while (value != 0);
  out[0] = '0';
  out[1] = 'x';
  for (size_t i = 0; i < count; ++i) out[2 + i] = digits[count - 1 - i];
  return std::string_view(out, 2 + count);
}

void on_fatal_signal(int signal, siginfo_t* info, void*) {
  char message[48] = "fatal signal ";
  std::string_view name = signal_name(signal);
  std::memcpy(message + 13, name.data(), name.size());
  char address[20];
  log_panic(std::string_view(message, 13 + name.size()),
            hex_address(info ? info->si_addr : nullptr, address));
  // The action was reset to the default on entry; raised again, the signal ends the process the
  // usual way (core dump included) once this handler returns.
  ::raise(signal);
}

}  // namespace

void initialize_ui_lifecycle_log() {
  // A second call would chain the hook to itself.
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  // The first backtrace loads the unwinder, which allocates: do it now, not inside a crash.
  void* warm_up[1];
  backtrace(warm_up, 1);

  g_previous_terminate = std::set_terminate(on_terminate);

  stack_t alternate{};
  alternate.ss_sp = g_signal_stack;
  alternate.ss_size = sizeof g_signal_stack;
  sigaltstack(&alternate, nullptr);

  struct sigaction action {};
  action.sa_sigaction = on_fatal_signal;
  action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) sigaction(signal, &action, nullptr);
}

}  // namespace ui
