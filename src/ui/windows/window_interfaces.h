// The interface tables of the five windows: every property the glue reads or writes and every
// callback the markup raises. The window classes, their accessors and the markup checks are all
// generated from these tables, so the markup's root and the glue cannot drift apart.
//
//   P(type, name)                    property the glue reads and writes (get_name / set_name)
//   R(type, name)                    property the window computes itself (get_name only)
//   V(name, (params), (args))        notification callback (on_name / invoke_name)
//   Q(name, type, (params), (args))  value-returning callback, called by the markup synchronously
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

#include "ui/windows/list_model.h"

namespace ui {

using TransferList = std::shared_ptr<TransferModel>;
using TransferItemList = std::shared_ptr<TransferItemModel>;
using HistoryList = std::shared_ptr<HistoryModel>;
using HistoryDetailList = std::shared_ptr<HistoryDetailModel>;
using HistoryImagePreviewList = std::shared_ptr<HistoryImagePreviewModel>;
using DeviceList = std::shared_ptr<DeviceModel>;
using IncomingRequestList = std::shared_ptr<IncomingRequestModel>;
using AttachmentList = std::shared_ptr<AttachmentModel>;
using ClipboardPreviewList = std::shared_ptr<ClipboardPreviewModel>;
using RelayList = std::shared_ptr<RelayModel>;
using AnnouncementLinkList = std::shared_ptr<AnnouncementLinkModel>;

}  // namespace ui

// Nothing is declared until a user passes macros for P and R; the rows carry no separators, so
// those macros supply their own semicolons. P(int, image_count), for example, stands for
// get_image_count and set_image_count. Expand the table where DeviceList and the other ui aliases
// are visible. Every row but the last ends in a backslash, and a // comment between rows would
// swallow all rows after it, because lines are spliced before comments are removed. Fields such as
// attempts, probe_secs and send_bind_port are strings, so they can hold empty or half-typed text
// and their reader has to parse them.
#define KZ_APP_WINDOW_PROPERTIES(P, R)               \
  R(QColor, accent_color)                            \
  R(QColor, accent_color_dark)                       \
  R(QColor, accent_color_tint)                       \
  P(QString, accent_theme)                           \
  P(QString, theme)                                  \
  R(bool, dark_mode)                                 \
  R(QColor, secondary_color)                         \
  R(QColor, surface_color)                           \
  P(QString, language)                               \
  P(QString, language_preference)                    \
  P(QString, app_version)                            \
  P(QString, current_page)                           \
  P(int, active_send_count)                          \
  P(int, active_receive_count)                       \
  P(bool, has_tasks)                                 \
  P(bool, has_failed_tasks)                          \
  P(int, transfer_task_count)                        \
  P(bool, task_window_visible)                       \
  R(double, task_button_anchor_x)                    \
  R(double, task_button_anchor_y)                    \
  P(QString, footer_history_summary)                 \
  P(QString, footer_request_summary)                 \
  P(QString, footer_send_summary)                    \
  P(QString, last_status)                            \
  P(QString, error_message)                          \
  P(QString, toast_text)                             \
  P(bool, server_backup_active)                      \
  P(bool, server_unavailable)                        \
  P(int, primary_server_state)                       \
  P(int, backup_server_state)                        \
  P(bool, main_drop_hover)                           \
  P(bool, tray_supported)                            \
  P(QString, close_action)                           \
  P(bool, discovering_devices)                       \
  R(double, discovery_angle)                         \
  P(AttachmentList, attachments)                     \
  P(QString, attachment_summary)                     \
  P(ClipboardPreviewList, clipboard_previews)        \
  P(int, clipboard_image_count)                      \
  P(QString, send_text)                              \
  P(int, send_text_bytes)                            \
  P(int, send_item_count)                            \
  P(int, send_file_count)                            \
  P(int, send_folder_count)                          \
  P(bool, send_quick_guide_dismissed)                \
  P(bool, send_enabled)                              \
  P(bool, direct_send_enabled)                       \
  P(QString, selected_device_name)                   \
  P(QString, device_group)                           \
  P(QString, folder_filter_profile)                  \
  P(QStringList, folder_filter_profiles)             \
  P(DeviceList, favorite_devices)                    \
  P(DeviceList, favorite_devices_online)             \
  P(DeviceList, favorite_devices_offline)            \
  P(DeviceList, other_devices)                       \
  P(DeviceList, devices_via_code)                    \
  P(bool, open_code_session)                         \
  P(QString, active_remote_name)                     \
  P(bool, remote_session_ready)                      \
  P(bool, lan_peer_reachable)                        \
  P(int, pairing_code_limit)                         \
  P(int, pairing_codes_active)                       \
  P(bool, staging_usable)                            \
  P(bool, staging_required)                          \
  P(bool, staging_choice_available)                  \
  P(bool, staging_in_progress)                       \
  P(int, staging_sent_percent)                       \
  P(QString, staging_work_status)                    \
  P(QString, staging_terms)                          \
  P(bool, staging_quick_guide_dismissed)             \
  P(bool, staging_menu_open)                         \
  P(IncomingRequestList, incoming_requests)          \
  P(bool, recv_service_running)                      \
  P(QString, recv_service_note)                      \
  P(QString, recv_text)                              \
  P(QString, remote_receive_code)                    \
  P(bool, remote_receive_ready)                      \
  P(QString, recv_code)                              \
  P(bool, recv_code_valid)                           \
  P(HistoryList, history_items)                      \
  P(HistoryDetailList, history_details)              \
  P(HistoryImagePreviewList, history_image_previews) \
  P(QString, history_filter)                         \
  P(QString, history_search)                         \
  P(bool, history_management)                        \
  P(int, history_total_count)                        \
  P(int, selected_history_count)                     \
  P(bool, all_visible_history_selected)              \
  P(bool, show_history_delete_dialog)                \
  P(bool, history_delete_all)                        \
  P(int, history_delete_count)                       \
  P(bool, show_receive_pairing_dialog)               \
  P(bool, show_add_device_dialog)                    \
  P(QString, add_device_code)                        \
  P(bool, add_device_pending)                        \
  P(bool, add_device_verifying)                      \
  P(QString, add_device_status)                      \
  P(bool, show_delete_device_dialog)                 \
  P(QString, delete_device_name)                     \
  P(bool, show_device_name_dialog)                   \
  P(QString, device_name_dialog_title)               \
  P(QString, device_name_dialog_value)               \
  P(bool, device_name_dialog_valid)                  \
  P(bool, show_mismatch_dialog)                      \
  P(bool, show_image_viewer)                         \
  P(QImage, enlarged_image)                          \
  P(QString, enlarged_image_path)                    \
  P(int, image_count)                                \
  P(bool, show_about_dialog)                         \
  P(bool, show_update_dialog)                        \
  P(bool, update_available)                          \
  P(bool, update_checking)                           \
  P(bool, update_downloading)                        \
  P(bool, update_ready)                              \
  P(QString, update_error)                           \
  P(QString, update_status)                          \
  P(QString, update_version)                         \
  P(QString, update_size)                            \
  P(QString, update_sha256)                          \
  P(bool, update_supported)                          \
  P(bool, update_by_package)                         \
  P(QString, device_name)                            \
  P(QString, saved_device_name)                      \
  P(bool, device_name_valid)                         \
  P(bool, allow_lan_discovery)                       \
  P(bool, enhanced_device_discovery)                 \
  P(bool, enhanced_discovery_applying)               \
  P(bool, enhanced_discovery_flag)                   \
  P(bool, auto_accept_requests)                      \
  P(bool, notifications)                             \
  P(QString, connection_mode)                        \
  P(bool, no_relay_send)                             \
  P(bool, no_relay_receive)                          \
  P(QString, attempts)                               \
  P(QString, probe_secs)                             \
  P(QString, observe_secs)                           \
  P(QString, send_bind_port)                         \
  P(QString, recv_bind_port)                         \
  P(QString, recv_out_dir)                           \
  P(QString, send_relay)                             \
  P(QString, recv_relay)                             \
  P(QString, send_rendezvous)                        \
  P(QString, recv_rendezvous)                        \
  P(RelayList, custom_relays)                        \
  P(QString, custom_relay_input)                     \
  P(QString, relay_traffic_current)                  \
  P(QString, relay_traffic_month)                    \
  P(bool, transfer_logs_enabled)                     \
  P(bool, transfer_logs_available)                   \
  P(int, settings_tap_count)                         \
  P(QString, settings_feedback)                      \
  P(QString, folder_filter_editor_profile)           \
  P(QStringList, folder_filter_editor_profiles)      \
  P(bool, folder_filter_custom_selected)             \
  P(QString, folder_filter_excluded_folders)         \
  P(QString, folder_filter_excluded_extensions)      \
  P(QString, folder_filter_patterns)                 \
  P(bool, folder_filter_modified)                    \
  P(QString, folder_filter_summary)                  \
  P(bool, folder_filter_advanced_open)               \
  P(QString, folder_filter_new_name)

// The parentheses keep each parameter list one macro argument despite its commas:
// folder_filter_edited has three parameters, yet its row has three arguments in all. The last list
// must repeat the names in the same order; all three are strings, so a swap would still compile
// and deliver them wrongly. Rows taking an index depend on the list's current order: once row 1 of
// three is removed, the former row 2 answers to index 1. Rows taking an id do not have that
// dependence. Q rows make the markup wait for the answer, so their handlers should return quickly.
#define KZ_APP_WINDOW_CALLBACKS(V, Q)                                         \
  V(add_custom_relay, (const QString& relay_url), (relay_url))                \
  V(add_paired_device, (const QString& identity_code), (identity_code))       \
  V(approve_request, (const QString& request_id), (request_id))               \
  V(cancel_delete_device, (), ())                                             \
  V(cancel_device_name, (), ())                                               \
  V(cancel_history_delete, (), ())                                            \
  V(cancel_pending_receive, (const QString& id), (id))                        \
  V(cancel_transfer, (const QString& task_id), (task_id))                     \
  V(change_language, (const QString& language_key), (language_key))           \
  V(check_updates, (), ())                                                    \
  V(choose_files, (), ())                                                     \
  V(choose_folder, (), ())                                                    \
  V(choose_receive_directory, (), ())                                         \
  V(clear_attachments, (), ())                                                \
  V(close_action_changed, (const QString& value), (value))                    \
  V(close_room, (const QString& code), (code))                                \
  V(commit_device_name, (const QString& name), (name))                        \
  V(confirm_delete_device, (), ())                                            \
  V(confirm_device_name, (const QString& name), (name))                       \
  V(confirm_history_delete, (), ())                                           \
  V(copy_preview_image, (), ())                                               \
  V(copy_room, (const QString& code), (code))                                 \
  V(copy_text, (const QString& text), (text))                                 \
  V(create_room, (), ())                                                      \
  V(decline_request, (const QString& request_id), (request_id))               \
  V(delete_device, (const QString& device_id), (device_id))                   \
  V(dismiss_error, (), ())                                                    \
  V(dismiss_send_quick_guide, (), ())                                         \
  V(dismiss_staging_quick_guide, (), ())                                      \
  V(download_update, (), ())                                                  \
  V(enter_history_management, (), ())                                         \
  V(exit_history_management, (), ())                                          \
  V(folder_filter_delete_profile, (), ())                                     \
  V(folder_filter_edited,                                                     \
    (const QString& excluded_folders, const QString& excluded_extensions,     \
     const QString& patterns),                                                \
    (excluded_folders, excluded_extensions, patterns))                        \
  V(folder_filter_editor_profile_selected, (const QString& scheme), (scheme)) \
  V(folder_filter_profile_selected, (const QString& scheme), (scheme))        \
  V(folder_filter_restore_profile, (), ())                                    \
  V(folder_filter_save_profile, (const QString& name), (name))                \
  V(folder_filter_update_profile, (), ())                                     \
  V(history_filter_changed, (const QString& filter), (filter))                \
  V(history_search_changed, (const QString& text), (text))                    \
  Q(identity_code_valid, bool, (const QString& text), (text))                 \
  V(install_update, (), ())                                                   \
  Q(limit_favorite_name, QString, (const QString& text), (text))              \
  V(navigate_image_preview, (int step), (step))                               \
  Q(normalize_identity_code, QString, (const QString& text), (text))          \
  Q(normalize_pairing_code, QString, (const QString& text), (text))           \
  V(open_clipboard_preview, (int index), (index))                             \
  V(open_download_url, (const QString& address), (address))                   \
  V(open_history_image, (const QString& id), (id))                            \
  V(open_item, (const QString& path), (path))                                 \
  V(open_logs, (), ())                                                        \
  V(open_path, (const QString& path), (path))                                 \
  V(open_receive_directory, (), ())                                           \
  V(open_transfer_task_window, (), ())                                        \
  Q(pairing_code_valid, bool, (const QString& text), (text))                  \
  Q(paste_clipboard, bool, (), ())                                            \
  V(refresh_devices, (), ())                                                  \
  V(register_new_remote_identity, (), ())                                     \
  V(remove_attachment, (int index), (index))                                  \
  V(remove_custom_relay, (int index), (index))                                \
  V(rename_device, (const QString& device_id), (device_id))                   \
  V(request_clear_history, (), ())                                            \
  V(request_delete_selected_history, (), ())                                  \
  V(retry_history_record, (const QString& id), (id))                          \
  V(reveal_path, (const QString& path), (path))                               \
  V(save_preview_image, (), ())                                               \
  V(select_all_visible_history, (), ())                                       \
  V(select_device, (const QString& device_id), (device_id))                   \
  V(select_page, (const QString& page_key), (page_key))                       \
  V(send_text_changed, (const QString& text), (text))                         \
  V(settings_changed, (), ())                                                 \
  V(show_history_note, (const QString& text), (text))                         \
  V(start_receive, (const QString& code), (code))                             \
  V(start_send, (), ())                                                       \
  V(start_staging, (), ())                                                    \
  V(stop_receive, (), ())                                                     \
  V(toggle_history_row, (const QString& id), (id))                            \
  V(toggle_history_selection, (const QString& id), (id))                      \
  V(toggle_receive_task, (const QString& task_id), (task_id))                 \
  V(toggle_send_task, (const QString& task_id), (task_id))                    \
  Q(validate_device_name, bool, (const QString& text), (text))                \
  Q(validate_favorite_name, bool, (const QString& text), (text))

// The colours and dark_mode are P rows here but R rows in the main window's table: this window
// does not work them out, so they have to be set from outside, and set again whenever the main
// window's values change. The list properties are shared pointers, and copying one copies no rows.
// If incoming_requests is given the same model as in the main window, one change to that model's
// rows notifies both windows. The send and receive item lists have the same type, so the compiler
// will not notice if the two are exchanged.
#define KZ_TRANSFER_TASKS_WINDOW_PROPERTIES(P, R) \
  P(QColor, accent_color)                         \
  P(QColor, accent_color_dark)                    \
  P(QColor, accent_color_tint)                    \
  P(bool, dark_mode)                              \
  P(int, active_task_count)                       \
  P(bool, has_failed_tasks)                       \
  P(TransferList, transfers)                      \
  P(TransferItemList, send_task_items)            \
  P(TransferItemList, receive_task_items)         \
  P(IncomingRequestList, incoming_requests)       \
  P(bool, shown)                                  \
  P(bool, auto_hide_running)                      \
  P(bool, animating_out)

// Five of these rows, from cancel_pending_receive to toggle_send_task but without
// hide_task_window, also stand in the main window's table with the same parameters, so one handler
// can serve both windows; change a signature in both places to keep that possible. Tasks are named
// by id and not by row, so a call still means the same task after rows above it have gone: if row
// 0 is removed, the task from row 3 moves to row 2, but its id is unchanged. The two hide
// callbacks carry no argument, so only the callback's name tells the handler which was raised.
#define KZ_TRANSFER_TASKS_WINDOW_CALLBACKS(V, Q)              \
  V(auto_hide_task_window, (), ())                            \
  V(cancel_pending_receive, (const QString& id), (id))        \
  V(cancel_transfer, (const QString& task_id), (task_id))     \
  V(hide_task_window, (), ())                                 \
  V(open_path, (const QString& path), (path))                 \
  V(toggle_receive_task, (const QString& task_id), (task_id)) \
  V(toggle_send_task, (const QString& task_id), (task_id))

// The request is spread over three separate strings, each with a setter of its own. When the
// window is given another request, it holds a mixture until the last of them is written: after
// set_peer_name alone, request_id and summary still belong to the previous request. Write all
// three in one go, without returning to the event loop in between, so that the user cannot answer
// while the name shown and the id disagree. There is no accent_color_tint row as in the tasks
// window, so code that passes the colours on to several windows cannot treat them all alike.
#define KZ_INCOMING_REQUEST_WINDOW_PROPERTIES(P, R) \
  P(QColor, accent_color)                           \
  P(QColor, accent_color_dark)                      \
  P(bool, dark_mode)                                \
  P(QString, peer_name)                             \
  P(QString, request_id)                            \
  P(QString, summary)

// The id travels with the answer, so the handler need not read request_id back from the window,
// where it may have been replaced by the time deferred work runs. Both rows take a single string,
// so connecting a handler to the wrong one compiles without complaint and turns an approval into a
// refusal. The main window's table has the same two callbacks with the same parameters; an answer
// for one id can therefore come from either window, and it is the handler, not these tables, that
// decides what a second answer for that id means.
#define KZ_INCOMING_REQUEST_WINDOW_CALLBACKS(V, Q)              \
  V(approve_request, (const QString& request_id), (request_id)) \
  V(decline_request, (const QString& request_id), (request_id))

// Only the appearance is handed in; no row carries text or a count, so whatever else the window
// shows has to come from its markup. All four rows are P, which leaves the R parameter unused. It
// stays in the signature so that every property table can be expanded with the same pair of
// macros, and a caller must still pass an argument for it. The first R row added here would bring
// that argument to life, so pass the real macro even though it has no effect now.
#define KZ_QUIT_CONFIRMATION_WINDOW_PROPERTIES(P, R) \
  P(QColor, accent_color)                            \
  P(QColor, accent_color_dark)                       \
  P(QColor, accent_color_tint)                       \
  P(bool, dark_mode)

// The empty parentheses are arguments in their own right and cannot be dropped: V takes three, and
// a macro that writes the second one directly after a function name gets a valid empty parameter
// list, as in invoke_confirm_quit(). The third, placed after the handler's name, likewise gives a
// call without arguments. The decision is carried by which callback is raised, not by a flag, so
// each needs its own handler. To pass a value later, change both lists together, for instance to
// (bool remember) and (remember).
#define KZ_QUIT_CONFIRMATION_WINDOW_CALLBACKS(V, Q) \
  V(confirm_quit, (), ())                           \
  V(keep_using, (), ())

// The links property is a shared pointer, so a null pointer and a model without rows are different
// states, and a model must exist before update_model can be given a reference to it. Updating that
// model keeps the pointer, so views stay attached. Going from three links to one, update_model
// compares row 0 and replaces it only if it differs, then removes row 2 and after it row 1. The
// texts are separate properties and are not part of that update; a new announcement needs its
// title, content, label and dismissible written as well as its rows.
#define KZ_ANNOUNCEMENT_WINDOW_PROPERTIES(P, R) \
  P(QColor, accent_color)                       \
  P(QColor, accent_color_dark)                  \
  P(bool, dark_mode)                            \
  P(QString, priority_label)                    \
  P(bool, dismissible)                          \
  P(QString, announcement_title)                \
  P(QString, content)                           \
  P(AnnouncementLinkList, links)

// The link is passed as its address and not as a row number, so the handler does not need the
// links model and is unaffected if the rows change meanwhile. The string arrives by const
// reference and is only sure to live as long as the call; a handler that opens it later must
// capture a copy, which is cheap because QString shares its data. The dismiss row is independent
// of the dismissible property: the table declares both but does not connect them, so raising the
// callback does not consult the flag by itself.
#define KZ_ANNOUNCEMENT_WINDOW_CALLBACKS(V, Q) \
  V(dismiss, (), ())                           \
  V(open_link, (const QString& url), (url))
