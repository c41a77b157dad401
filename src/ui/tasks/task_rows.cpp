/*
 * Supplies the names, titles and icon words that task rows show, and updates the activity text and
 * expansion state behind them. Titles are built and recognised from one shared source pattern, and
 * peer names are resolved through the favourites in AppState.
 */
#include "ui/tasks/task_rows.h"

#include <algorithm>
#include <cctype>

#include "ui/localisation/localisation.h"
#include "util/utf8.h"

namespace ui {
namespace {

// The path's last component as the file system names it: trailing "/" and "." steps do not count,
// and a path ending in ".." (or a root, or nothing) has none.
std::optional<std::string_view> last_component(std::string_view path) {
  // Each pass strips one trailing piece: "a/b/./" becomes "a/b/.", then "a/b", which gives "b". A
  // path of slashes alone ends up empty and has no name.
  while (!path.empty()) {
    if (path.back() == '/') {
      path.remove_suffix(1);
    } else if (path == ".") {
      return std::nullopt;
    } else if (path.ends_with("/.")) {
      path.remove_suffix(2);
    } else {
      break;
    }
  }
  if (path.empty()) return std::nullopt;
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name == "..") return std::nullopt;
  return name;
}

constexpr std::string_view kFromPeer = "来自：{}";

}  // namespace

std::string from_peer_title(const std::string& peer) {
  return format_translation(kFromPeer, std::vector{peer});
}

bool is_from_peer_title(std::string_view title) {
  // Compares only the text before "{}", so it recognises the source form of a title and not a
  // translated one.
  return title.starts_with(kFromPeer.substr(0, kFromPeer.find("{}")));
}

bool is_endpoint_id(std::string_view name) {
  if (name.size() != 64) return false;
  for (char c : name)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

std::string peer_name_for_id(const AppState& state, std::string_view name) {
  if (!is_endpoint_id(name)) return std::string(name);
  // Ids are compared without regard to letter case. A favourite with an empty alias is skipped,
  // since it offers no name to show.
  for (const auto& [code, favorite] : state.favorites)
    if (!favorite.alias.empty() && favorite.endpoint_id.size() == name.size() &&
        std::equal(name.begin(), name.end(), favorite.endpoint_id.begin(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
      return favorite.alias;
  return "未知设备";
}

std::string transfer_state_icon(TaskStatus status) {
  if (status == TaskStatus::Complete) return "success";
  if (status == TaskStatus::Failed || status == TaskStatus::Declined) return "failed";
  if (is_busy(status)) return "transferring";
  // Any status that is neither finished as above nor busy ends here.
  return "waiting";
}

std::string task_item_name(ContentKind kind, std::string_view path) {
  if (kind == ContentKind::Text) return "文本消息";
  if (kind == ContentKind::Image) return "剪贴板图片";
  auto name = last_component(path);
  // A path without a last component, such as "..", is shown whole. File names may hold bytes that
  // are not UTF-8, hence the conversion.
  return utf8::to_valid(name ? *name : path);
}

void set_transfer_activity_status(AppState& state, std::string_view group, const Wording& text) {
  for (auto& [key, session] : state.sessions)
    if (session.group == group) session.activity_text = text;
}

void toggle_task_expansion(std::unordered_set<std::string>& expanded, const std::string& group) {
  // erase returns the number removed, so an expanded group collapses here and the function stops
  // before expanding it again.
  if (expanded.erase(group)) return;
  expanded.clear();
  expanded.insert(group);
}

}  // namespace ui
