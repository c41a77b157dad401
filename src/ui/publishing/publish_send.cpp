// The Send page's list values and the folder-filter values of the Send and Settings pages.
#include <QStringList>

#include <filesystem>
#include <limits>

#include "ui/composer/filter_schemes.h"
#include "ui/composer/send_list.h"
#include "ui/localisation/localisation.h"
#include "ui/publishing/publish.h"
#include "ui/values/format.h"
#include "ui/values/qt_values.h"
#include "ui/values/send_rows.h"
#include "ui/windows/list_model.h"
#include "util/saturating.h"

namespace ui {

namespace {

using util::saturating_add;

// A folder counts what its scan found (nothing until it reports); anything else is measured.
uint64_t shown_size(const Attachment& item) {
  // An unscanned folder counts as 0 bytes, so the totals grow when its scan reports. Other items
  // are measured on each call.
  if (item.is_folder()) return item.folder_stats ? item.folder_stats->bytes : 0;
  return path_size(item.path);
}

}  // namespace

// row.index is the position in `items`, not in the returned rows. Images are skipped, so text,
// image, file gives rows with index 0 and 2.
std::vector<AttachmentRow> attachment_rows(const std::vector<Attachment>& items,
                                           const std::string& language) {
  std::vector<AttachmentRow> rows;
  for (size_t i = 0; i < items.size(); ++i) {
    const Attachment& item = items[i];
    if (item.kind == ContentKind::Image) continue;
    AttachmentRow row;
    row.index = capped(i);
    // A text item gets fixed labels and leaves before the path is looked at.
    if (item.kind == ContentKind::Text) {
      row.kind = "text";
      row.name = qt(ui_text(language, "文本消息"));
      row.info = qt(ui_text(language, "文本内容"));
      rows.push_back(std::move(row));
      continue;
    }
    // With an error code, is_directory answers false instead of throwing when the path is gone or
    // unreadable, and an item not added as a folder then shows as a file.
    std::error_code error;
    const bool directory = std::filesystem::is_directory(item.path, error);
    row.name = qt(attachment_name(item));
    row.path = qt(item.path);
    // A scan that found 3 folders shows 2. The guard keeps a scan of 0 at 0, where the unsigned
    // subtraction would wrap.
    if (item.is_folder()) {
      row.kind = "folder";
      // The folders inside it, as History counts them: the scan counts the folder itself too.
      row.info = item.folder_stats
                     ? qt(translated(language, "共 {0} 个文件夹，{1} 个文件",
                                     {std::to_string(item.folder_stats->folders > 0
                                                         ? item.folder_stats->folders - 1
                                                         : 0),
                                      std::to_string(item.folder_stats->files)}))
                     : qt(ui_text(language, "正在统计…"));
    } else {
      // An item that was not added as a folder but is a directory on disk still gets the folder
      // kind, with a measured size instead of scan counts.
      row.kind = directory ? "folder" : "file";
      row.info = qt(format_bytes(path_size(item.path)));
    }
    if (item.icon && !item.icon->isNull()) row.type_icon = *item.icon;
    // Tells the page whether type_icon can be drawn; it stays false when the item has no icon or a
    // null one.
    row.is_icon_set = !row.type_icon.isNull();
    rows.push_back(std::move(row));
  }
  return rows;
}

// Takes exactly the images that attachment_rows leaves out, with the same numbering: in text,
// image, file the preview has index 1. An image without an icon gets a null QImage but keeps its
// place.
std::vector<ClipboardPreviewRow> clipboard_preview_rows(const std::vector<Attachment>& items) {
  std::vector<ClipboardPreviewRow> rows;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind != ContentKind::Image) continue;
    rows.push_back({capped(i), items[i].icon.value_or(QImage())});
  }
  return rows;
}

// Makes one walk over the attachments for all the totals, then fills both list models from the
// same vector, so their indexes refer to the same positions.
void publish_send_list(AppWindow& window, AppState& state, const std::string& language) {
  size_t images = 0, files = 0, folders = 0;
  // Files as the request counts them: those listed and those in the counted folders.
  uint64_t listed_files = 0;
  // all_bytes includes the images and other_bytes does not: an image of 1000 bytes and a file of
  // 500 give 1500 in the footer and 500 in the attachment summary. The sums stop at the largest
  // value instead of wrapping.
  uint64_t all_bytes = 0, other_bytes = 0;
  for (const auto& item : state.attachments) {
    const uint64_t size = shown_size(item);
    all_bytes = saturating_add(all_bytes, size);
    if (item.kind == ContentKind::Image) {
      ++images;
      continue;
    }
    other_bytes = saturating_add(other_bytes, size);
    // `files` counts only files listed on their own, while listed_files also takes in those inside
    // scanned folders. One file and a folder holding 10 give 1 and 11.
    if (item.kind == ContentKind::File) {
      ++files;
      listed_files = saturating_add(listed_files, 1);
    }
    if (item.kind == ContentKind::Folder) {
      ++folders;
      // Before its scan reports, a folder raises the folder count but adds no files.
      if (item.folder_stats) listed_files = saturating_add(listed_files, item.folder_stats->files);
    }
  }
  window.set_clipboard_image_count(capped(images));
  window.set_send_item_count(capped(state.attachments.size()));
  window.set_send_file_count(capped(files));
  window.set_send_folder_count(capped(folders));
  window.set_footer_send_summary(
      qt(translated(language, "共 {0} 项 · 约 {1}",
                    {std::to_string(state.attachments.size()), format_bytes(all_bytes)})));
  update_model(*state.models.clipboard_previews, clipboard_preview_rows(state.attachments));
  window.set_attachment_summary(
      qt(translated(language, "已添加 {0} 个文件，共 {1}",
                    {std::to_string(listed_files), format_bytes(other_bytes)})));
  update_model(*state.models.attachments, attachment_rows(state.attachments, language));
}

namespace {

QStringList labels_of(const std::vector<FilterProfileRow>& rows) {
  QStringList labels;
  for (const auto& row : rows) labels.push_back(qt(row.second));
  return labels;
}

// The scheme lists are replaced whole, so they are written only when a label changed.
bool replace_labels(std::vector<std::string>& published,
                    const std::vector<FilterProfileRow>& rows) {
  // Compares with the labels published last and remembers the new ones. A true result obliges the
  // caller to write the list, because the next call will take it as published. A new order counts
  // as a change too.
  std::vector<std::string> labels;
  for (const auto& row : rows) labels.push_back(row.second);
  if (labels == published) return false;
  published = std::move(labels);
  return true;
}

std::string filter_summary(const AppState& state, const std::string& language) {
  const auto& result = state.folder_preview_result;
  // A result counts only if it answers the latest request. With the counter at 5, a result for
  // request 4 is stale and the page says it is still calculating.
  if (!result || result->request_id != state.folder_preview_counter->load())
    return ui_text(language, "正在计算过滤结果…");
  // Both tests are needed: with no scheme selected there can still be active rules, and then the
  // excluded files are reported as usual.
  if (state.setting("folderFilterSelected") == "none" && active_folder_filter(state).empty())
    return ui_text(language, "未使用过滤规则，文件夹内的文件会全部发送。");
  if (result->files_excluded == 0) return ui_text(language, "没有文件被排除。");
  return translated(language, "已排除 {0} 个文件 · {1}",
                    {std::to_string(result->files_excluded), format_bytes(result->bytes_excluded)});
}

}  // namespace

// The lists are written before the selected labels, so a label set below is already among its
// choices.
void publish_folder_filters(AppWindow& window, AppState& state, const std::string& language) {
  const auto custom = saved_filter_profiles(state);
  const auto send_rows = filter_profile_rows(language, custom);
  if (replace_labels(state.published_filter_profiles, send_rows))
    window.set_folder_filter_profiles(labels_of(send_rows));
  const auto editor_rows = filter_editor_profile_rows(language, custom);
  if (replace_labels(state.published_editor_profiles, editor_rows))
    window.set_folder_filter_editor_profiles(labels_of(editor_rows));

  const QString send_label =
      qt(filter_profile_label(language, state.setting("folderFilterSelected"), custom));
  // Compared with what the window holds now, not with a remembered copy, so a selection that
  // differs from the setting is put back and an equal one is not written again.
  if (window.get_folder_filter_profile() != send_label)
    window.set_folder_filter_profile(send_label);
  // The editor's selection is a setting of its own, apart from the one used for sending, and it
  // also decides which saved rules the draft is compared with below.
  const std::string editor = state.setting("folderFilterEditorSelected");
  const QString editor_label = qt(filter_profile_label(language, editor, custom));
  if (window.get_folder_filter_editor_profile() != editor_label)
    window.set_folder_filter_editor_profile(editor_label);

  // The fields show the draft, which may hold edits that are not saved yet.
  const FolderFilterDraft& draft = state.folder_filter_draft;
  window.set_folder_filter_excluded_folders(qt(draft.folders));
  window.set_folder_filter_excluded_extensions(qt(draft.extensions));
  window.set_folder_filter_patterns(qt(draft.patterns));
  auto built_in = built_in_filter_profile(editor);
  // Built-in schemes bring their own rules; any other key is looked up among the saved profiles.
  const FolderFilterRules saved = built_in ? built_in->rules : filter_profile_rules(state, editor);
  // Compares contents, so undoing an edit by hand clears the flag again.
  window.set_folder_filter_modified(!(draft.rules == saved));
  // The key's prefix alone decides this, so it holds for any key that starts with "custom:".
  window.set_folder_filter_custom_selected(editor.starts_with("custom:"));
  window.set_folder_filter_summary(qt(filter_summary(state, language)));
}

}  // namespace ui
