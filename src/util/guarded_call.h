// Code that a C library (libcurl, ngtcp2, GnuTLS) or Qt's event loop calls: an exception must not
// unwind through their frames, so it ends here and becomes the caller's abort value.
#pragma once

#include <exception>
#include <string_view>
#include <utility>

namespace util {

namespace detail {

template <typename Report>
void report_failure(Report& report, std::string_view why) noexcept {
  try {
    report(why);
  } catch (...) {
    // A report that itself fails (out of memory) leaves the abort value alone to tell.
  }
}

}  // namespace detail

// Runs `body` and returns its value; when it throws, `report` gets the reason and `abort_value`
// is returned instead.
template <typename R, typename Body, typename Report>
R call_guarded(R abort_value, Body&& body, Report&& report) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& e) {
    detail::report_failure(report, e.what());
  } catch (...) {
    detail::report_failure(report, "unknown exception");
  }
  return abort_value;
}

// A report for code without a log of its own: one line on standard error naming the handler.
struct ReportToStderr {
  const char* handler;
  void operator()(std::string_view why) const;
};

// The same for a body without a value.
template <typename Body, typename Report>
void run_guarded(Body&& body, Report&& report) noexcept {
  call_guarded(
      false,
      [&] {
        std::forward<Body>(body)();
        return true;
      },
      report);
}

}  // namespace util
