// Engine failure kinds from the phrases of an error chain, and their display.
#include "ui/tasks/failure_kinds.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "ui/localisation/localisation.h"
#include "ui/values/line_words.h"
#include "util/encoding.h"

namespace ui {
namespace {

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

// One piece of the chain between ": ", lower-cased: trimmed, and as its words without those that
// hold a "/" (a path can hold any word).
struct Piece {
  std::string phrase;
  std::string words;
};

std::vector<Piece> chain_pieces(std::string_view lowered) {
  std::vector<Piece> pieces;
  for (std::string_view piece : line_forms::split(lowered, ": ")) {
    Piece read{std::string(util::trim(piece)), {}};
    for (std::string_view word : line_forms::split(piece, " "))
      if (!word.empty() && word.find('/') == std::string_view::npos)
        read.words += (read.words.empty() ? "" : " ") + std::string(word);
    pieces.push_back(std::move(read));
  }
  return pieces;
}

// Whether a piece's words hold `phrase` starting at the beginning of one of them.
bool has_phrase(const std::vector<Piece>& pieces, std::string_view phrase) {
  return std::ranges::any_of(pieces, [&](const Piece& piece) {
    const std::string& words = piece.words;
    for (size_t at = words.find(phrase); at != std::string::npos; at = words.find(phrase, at + 1))
      if (at == 0 || words[at - 1] == ' ') return true;
    return false;
  });
}

bool phrase_matches(std::string_view phrase, std::string_view words) {
  return phrase == words ||
         (phrase.starts_with(words) && phrase.size() > words.size() && phrase[words.size()] == ' ');
}

// The first kind by the order of kPhrases: an item that could not be read explains a lost
// connection that followed it, not the other way round.
FailureKind kind_of(const std::vector<Piece>& pieces) {
  std::vector<bool> skipped(pieces.size(), false);
  for (size_t i = 0; i < pieces.size(); ++i)
    if (!skipped[i])
      for (const Phrase& known : kPhrases)
        if (known.names_item && phrase_matches(pieces[i].phrase, known.words) &&
            i + 1 < pieces.size())
          skipped[i + 1] = true;
  for (const Phrase& known : kPhrases)
    for (size_t i = 0; i < pieces.size(); ++i)
      if (!skipped[i] && phrase_matches(pieces[i].phrase, known.words)) return known.kind;
  return FailureKind::None;
}

// A reason that names an item of the send is about that item, whatever else the item's name
// says: no advice about codes or connections.
bool names_send_item(std::string_view lowered) {
  for (const Phrase& known : kPhrases)
    if (known.names_item && line_forms::contains(lowered, std::string(known.words) + ": "))
      return true;
  return false;
}

FailureAdvice advice_of(const std::vector<Piece>& pieces) {
  auto has = [&](std::string_view phrase) { return has_phrase(pieces, phrase); };
  if (has("not found or expired") || has("expired while waiting for the receiver"))
    return FailureAdvice::PairingCode;
  if (has("is offline")) return FailureAdvice::PeerOffline;
  if (has("service servers unavailable") || has("identity service unreachable") ||
      has("rendezvous unreachable"))
    return FailureAdvice::ServiceUnreachable;
  if (has("firewall")) return FailureAdvice::Firewall;
  if (has("connection timed out") || has("connection timeout") ||
      (has("connect") && has("timed out")))
    return FailureAdvice::ConnectTimeout;
  return FailureAdvice::None;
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

FailureClass classify_failure(std::string_view reason) {
  const std::string lowered = line_forms::lower_ascii(reason);
  const std::vector<Piece> pieces = chain_pieces(lowered);
  FailureClass found;
  found.kind = kind_of(pieces);
  if (!names_send_item(lowered)) found.advice = advice_of(pieces);
  return found;
}

FailureKind failure_kind(std::string_view reason) {
  return classify_failure(reason).kind;
}

std::string_view failure_advice_text(FailureAdvice advice) {
  switch (advice) {
    case FailureAdvice::PairingCode:
      return "配对码无效或已过期。请让发送方重新创建配对码，再输入新码。";
    case FailureAdvice::PeerOffline:
      return "对方设备当前不在线。请确认设备已开机、联网并打开 RarorUvud，然后重试。";
    case FailureAdvice::ServiceUnreachable:
      return "暂时无法连接配对服务。请检查网络，稍后重试。";
    case FailureAdvice::Firewall:
      return "网络连接可能被防火墙或安全软件阻止。请检查网络权限，允许 RarorUvud 通信后重试。";
    case FailureAdvice::ConnectTimeout:
      return "连接对方设备超时。请确认双方联网，并检查防火墙或安全软件是否允许 RarorUvud 通信。";
    case FailureAdvice::None:
      break;
  }
  return "";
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
