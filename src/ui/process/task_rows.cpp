#include "ui/process/task_rows.h"

#include "util/utf8.h"

namespace ui {
namespace {

// The path's last component as the file system names it: trailing "/" and "." steps do not count,
// and a path ending in ".." (or a root, or nothing) has none.
std::optional<std::string_view> last_component(std::string_view path) {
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

}  // namespace

std::string task_item_name(ContentKind kind, std::string_view path) {
  if (kind == ContentKind::Text) return "文本消息";
  if (kind == ContentKind::Image) return "剪贴板图片";
  auto name = last_component(path);
  return utf8::to_valid(name ? *name : path);
}

void set_transfer_activity_status(AppState& state, std::string_view group,
                                  const std::string& text) {
  for (auto& [key, session] : state.sessions)
    if (session.group == group) session.activity_text = text;
}

void toggle_task_expansion(std::unordered_set<std::string>& expanded, const std::string& group) {
  if (expanded.erase(group)) return;
  expanded.clear();
  expanded.insert(group);
}

}  // namespace ui
