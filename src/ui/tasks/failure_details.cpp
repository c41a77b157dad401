// The words of the engine's detail phrases and the detail shown in the window's language.
#include "ui/tasks/failure_details.h"

#include <array>
#include <utility>
#include <vector>

#include "ui/localisation/localisation.h"

namespace ui {

namespace {

constexpr std::string_view kSeparator = "：";

constexpr std::array<std::pair<std::string_view, std::string_view>, 49> kPhraseTexts{{
    {"read_item_body", "读取项目内容"},
    {"write_item_body", "写入项目内容"},
    {"connection_lost", "连接中断"},
    {"timed_out", "超时"},
    {"closed", "连接已关闭"},
    {"closed_by_peer", "被对方关闭：{0}（代码 {1}）"},
    {"peer_transport_error", "对方以传输错误 {0} 关闭了连接"},
    {"handshake_failed", "握手失败"},
    {"transport_error", "传输错误"},
    {"input_file_unavailable", "输入文件不可用：{0}"},
    {"source_file_changed", "发送期间源文件发生变化：{0}"},
    {"send_item_hash", "发送项目校验值"},
    {"open_stream", "打开数据流"},
    {"accept_stream", "接受数据流"},
    {"finish_stream", "结束数据流"},
    {"stream_ended_early", "数据流提前结束"},
    {"verification_timed_out", "等待接收方校验超时"},
    {"gone_before_verification", "接收方在最终校验前断开了连接"},
    {"verdict_timed_out", "等待接收方结果超时"},
    {"approval_timed_out", "等待接收方同意超时"},
    {"gone_during_approval", "等待同意时接收方断开了连接"},
    {"deadline_elapsed", "已超过时限"},
    {"cancelled_by_sender", "发送方取消了传输"},
    {"cancelled_by_receiver", "接收方取消了传输"},
    {"receiver_cancelled", "接收方已取消传输"},
    {"receiver_declined", "接收方拒绝了传输"},
    {"receiver_no_space", "接收方没有足够的可用空间"},
    {"receiver_space_unchecked", "接收方无法检查可用空间"},
    {"sender_gone_during_approval", "等待接收确认时发送方断开了连接"},
    {"commit_file", "保存已校验的文件 {0}"},
    {"create_directory", "创建文件夹 {0}"},
    {"create_receive_directory", "创建接收文件夹 {0}"},
    {"write_receive_directory", "写入接收文件夹 {0}"},
    {"resolve_receive_directory", "查找接收文件夹 {0}"},
    {"open_partial", "打开可续传的部分文件 {0}"},
    {"sync_folder_of", "同步 {0} 所在的文件夹"},
    {"item_incomplete", "项目完成前接收已结束"},
    {"connect", "连接"},
    {"dial", "连接 {0}"},
    {"no_answer_within", "{0} 秒内没有应答"},
    {"no_usable_address", "没有可用的地址"},
    {"connect_sender_room", "连接发送方房间"},
    {"sender_closed_early", "发送方在传输开始前已关闭"},
    {"sender_closed_room", "发送方关闭了房间"},
    {"room_time_passed", "房间的 10 分钟已过"},
    {"receiver_endpoint_closed", "接收端已关闭"},
    {"relay_closed", "中继连接已关闭"},
    {"relay_closed_by_peer", "中继连接被另一端关闭"},
    {"incoming_handshake", "传入连接握手"},
}};

std::vector<std::string_view> pieces_of(std::string_view detail) {
  std::vector<std::string_view> pieces;
  while (true) {
    size_t at = detail.find(kSeparator);
    pieces.push_back(detail.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    detail.remove_prefix(at + kSeparator.size());
  }
}

// The phrase text the candidate is, filled in, translated; nothing when it is none of them.
std::optional<std::string> phrase_shown(std::string_view language, std::string_view candidate) {
  for (const auto& [code, text] : kPhraseTexts) {
    if (translation_placeholders(text).empty()) {
      if (candidate == text) return ui_text(language, text);
      continue;
    }
    auto values = match_template(candidate, text);
    if (!values) continue;
    bool filled = true;
    for (const auto& value : *values) filled = filled && !value.empty();
    if (filled) return ui_format(language, text, *values);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> detail_phrase_text(std::string_view code) {
  for (const auto& [known, text] : kPhraseTexts)
    if (known == code) return text;
  return std::nullopt;
}

std::string worded_detail(std::string_view chain,
                          std::span<const engine::events::DetailPart> parts) {
  if (parts.empty()) return std::string(chain);
  std::string worded;
  for (const auto& part : parts) {
    if (!worded.empty()) worded += kSeparator;
    if (part.code.empty()) {
      worded += part.text;
      continue;
    }
    auto text = detail_phrase_text(part.code);
    if (!text) return std::string(chain);
    worded += format_translation(*text, part.values);
  }
  return worded;
}

std::optional<std::string> detail_for_display(std::string_view language, std::string_view detail,
                                              bool from_start) {
  const auto pieces = pieces_of(detail);
  const std::string separator = ui_text(language, kSeparator);
  std::string shown;
  bool known = false;
  for (size_t i = 0; i < pieces.size();) {
    if (i) shown += separator;
    // The fewest pieces that make a phrase: a value may hold the separator itself.
    std::string candidate;
    std::optional<std::string> phrase;
    size_t end = i;
    while (!phrase && end < pieces.size()) {
      if (end > i) candidate += kSeparator;
      candidate += pieces[end++];
      phrase = phrase_shown(language, candidate);
    }
    if (phrase) {
      known = true;
      shown += *phrase;
      i = end;
    } else {
      if (from_start && i == 0) return std::nullopt;
      shown += pieces[i++];
    }
  }
  if (!known) return std::nullopt;
  return shown;
}

}  // namespace ui
