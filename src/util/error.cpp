/*
 * Turns system error codes into errors and renders frames as text. Frame 0 is the outermost
 * phrase, and an error without frames gives empty text.
 */
#include "util/error.h"

#include <cerrno>

#include <fmt/format.h>

namespace util {

Error Error::from_os(std::error_code code) {
  Error e;
  e.frames_.push_back({code.message(), code});
  const std::error_condition condition = code.default_error_condition();
  // EDQUOT has no std::errc name, so its condition is built by hand; a full quota counts as
  // NoSpace too.
  if (condition == std::errc::no_space_on_device ||
      condition == std::error_condition(EDQUOT, std::generic_category()))
    e.kind_ = ErrorKind::NoSpace;
  return e;
}

// Call it right after the failure: other calls may overwrite errno.
Error Error::last_os_error() {
  return from_errno(errno);
}

const std::string& Error::message() const {
  // Static, so the returned reference stays valid.
  static const std::string empty;
  return frames_.empty() ? empty : frames_.front().message;
}

std::string Error::chain(std::string_view separator) const {
  std::string out;
  for (size_t i = 0; i < frames_.size(); ++i) {
    if (i) out += separator;
    out += frames_[i].message;
  }
  return out;
}

std::string Error::report() const {
  std::string out = message();
  if (frames_.size() <= 1) return out;
  out += "\n\nCaused by:";
  // A lone cause goes unnumbered; frames a, b, c list "0: b" and "1: c".
  if (frames_.size() == 2) {
    out += "\n    " + frames_[1].message;
    return out;
  }
  for (size_t i = 1; i < frames_.size(); ++i) {
    out += fmt::format("\n{:>5}: {}", i - 1, frames_[i].message);
  }
  return out;
}

std::optional<std::error_code> Error::os_error() const {
  for (const auto& f : frames_) {
    if (f.os_error) return f.os_error;
  }
  return std::nullopt;
}

}  // namespace util
