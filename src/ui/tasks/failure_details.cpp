// The words of the engine's detail phrases and the detail shown in the window's language.
#include "ui/tasks/failure_details.h"

#include <array>
#include <utility>
#include <vector>

#include "ui/localisation/localisation.h"
#include "util/encoding.h"

namespace ui {

namespace {

// Some phrase texts below hold this full-width colon themselves, so a split at it can cut through
// a phrase; `detail_for_display` puts such pieces together again.
constexpr std::string_view kSeparator = "：";

// Order matters to `phrase_shown`, which takes the first entry that fits: the broad "{0} 失败"
// stands last and gets only what no earlier text took. Keep the array's size equal to the number
// of entries: a larger size would leave pairs with an empty code and text, and an empty piece
// would then pass as a known phrase.
constexpr std::array<std::pair<std::string_view, std::string_view>, 92> kPhraseTexts{{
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
    {"rendezvous_url_scheme", "服务器地址必须以 http:// 或 https:// 开头：{0}"},
    {"build_http_client", "准备服务连接"},
    {"identity_offline", "身份码 {0} 不在线（{1} 秒前在线）"},
    {"identity_not_found", "找不到身份码 {0}"},
    {"identity_taken", "身份码 {0} 已被占用"},
    {"identity_unreachable", "无法连接身份码服务（{0}）"},
    {"rendezvous_unreachable", "无法连接配对服务（{0}）"},
    {"room_not_found", "房间 {0} 不存在或已过期（房间保留 10 分钟）"},
    {"no_current_ticket", "身份码服务没有返回对方当前的连接信息"},
    {"ticket_other_endpoint", "身份码服务返回了另一台设备的连接信息"},
    {"failed_after_attempts", "{0} 尝试 {1} 次后失败"},
    {"failed_on_backup", "{0} 在备用服务上失败"},
    {"query_staging_capabilities", "查询服务器暂存功能"},
    {"capabilities_request_failed", "暂存功能查询失败"},
    {"create_private_staging_folder", "创建私有暂存文件夹"},
    {"staging_zip_failed", "暂存包打包失败"},
    {"staging_extractor_failed", "暂存包解包失败"},
    {"inspect_file_for_staging", "检查要暂存的文件"},
    {"inspect_staging_source", "检查要暂存的项目 {0}"},
    {"read_staging_package_source", "读取要暂存的项目 {0}"},
    {"create_staging_zip", "创建临时暂存包"},
    {"serialize_staging_metadata", "写入暂存信息"},
    {"open_staging_source", "打开要暂存的源文件"},
    {"create_encrypted_staging_file", "创建加密的暂存文件"},
    {"create_staging_cipher", "准备暂存文件加密"},
    {"read_staging_source", "读取要暂存的源文件"},
    {"write_encrypted_staging_file", "写入加密的暂存文件"},
    {"staging_source_changed", "源文件在加密期间发生变化"},
    {"receiver_key_invalid", "接收方的设备标识不是有效的 Ed25519 公钥"},
    {"request_staging_upload", "申请暂存上传位置"},
    {"staging_upload_request_failed", "暂存上传申请失败"},
    {"invalid_staging_upload_response", "暂存上传的服务器应答无效"},
    {"upload_staging_file", "上传加密的暂存文件"},
    {"encrypted_upload_failed", "加密暂存文件上传失败"},
    {"confirm_staging_upload", "确认暂存上传"},
    {"staging_confirmation_failed", "暂存上传确认失败"},
    {"read_staging_folder", "读取要暂存的文件夹 {0}"},
    {"lan_only_no_room", "仅局域网模式无法创建互联网配对房间，请改用局域网设备发现"},
    {"lan_only_no_remote_room", "仅局域网模式无法通过远程配对房间接收，请改用局域网设备发现"},
    {"lan_only_no_code", "仅局域网模式无法查找远程配对码，请选择在局域网中发现的设备"},
    {"identity_changed", "已配对设备的身份已变化，请重新验证接收码"},
    {"no_files_selected", "发送方没有选择任何文件"},
    {"call_failed", "{0} 失败"},
}};

// Splits at each separator and keeps empty pieces: "a：" gives "a" and "", and an empty detail
// gives one empty piece, so the result never has zero entries. The pieces are views into the
// caller's text, which must outlive them.
std::vector<std::string_view> pieces_of(std::string_view detail) {
  std::vector<std::string_view> pieces;
  while (true) {
    size_t at = detail.find(kSeparator);
    pieces.push_back(detail.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    // The separator is several bytes long in UTF-8, so its whole size is skipped, not one char.
    detail.remove_prefix(at + kSeparator.size());
  }
}

// The placeholders of each phrase text, in the table's order: every text the window shows may be
// matched against all of them.
const std::vector<std::vector<TranslationPlaceholder>>& phrase_placeholders() {
  // Built on the first call and kept for the life of the process. Entry i belongs to
  // `kPhraseTexts[i]`, which `phrase_shown` relies on.
  static const auto found = [] {
    std::vector<std::vector<TranslationPlaceholder>> all;
    for (const auto& [code, text] : kPhraseTexts) all.push_back(translation_placeholders(text));
    return all;
  }();
  return found;
}

// The phrase text the candidate is, filled in, translated; nothing when it is none of them.
std::optional<std::string> phrase_shown(std::string_view language, std::string_view candidate) {
  const auto& placeholders = phrase_placeholders();
  for (size_t i = 0; i < kPhraseTexts.size(); ++i) {
    const std::string_view text = kPhraseTexts[i].second;
    if (placeholders[i].empty()) {
      // A text without placeholders must equal the candidate in full, so "连接" does not take
      // "连接中断".
      if (candidate == text) return ui_text(language, text);
      continue;
    }
    auto values = match_template(candidate, text, placeholders[i]);
    if (!values) continue;
    bool filled = true;
    for (const auto& value : *values) filled = filled && !value.empty();
    // A match that leaves a value empty is passed over and the search goes on with the later
    // entries. The values go into the translated text unchanged.
    if (filled) return ui_format(language, text, *values);
  }
  return std::nullopt;
}

}  // namespace

// Looks the code up by a walk of the table. The view returned points at a string literal, so it
// stays valid for the whole run.
std::optional<std::string_view> detail_phrase_text(std::string_view code) {
  for (const auto& [known, text] : kPhraseTexts)
    if (known == code) return text;
  return std::nullopt;
}

Wording worded_detail(std::string_view chain, std::span<const engine::events::DetailPart> parts) {
  // Without parts there is nothing to translate, so the trimmed chain is kept word for word.
  if (parts.empty()) return Wording::verbatim(std::string(util::trim(chain)));
  std::vector<Wording> worded;
  for (const auto& part : parts) {
    if (part.code.empty()) {
      worded.push_back(Wording::verbatim(part.text));
      continue;
    }
    auto text = detail_phrase_text(part.code);
    // One unknown code drops the parts worded so far and returns the whole chain, so a detail is
    // never shown with a part left out.
    if (!text) return Wording::verbatim(std::string(util::trim(chain)));
    std::vector<Wording> values;
    // Values such as paths or addresses are kept verbatim; only the phrase around them is
    // translated when shown.
    for (const auto& value : part.values) values.push_back(Wording::verbatim(value));
    worded.push_back(Wording::sentence(*text, std::move(values)));
  }
  return Wording::joined(std::move(worded));
}

// Walks the pieces from the left, joining them until they form a phrase. "输入文件不可用：x.txt" splits in
// two; the first piece alone fits nothing, but both together fit "输入文件不可用：{0}" with the value
// "x.txt". In "foo：连接中断" no run starting at "foo" fits, so "foo" is copied as it is and the walk
// resumes at "连接中断".
std::optional<std::string> detail_for_display(std::string_view language, std::string_view detail,
                                              bool from_start) {
  const auto pieces = pieces_of(detail);
  // Used only between the pieces of the output. Candidates are joined with the source separator
  // instead, since they are matched against the source texts.
  const std::string separator = ui_text(language, kSeparator);
  std::string shown;
  bool known = false;
  for (size_t i = 0; i < pieces.size();) {
    if (i) shown += separator;
    // The fewest pieces that make a phrase: a value may hold the separator itself.
    std::string candidate;
    std::optional<std::string> phrase;
    size_t end = i;
    // Stops at the first run that fits, so a value holding the separator may end early: with
    // "输入文件不可用：a：b" the value is "a", and "b" is handled next as a piece of its own.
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
      // Only the first piece is held to this: once a phrase has opened the detail, later unknown
      // pieces are copied as usual.
      if (from_start && i == 0) return std::nullopt;
      // Only one piece is given up, not the whole run tried, so a phrase that starts at the next
      // piece is still found.
      shown += pieces[i++];
    }
  }
  // Without a known phrase the result would be the old text with at most its separators changed;
  // returning nothing lets `failure_for_display` try its other ways of showing the reason.
  if (!known) return std::nullopt;
  return shown;
}

}  // namespace ui
