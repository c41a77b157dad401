// Engine failure kinds from the phrases of an error chain, and their display.
#include "ui/process/failure_kinds.h"

#include <array>
#include <utility>
#include <vector>

#include "ui/process/line_interpreter_forms.h"
#include "ui/shell/localisation.h"
#include "util/encoding.h"

namespace ui {
namespace {

// The chain's phrases, lower-cased and trimmed.
std::vector<std::string> failure_phrases(std::string_view reason) {
  std::vector<std::string> phrases;
  std::string lowered = line_forms::lower_ascii(reason);
  std::string_view rest = lowered;
  while (true) {
    size_t at = rest.find(": ");
    phrases.emplace_back(util::trim(rest.substr(0, at)));
    if (at == std::string_view::npos) break;
    rest = rest.substr(at + 2);
  }
  return phrases;
}

struct Phrase {
  std::string_view words;
  FailureKind kind;
  bool names_item;  // the next phrase is an item's name, never compared
};

// A phrase matches when it is these words or begins with them and a space: the words end where
// the engine puts a path or a figure after them.
constexpr std::array kPhrases{
    Phrase{"input file unavailable", FailureKind::FileUnavailable, true},
    Phrase{"source file changed while sending", FailureKind::FileUnavailable, true},
    Phrase{"source file changed after its transfer plan was created", FailureKind::FileUnavailable,
           true},
    Phrase{"source file changed while it was being encrypted", FailureKind::FileUnavailable, false},
    Phrase{"receiver does not have enough free space for the transfer", FailureKind::NoSpace,
           false},
    Phrase{"not enough free space to receive the incoming transfer", FailureKind::NoSpace, false},
    Phrase{"no space left on device", FailureKind::NoSpace, false},
    Phrase{"disk quota exceeded", FailureKind::NoSpace, false},
    Phrase{"create receive directory", FailureKind::FolderUnavailable, false},
    Phrase{"resolve receive directory", FailureKind::FolderUnavailable, false},
    Phrase{"write into receive directory", FailureKind::FolderUnavailable, false},
    Phrase{"destination parent is not a directory", FailureKind::FolderUnavailable, false},
    Phrase{"receiver declined the transfer", FailureKind::Declined, false},
    Phrase{"receiver declined incoming transfer", FailureKind::Declined, false},
    Phrase{"receiver-declined", FailureKind::Declined, false},
    Phrase{"transfer cancelled by sender", FailureKind::Cancelled, false},
    Phrase{"transfer cancelled by receiver", FailureKind::Cancelled, false},
    Phrase{"receiver cancelled transfer", FailureKind::Cancelled, false},
    Phrase{"receiver canceled the transfer", FailureKind::Cancelled, false},
    Phrase{"sender canceled the transfer", FailureKind::Cancelled, false},
    Phrase{"receiver-cancelled", FailureKind::Cancelled, false},
    Phrase{"sender-cancelled", FailureKind::Cancelled, false},
    Phrase{"connection lost", FailureKind::Connection, false},
    Phrase{"connection timed out", FailureKind::Connection, false},
    Phrase{"connection timeout", FailureKind::Connection, false},
    Phrase{"timed out", FailureKind::Connection, false},
    Phrase{"handshake timed out", FailureKind::Connection, false},
    Phrase{"idle timeout", FailureKind::Connection, false},
    Phrase{"peer closed the connection", FailureKind::Connection, false},
    Phrase{"relay connection closed", FailureKind::Connection, false},
    Phrase{"receiver endpoint closed", FailureKind::Connection, false},
    Phrase{"sender closed before starting the transfer", FailureKind::Connection, false},
};

bool phrase_matches(std::string_view phrase, std::string_view words) {
  return phrase == words ||
         (phrase.starts_with(words) && phrase.size() > words.size() && phrase[words.size()] == ' ');
}

// The first kind by the order of kPhrases: an item that could not be read explains a lost
// connection that followed it, not the other way round.
FailureKind kind_of_phrases(const std::vector<std::string>& phrases) {
  std::vector<bool> skipped(phrases.size(), false);
  for (size_t i = 0; i < phrases.size(); ++i)
    if (!skipped[i])
      for (const Phrase& known : kPhrases)
        if (known.names_item && phrase_matches(phrases[i], known.words) && i + 1 < phrases.size())
          skipped[i + 1] = true;
  for (const Phrase& known : kPhrases)
    for (size_t i = 0; i < phrases.size(); ++i)
      if (!skipped[i] && phrase_matches(phrases[i], known.words)) return known.kind;
  return FailureKind::None;
}

// The window's own source texts begin with a character at or above U+2E80 (Chinese, or a
// full-width sign); an engine reason begins with an ASCII phrase.
bool starts_chinese(std::string_view text) {
  if (text.size() < 3) return false;
  auto lead = static_cast<unsigned char>(text[0]);
  auto next = static_cast<unsigned char>(text[1]);
  return (lead >= 0xe3 && lead <= 0xef) || (lead == 0xe2 && next >= 0xba);
}

}  // namespace

FailureKind failure_kind(std::string_view reason) {
  return kind_of_phrases(failure_phrases(reason));
}

std::string_view failure_kind_sentence(FailureKind kind) {
  switch (kind) {
    case FailureKind::Connection:
      return "与对方设备的连接中断或超时。详情：{0}";
    case FailureKind::NoSpace:
      return "目标磁盘空间不足。详情：{0}";
    case FailureKind::FolderUnavailable:
      return "接收文件夹不存在或无法写入。详情：{0}";
    case FailureKind::FileUnavailable:
      return "文件不存在、无法读取或在发送期间发生变化。详情：{0}";
    case FailureKind::Declined:
      return "接收方拒绝了这次传输。详情：{0}";
    case FailureKind::Cancelled:
      return "传输已被取消。详情：{0}";
    case FailureKind::None:
      break;
  }
  return "";
}

std::string failure_for_display(std::string_view language, std::string_view reason) {
  std::string shown = ui_text_for_display(language, reason);
  // A text of the window's own was translated above, or is Chinese in its source form.
  if (shown != reason) return shown;
  std::string_view trimmed = util::trim(reason);
  if (trimmed.empty() || starts_chinese(trimmed)) return shown;
  FailureKind kind = failure_kind(trimmed);
  if (kind == FailureKind::None) return shown;
  return translated(language, failure_kind_sentence(kind), {std::string(trimmed)});
}

}  // namespace ui
