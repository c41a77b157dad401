// Errors as values: an error carries a chain of short context phrases, outermost first, and may
// remember the operating-system error code it came from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

namespace util {

// What went wrong, as far as the place that made the error knows it: the reader of a failure
// (the desktop, above all) acts on the kind and shows the chain only as its detail. Earlier
// kinds explain later ones: an item that could not be read explains the lost connection that
// followed it, and a failed handshake is never a transfer anybody offered.
enum class ErrorKind : uint8_t {
  Handshake,
  FileUnavailable,
  NoSpace,
  FolderUnavailable,
  Declined,
  CancelledBySender,
  CancelledByReceiver,
  CodeNotFound,
  CodeTaken,
  CodeFormat,
  PeerOffline,
  ServiceUnreachable,
  ConnectTimeout,
  Connection,
  Unspecified,
};

class Error {
 public:
  struct Frame {
    std::string message;
    std::optional<std::error_code> os_error;
  };

  Error() = default;
  explicit Error(std::string message) { frames_.push_back({std::move(message), std::nullopt}); }

  // An operating-system failure; the message is the system's own text for the code.
  static Error from_os(std::error_code code);
  static Error from_errno(int err) {
    return from_os(std::error_code(err, std::generic_category()));
  }
  static Error last_os_error();

  // Wraps this error under a new outermost phrase.
  Error context(std::string phrase) && {
    frames_.insert(frames_.begin(), Frame{std::move(phrase), std::nullopt});
    return std::move(*this);
  }
  Error context(std::string phrase) const& { return Error(*this).context(std::move(phrase)); }
  // Names the kind of the error and what it is about (an item's path, say), unless it already
  // has a kind that explains more.
  Error with_kind(ErrorKind kind, std::string subject = {}) && {
    if (kind < kind_) {
      kind_ = kind;
      subject_ = std::move(subject);
    }
    return std::move(*this);
  }
  Error with_kind(ErrorKind kind, std::string subject = {}) const& {
    return Error(*this).with_kind(kind, std::move(subject));
  }
  ErrorKind kind() const { return kind_; }
  const std::string& subject() const { return subject_; }

  const std::string& message() const;
  const std::vector<Frame>& frames() const { return frames_; }
  // The messages of the error and its causes joined by `separator`, outermost first.
  std::string chain(std::string_view separator = ": ") const;
  // The multi-line description: the message, then "Caused by:" and the causes.
  std::string report() const;
  // The first operating-system error code in the chain, if any.
  std::optional<std::error_code> os_error() const;

 private:
  std::vector<Frame> frames_;
  ErrorKind kind_ = ErrorKind::Unspecified;
  std::string subject_;
};

template <typename T = void>
using Result = tl::expected<T, Error>;

inline tl::unexpected<Error> fail(std::string message) {
  return tl::unexpected<Error>(Error(std::move(message)));
}
inline tl::unexpected<Error> fail(Error error) {
  return tl::unexpected<Error>(std::move(error));
}

// Adds a context phrase to the error of a failed result; a success passes through.
template <typename T>
Result<T> with_context(Result<T> result, std::string phrase) {
  if (!result) return tl::unexpected<Error>(std::move(result.error()).context(std::move(phrase)));
  return result;
}

}  // namespace util

#define KZ_CAT_INNER(a, b) a##b
#define KZ_CAT(a, b) KZ_CAT_INNER(a, b)

// Propagate a failed Result from a plain function: KZ_TRY(auto x, make_x());
#define KZ_TRY(decl, expr)                                                                \
  auto KZ_CAT(kz_try_, __LINE__) = (expr);                                                \
  if (!KZ_CAT(kz_try_, __LINE__))                                                         \
    return ::tl::unexpected<::util::Error>(std::move(KZ_CAT(kz_try_, __LINE__)).error()); \
  decl = std::move(*KZ_CAT(kz_try_, __LINE__))

#define KZ_TRY_VOID(expr)                                                                     \
  do {                                                                                        \
    auto kz_try_void = (expr);                                                                \
    if (!kz_try_void) return ::tl::unexpected<::util::Error>(std::move(kz_try_void).error()); \
  } while (0)

// The same inside a coroutine.
#define KZ_CO_TRY(decl, expr)                                                                \
  auto KZ_CAT(kz_try_, __LINE__) = (expr);                                                   \
  if (!KZ_CAT(kz_try_, __LINE__))                                                            \
    co_return ::tl::unexpected<::util::Error>(std::move(KZ_CAT(kz_try_, __LINE__)).error()); \
  decl = std::move(*KZ_CAT(kz_try_, __LINE__))

#define KZ_CO_TRY_VOID(expr)                                                                     \
  do {                                                                                           \
    auto kz_try_void = (expr);                                                                   \
    if (!kz_try_void) co_return ::tl::unexpected<::util::Error>(std::move(kz_try_void).error()); \
  } while (0)
