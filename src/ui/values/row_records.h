// Row records of the windows' list models: plain values whose field names are the model roles.
// A `state` holds a `ui::TaskStatus` and a `route` a `ui::TransferRoute`, as numbers the markup
// compares with `TaskState` and `Route` values.
#pragma once

#include <QImage>
#include <QString>

// Each table lists a record's fields in alphabetical order as F(type, name).
#define KZ_TRANSFER_ROW_FIELDS(F) \
  F(bool, can_expand)             \
  F(bool, can_open_location)      \
  F(QString, completed_count)     \
  F(QString, detail)              \
  F(int, detail_height)           \
  F(QString, direction)           \
  F(bool, expanded)               \
  F(bool, counts_items)           \
  F(float, fraction_done)         \
  F(QString, id)                  \
  F(int, item_count)              \
  F(QString, method)              \
  F(QString, partner_name)        \
  F(QString, path)                \
  F(QString, progress_text)       \
  F(float, progress_total)        \
  F(QString, remaining_count)     \
  F(QString, remaining_time)      \
  F(int, route)                   \
  F(bool, show_progress)          \
  F(QString, speed)               \
  F(QString, started_at)          \
  F(int, state)                   \
  F(QString, state_icon)          \
  F(QString, status)              \
  F(QString, summary)             \
  F(QString, total_count)

#define KZ_TRANSFER_ITEM_ROW_FIELDS(F) \
  F(bool, can_open)                    \
  F(QString, detail)                   \
  F(float, fraction_done)              \
  F(bool, has_shell_icon)              \
  F(QString, kind)                     \
  F(QString, name)                     \
  F(QString, path)                     \
  F(QImage, preview)                   \
  F(bool, preview_shown)               \
  F(QString, progress_percent)         \
  F(int, row_height)                   \
  F(QString, row_id)                   \
  F(QImage, shell_icon)                \
  F(int, state)                        \
  F(QString, state_icon)               \
  F(QString, status)                   \
  F(QString, status_note)

#define KZ_HISTORY_ROW_FIELDS(F) \
  F(bool, can_expand)            \
  F(bool, can_retry)             \
  F(int, details_height)         \
  F(QString, direction)          \
  F(QString, direction_text)     \
  F(bool, expanded)              \
  F(QString, group_label)        \
  F(QString, id)                 \
  F(QString, kind_label)         \
  F(QString, method)             \
  F(int, route)                  \
  F(bool, selected)              \
  F(QString, status)             \
  F(QString, status_text)        \
  F(QString, summary)            \
  F(QString, time_text)          \
  F(bool, time_with_date)        \
  F(QString, title)

#define KZ_HISTORY_DETAIL_ROW_FIELDS(F) \
  F(bool, file_missing)                 \
  F(QString, file_summary)              \
  F(bool, has_preview_image)            \
  F(bool, has_shell_icon)               \
  F(QString, kind)                      \
  F(QString, name)                      \
  F(QString, note)                      \
  F(QString, path)                      \
  F(QImage, preview_image)              \
  F(int, row_height)                    \
  F(QImage, shell_icon)                 \
  F(bool, show_divider)                 \
  F(QString, text_content)

#define KZ_HISTORY_IMAGE_PREVIEW_ROW_FIELDS(F) \
  F(QString, path)                             \
  F(QImage, thumbnail)

#define KZ_DEVICE_ROW_FIELDS(F) \
  F(QString, detail)            \
  F(bool, favorite)             \
  F(QString, icon_key)          \
  F(bool, is_remote)            \
  F(QString, key)               \
  F(bool, needs_repair)         \
  F(QString, nickname)          \
  F(bool, online)               \
  F(bool, pairing_code_room)    \
  F(bool, reachable)            \
  F(bool, selected)             \
  F(QString, status_text)       \
  F(bool, waiting)

#define KZ_INCOMING_REQUEST_ROW_FIELDS(F) \
  F(bool, accepting)                      \
  F(QString, action_label)                \
  F(bool, approvable)                     \
  F(QString, id)                          \
  F(QString, peer_name)                   \
  F(bool, pending_action)                 \
  F(QString, status_text)                 \
  F(QString, summary)

#define KZ_ATTACHMENT_ROW_FIELDS(F) \
  F(int, index)                     \
  F(QString, info)                  \
  F(bool, is_icon_set)              \
  F(QString, kind)                  \
  F(QString, name)                  \
  F(QString, path)                  \
  F(QImage, type_icon)

#define KZ_CLIPBOARD_PREVIEW_ROW_FIELDS(F) \
  F(int, index)                            \
  F(QImage, thumbnail)

#define KZ_RELAY_ROW_FIELDS(F) F(QString, url)

#define KZ_ANNOUNCEMENT_LINK_ROW_FIELDS(F) \
  F(QString, label)                        \
  F(QString, url)

#define KZ_ROW_MEMBER(type, name) type name{};
#define KZ_ROW_VISIT(type, name) visit(#name, row.name);
#define KZ_ROW_VISIT_PAIR(type, name) visit(#name, a.name, b.name);
#define KZ_ROW_COUNT(type, name) +1

// A record: its fields, value equality (strings by content, numbers by value, images by the
// image's own equality) and visitors over (field name, value) and over the fields of two rows
// side by side, in declaration order.
#define KZ_DECLARE_ROW(Record, FIELDS)                                                 \
  struct Record {                                                                      \
    FIELDS(KZ_ROW_MEMBER)                                                              \
    static constexpr int field_count = 0 FIELDS(KZ_ROW_COUNT);                         \
    bool operator==(const Record&) const = default;                                    \
    template <class Row, class Visit>                                                  \
    static void for_each_field(Row& row, Visit&& visit) {                              \
      FIELDS(KZ_ROW_VISIT)                                                             \
    }                                                                                  \
    template <class Visit>                                                             \
    static void for_each_field_pair(const Record& a, const Record& b, Visit&& visit) { \
      FIELDS(KZ_ROW_VISIT_PAIR)                                                        \
    }                                                                                  \
  };

namespace ui {

KZ_DECLARE_ROW(TransferRow, KZ_TRANSFER_ROW_FIELDS)
KZ_DECLARE_ROW(TransferItemRow, KZ_TRANSFER_ITEM_ROW_FIELDS)
KZ_DECLARE_ROW(HistoryRow, KZ_HISTORY_ROW_FIELDS)
KZ_DECLARE_ROW(HistoryDetailRow, KZ_HISTORY_DETAIL_ROW_FIELDS)
KZ_DECLARE_ROW(HistoryImagePreviewRow, KZ_HISTORY_IMAGE_PREVIEW_ROW_FIELDS)
KZ_DECLARE_ROW(DeviceRow, KZ_DEVICE_ROW_FIELDS)
KZ_DECLARE_ROW(IncomingRequestRow, KZ_INCOMING_REQUEST_ROW_FIELDS)
KZ_DECLARE_ROW(AttachmentRow, KZ_ATTACHMENT_ROW_FIELDS)
KZ_DECLARE_ROW(ClipboardPreviewRow, KZ_CLIPBOARD_PREVIEW_ROW_FIELDS)
KZ_DECLARE_ROW(RelayRow, KZ_RELAY_ROW_FIELDS)
KZ_DECLARE_ROW(AnnouncementLinkRow, KZ_ANNOUNCEMENT_LINK_ROW_FIELDS)

}  // namespace ui
