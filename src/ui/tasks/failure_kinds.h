// What kind of failure an engine reason tells, read from the phrases of its error chain rather
// than from substrings that a path or a name inside it could contain, and the reason as the
// window shows it: a translated sentence for its kind, then the engine's own words.
#pragma once

#include <string>
#include <string_view>

namespace ui {

enum class FailureKind {
  None,               // no phrase of a known kind
  Connection,         // the connection was lost or timed out
  NoSpace,            // not enough free space where the files go
  FolderUnavailable,  // the receive folder is missing or cannot be written
  FileUnavailable,    // a file to send is missing, unreadable or changed while sent
  Declined,           // the receiver declined
  Cancelled,          // one side cancelled
};

// The advice the status line gives for a failure, where one helps.
enum class FailureAdvice {
  None,
  PairingCode,         // the pairing code is unknown or expired
  PeerOffline,         // the other device is offline
  ServiceUnreachable,  // the pairing or identity service cannot be reached
  Firewall,            // the connection was blocked
  ConnectTimeout,      // connecting to the other device timed out
};

// What an engine reason tells, both read in one pass over its chain.
struct FailureClass {
  FailureKind kind = FailureKind::None;
  FailureAdvice advice = FailureAdvice::None;
};

// Reads an engine reason or error line ("ERROR: " and "batch failed: " taken off or not). Its
// chain is split at ": ". The kind: each phrase compared whole or by its leading words. The
// advice: the phrases looked for at the start of any word of a piece, words holding a "/" left
// out, and none at all for a reason that names an item of the send. The name that follows a
// phrase naming an item is never compared.
FailureClass classify_failure(std::string_view reason);

FailureKind failure_kind(std::string_view reason);

// The source text of the advice ("" for None).
std::string_view failure_advice_text(FailureAdvice advice);

// The source text of the sentence that leads a failure of the kind ("" for None).
std::string_view failure_kind_sentence(FailureKind kind);

// A failure reason in the language: a text of the window's own (a catalog entry or a template
// filled in) is translated; an engine reason of a known kind leads with the kind's sentence and
// keeps the engine's words after it; any other text is shown as it is.
std::string failure_for_display(std::string_view language, std::string_view reason);

}  // namespace ui
