// Engine failure kinds and their sentences.
#include "ui/tasks/failure_kinds.h"

#include <optional>
#include <vector>

#include "ui/localisation/localisation.h"
#include "ui/tasks/failure_details.h"
#include "util/encoding.h"

namespace ui {

std::string_view failure_advice_text(FailureKind kind) {
  switch (kind) {
    case FailureKind::CodeNotFound:
      return "配对码无效或已过期。请让发送方重新创建配对码，再输入新码。";
    case FailureKind::PeerOffline:
      return "对方设备当前不在线。请确认设备已开机、联网并打开 RarorUvud，然后重试。";
    case FailureKind::ServiceUnreachable:
      return "暂时无法连接配对服务。请检查网络，稍后重试。";
    case FailureKind::ConnectTimeout:
      return "连接对方设备超时。请确认双方联网，并检查防火墙或安全软件是否允许 RarorUvud 通信。";
    default:
      return "";
  }
}

std::string_view failure_kind_sentence(FailureKind kind) {
  switch (kind) {
    case FailureKind::Connection:
    case FailureKind::ConnectTimeout:
    case FailureKind::Handshake:
      return "与对方设备的连接中断或超时。详情：{0}";
    case FailureKind::NoSpace:
      return "目标磁盘空间不足。详情：{0}";
    case FailureKind::FolderUnavailable:
      return "接收文件夹不存在或无法写入。详情：{0}";
    case FailureKind::FileUnavailable:
      return "文件不存在、无法读取或在发送期间发生变化。详情：{0}";
    case FailureKind::Declined:
      return "接收方拒绝了这次传输。详情：{0}";
    case FailureKind::CancelledBySender:
    case FailureKind::CancelledByReceiver:
      return "传输已被取消。详情：{0}";
    default:
      return "";
  }
}

Wording failure_with_kind(FailureKind kind, std::string_view detail,
                          std::span<const engine::events::DetailPart> parts) {
  Wording worded = parts.empty() ? Wording::verbatim(std::string(util::trim(detail)))
                                 : worded_detail(detail, parts);
  std::string_view sentence = failure_kind_sentence(kind);
  if (worded.empty()) return {};
  if (sentence.empty()) return worded;
  return Wording::sentence(sentence, std::vector{std::move(worded)});
}

namespace {

// The window's sentences, besides those of the failure kinds, that carry an engine error's
// worded detail as their one value.
constexpr std::string_view kDetailSentences[] = {
    "身份码服务启动失败：{0}",
    "暂存发送失败：{0}",
    "暂存内容打包失败：{0}",
};

struct DetailSentence {
  std::string_view text;
  std::vector<TranslationPlaceholder> placeholders;
};

// The sentences above, then those of the failure kinds in their order, with their placeholders:
// found once, as every status text the window shows is tried against each of them.
const std::vector<DetailSentence>& detail_sentences() {
  static const auto sentences = [] {
    std::vector<DetailSentence> all;
    for (std::string_view sentence : kDetailSentences)
      all.push_back({sentence, translation_placeholders(sentence)});
    for (auto kind = FailureKind::Handshake; kind < FailureKind::Unspecified;
         kind = FailureKind(uint8_t(kind) + 1))
      if (std::string_view sentence = failure_kind_sentence(kind); !sentence.empty())
        all.push_back({sentence, translation_placeholders(sentence)});
    return all;
  }();
  return sentences;
}

// The reason in the language when it is the sentence with a worded detail; nothing when it is not
// the sentence, and the empty text when it is, with a detail this window cannot word.
std::optional<std::string> sentence_for_display(std::string_view language, std::string_view reason,
                                                const DetailSentence& sentence) {
  auto values = match_template(reason, sentence.text, sentence.placeholders);
  if (!values || values->size() != 1) return std::nullopt;
  auto detail = detail_for_display(language, values->front());
  if (!detail) return std::string();
  return ui_format(language, sentence.text, std::vector{std::move(*detail)});
}

}  // namespace

std::string failure_for_display(std::string_view language, std::string_view reason) {
  for (const DetailSentence& sentence : detail_sentences()) {
    auto shown = sentence_for_display(language, reason, sentence);
    if (!shown) continue;
    if (shown->empty()) break;
    return std::move(*shown);
  }
  if (auto detail = detail_for_display(language, reason, true)) return std::move(*detail);
  return ui_text_for_display(language, reason);
}

}  // namespace ui
