// The rows of the Send page's list models: one row per send-list item that is not a pasted image,
// and one thumbnail row per pasted image; `index` is the item's place in the whole list.
#pragma once

#include <string>
#include <vector>

#include "ui/values/attachment.h"
#include "ui/values/row_records.h"

namespace ui {

std::vector<AttachmentRow> attachment_rows(const std::vector<Attachment>& items,
                                           const std::string& language);
std::vector<ClipboardPreviewRow> clipboard_preview_rows(const std::vector<Attachment>& items);

}  // namespace ui
