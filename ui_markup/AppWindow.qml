import QtQuick
import Kavri
import QtQuick.Controls
import QtQuick.Controls.Universal

// The main window's root: every property the glue reads and writes, every callback it handles,
// the palette, the two columns, the page slots and the modal layer with the overlays above them.
ApplicationWindow {
    id: root
    objectName: "AppWindow"

    // Set by the window object before anything is evaluated; answers the value-returning callbacks.
    property QtObject glue: null
    // Whether the operating system's appearance is dark; kept up to date by the window object.
    property bool system_dark_scheme: false

    // Theme and frame
    property string accent_theme: "teal"
    property color accent_color: Theme.accent(accent_theme)
    property color accent_color_dark: Theme.accent_dark(accent_theme)
    property color accent_color_tint: Theme.tint(accent_theme, dark_mode)
    property color secondary_color: Theme.secondary(accent_theme, dark_mode)
    property color surface_color: Theme.panel(dark_mode)
    property string theme: "system"
    property bool dark_mode: theme === "dark" || (theme === "system" && system_dark_scheme)
    property string current_page: "send"
    property string language: "zh-CN"
    property string language_preference: "system"
    property string app_version: ""
    property string last_status: qsTr("就绪")
    property string footer_send_summary: qsTr("共 0 项 · 约 0 B")
    property string footer_request_summary: qsTr("0 个请求待接受 · 0 个传输正在进行中")
    property string footer_history_summary: qsTr("共 0 条历史记录，发送 0 条，接收 0 条")
    property int active_send_count: 0
    property int active_receive_count: 0
    property bool server_unavailable: false
    property bool server_backup_active: false
    property int primary_server_state: -2
    property int backup_server_state: -2
    property bool tray_supported: false
    property string close_action: "tray"
    property bool main_drop_hover: false
    property bool has_tasks: false
    property bool has_failed_tasks: false
    property int transfer_task_count: 0
    property bool task_window_visible: false
    property real task_button_anchor_x: content_column.x + content_column.tasks_face_x + 54
    property real task_button_anchor_y: content_column.y + content_column.tasks_face_y + 16
    property bool discovering_devices: false
    property real discovery_angle: 0
    // The indicator's phase (0 to 3) and blink flag, kept by the window's own timers below.
    property int discovery_phase: 1
    property bool discovery_blink: false

    // Send page and send list
    property string send_text: ""
    property int send_text_bytes: 0
    property var attachments: null
    property string attachment_summary: ""
    property var clipboard_previews: null
    property int clipboard_image_count: 0
    property int send_item_count: 0
    property int send_file_count: 0
    property int send_folder_count: 0
    property bool send_enabled: false
    property bool direct_send_enabled: false
    property bool send_quick_guide_dismissed: false
    property bool staging_choice_available: false
    property bool staging_required: false
    property bool staging_usable: false
    property bool staging_in_progress: false
    property int staging_sent_percent: 0
    property string staging_terms: ""
    property string staging_work_status: ""
    property bool staging_quick_guide_dismissed: false
    property bool staging_menu_open: false
    property string folder_filter_profile: "不过滤"
    property var folder_filter_profiles: []
    property string folder_filter_summary: ""

    // Devices
    property string device_group: "favorites"
    property var favorite_devices: null
    property var favorite_devices_online: null
    property var favorite_devices_offline: null
    property var other_devices: null
    property var devices_via_code: null
    property string selected_device_name: ""
    property int pairing_code_limit: 3
    property int pairing_codes_active: 0
    property bool open_code_session: false
    property string active_remote_name: ""
    property bool remote_session_ready: false
    property bool lan_peer_reachable: false
    property string delete_device_name: ""
    property string device_name_dialog_title: ""
    property string device_name_dialog_value: ""
    property bool device_name_dialog_valid: false
    property string add_device_code: ""
    property string add_device_status: ""
    property bool add_device_verifying: false
    property bool add_device_pending: false

    // Receive
    property var incoming_requests: null
    property bool recv_service_running: false
    property string recv_service_note: ""
    property string recv_text: ""
    property string remote_receive_code: ""
    property bool remote_receive_ready: false
    property string recv_code: ""
    property bool recv_code_valid: false

    // History
    property var history_items: null
    property var history_details: null
    property var history_image_previews: null
    property string history_filter: "all"
    property string history_search: ""
    property bool history_management: false
    property int history_total_count: 0
    property int selected_history_count: 0
    property bool all_visible_history_selected: false
    property bool history_delete_all: false
    property int history_delete_count: 0

    // Settings page
    property string device_name: "RarorUvud"
    property string saved_device_name: "RarorUvud"
    property bool device_name_valid: false
    property string recv_out_dir: ""
    property bool allow_lan_discovery: true
    property bool enhanced_device_discovery: false
    property bool enhanced_discovery_applying: false
    property bool enhanced_discovery_flag: false
    property bool auto_accept_requests: false
    property bool notifications: true
    property string connection_mode: "auto"
    property string attempts: "4"
    property string probe_secs: "8"
    property string observe_secs: "0"
    property string send_bind_port: "0"
    property string recv_bind_port: "0"
    property string send_rendezvous: ""
    property string recv_rendezvous: ""
    property string send_relay: ""
    property string recv_relay: ""
    property bool no_relay_send: false
    property bool no_relay_receive: false
    property var custom_relays: null
    property string custom_relay_input: ""
    property string relay_traffic_current: "0 B"
    property string relay_traffic_month: "0 B"
    property bool transfer_logs_enabled: false
    property bool transfer_logs_available: false
    property int settings_tap_count: 0
    property string settings_feedback: qsTr("设备名称用于让其他设备识别这台设备。")
    property string folder_filter_editor_profile: "源代码"
    property var folder_filter_editor_profiles: []
    property bool folder_filter_custom_selected: false
    property string folder_filter_excluded_folders: ""
    property string folder_filter_excluded_extensions: ""
    property string folder_filter_patterns: ""
    property bool folder_filter_modified: false
    property bool folder_filter_advanced_open: false
    property string folder_filter_new_name: ""
    property bool update_supported: false
    // Installed where only the package manager may replace it: updates are not installed here.
    property bool update_by_package: false
    property bool update_checking: false
    property bool update_available: false
    property string update_version: ""
    property string update_size: ""
    property string update_sha256: ""
    property string update_status: ""
    property string update_error: ""
    property bool update_downloading: false
    property bool update_ready: false

    // Dialogs and overlays
    property bool show_receive_pairing_dialog: false
    property bool show_add_device_dialog: false
    property bool show_device_name_dialog: false
    property bool show_delete_device_dialog: false
    property bool show_history_delete_dialog: false
    property bool show_mismatch_dialog: false
    property string toast_text: ""
    property string error_message: ""
    property bool show_image_viewer: false
    property string enlarged_image: ""
    property string enlarged_image_path: ""
    property int image_count: 0
    property bool show_about_dialog: false
    property bool show_update_dialog: false

    // Sizes the image viewer lays itself out with: never larger than the image itself.
    readonly property real image_scale: enlarged_probe.implicitWidth <= 0 || enlarged_probe.implicitHeight <= 0 ? 1.0 : Math.min((width * 0.8 - 32) / enlarged_probe.implicitWidth, (height * 0.8 - 56) / enlarged_probe.implicitHeight, 1.0)
    readonly property real image_width: enlarged_probe.implicitWidth * image_scale
    readonly property real image_height: enlarged_probe.implicitHeight * image_scale
    readonly property real image_frame_width: Math.max(160, image_width + 32)

    // Notification callbacks, handled by the glue.
    signal add_custom_relay(string relay_url)
    signal add_paired_device(string identity_code)
    signal approve_request(string request_id)
    signal cancel_delete_device()
    signal cancel_device_name()
    signal cancel_history_delete()
    signal cancel_pending_receive(string id)
    signal cancel_transfer(string task_id)
    signal change_language(string language_key)
    signal check_updates()
    signal choose_files()
    signal choose_folder()
    signal choose_receive_directory()
    signal clear_attachments()
    signal close_action_changed(string value)
    signal close_room(string code)
    signal commit_device_name(string name)
    signal confirm_delete_device()
    signal confirm_device_name(string name)
    signal confirm_history_delete()
    signal copy_preview_image()
    signal copy_room(string code)
    signal copy_text(string text)
    signal create_room()
    signal decline_request(string request_id)
    signal delete_device(string device_id)
    signal dismiss_error()
    signal dismiss_send_quick_guide()
    signal dismiss_staging_quick_guide()
    signal download_update()
    signal enter_history_management()
    signal exit_history_management()
    signal folder_filter_delete_profile()
    signal folder_filter_edited(string excluded_folders, string excluded_extensions, string patterns)
    signal folder_filter_editor_profile_selected(string scheme)
    signal folder_filter_profile_selected(string scheme)
    signal folder_filter_restore_profile()
    signal folder_filter_save_profile(string name)
    signal folder_filter_update_profile()
    signal history_filter_changed(string filter)
    signal history_search_changed(string text)
    signal install_update()
    signal navigate_image_preview(int step)
    signal open_clipboard_preview(int index)
    signal open_download_url(string address)
    signal open_history_image(string id)
    signal open_item(string path)
    signal open_logs()
    signal open_path(string path)
    signal open_receive_directory()
    signal open_transfer_task_window()
    signal refresh_devices()
    signal register_new_remote_identity()
    signal remove_attachment(int index)
    signal remove_custom_relay(int index)
    signal rename_device(string device_id)
    signal request_clear_history()
    signal request_delete_selected_history()
    signal retry_history_record(string id)
    signal reveal_path(string path)
    signal save_preview_image()
    signal select_all_visible_history()
    signal select_device(string device_id)
    signal select_page(string page_key)
    signal send_text_changed(string text)
    signal settings_changed()
    signal show_history_note(string text)
    signal start_receive(string code)
    signal start_send()
    signal start_staging()
    signal stop_receive()
    signal toggle_history_row(string id)
    signal toggle_history_selection(string id)
    signal toggle_receive_task(string task_id)
    signal toggle_send_task(string task_id)

    // Value-returning callbacks: answered by the glue at once, the empty value without a handler.
    function identity_code_valid(text) { return glue ? glue.identity_code_valid(text) : false }
    function limit_favorite_name(text) { return glue ? glue.limit_favorite_name(text) : "" }
    function normalize_identity_code(text) { return glue ? glue.normalize_identity_code(text) : "" }
    function normalize_pairing_code(text) { return glue ? glue.normalize_pairing_code(text) : "" }
    function pairing_code_valid(text) { return glue ? glue.pairing_code_valid(text) : false }
    function paste_clipboard() { return glue ? glue.paste_clipboard() : false }
    function validate_device_name(text) { return glue ? glue.validate_device_name(text) : false }
    function validate_favorite_name(text) { return glue ? glue.validate_favorite_name(text) : false }

    title: qsTr("RarorUvud")
    font.family: "Segoe UI"
    color: Theme.window_background(dark_mode)
    background: null
    width: 1160
    height: 790
    minimumWidth: 720
    minimumHeight: 440
    Universal.theme: Universal.System
    // The standard controls (text fields above all) take the program's field colours instead of
    // the style's pure black or white, and its accent for focus and selection.
    Universal.background: Theme.field(dark_mode)
    Universal.foreground: Theme.primary_text(dark_mode)
    Universal.accent: accent_color

    // The standard controls follow the chosen theme; anything but "light" and "dark" follows the system.
    onThemeChanged: Universal.theme = theme === "light" ? Universal.Light : theme === "dark" ? Universal.Dark : Universal.System
    onSend_textChanged: send_text_changed(send_text)
    onDiscovering_devicesChanged: {
        if (discovering_devices) {
            discovery_angle = 0
            discovery_phase = 1
            discovery_blink = true
        }
        indicator_timers.arm()
    }
    onOpen_code_sessionChanged: {
        if (open_code_session)
            discovery_blink = true
        indicator_timers.arm()
    }

    // Starts and stops the three timers below by their conditions. A timer whose condition holds
    // keeps running (its rhythm is not restarted); one whose condition does not hold stops.
    QtObject {
        id: indicator_timers
        function arm_one(timer, condition) {
            if (!condition)
                timer.stop()
            else if (!timer.running)
                timer.start()
        }
        function arm() {
            arm_one(refresh_timer, root.discovering_devices)
            arm_one(phase_timer, root.discovering_devices)
            arm_one(blink_timer, root.discovering_devices || root.open_code_session)
        }
    }

    // Turns the Send page's refresh icon while a LAN refresh runs: 30° every 80 ms.
    Timer {
        id: refresh_timer
        objectName: "refresh_timer"
        interval: 80
        repeat: true
        onTriggered: root.discovery_angle = root.discovery_angle >= 330 ? 0 : root.discovery_angle + 30
    }
    // Steps the indicator's phase 1, 2, 3, 0, … while a LAN refresh runs.
    Timer {
        id: phase_timer
        objectName: "phase_timer"
        interval: 180
        repeat: true
        onTriggered: root.discovery_phase = (root.discovery_phase + 1) % 4
    }
    // Blinks while a LAN refresh runs or a pairing-code session is open.
    Timer {
        id: blink_timer
        objectName: "blink_timer"
        interval: 700
        repeat: true
        onTriggered: root.discovery_blink = !root.discovery_blink
    }

    Image {
        id: enlarged_probe
        visible: false
        source: root.enlarged_image
    }

    NavigationRail {
        id: navigation_rail
        window_root: root
        x: 0
        y: 0
        width: 172
        height: root.height
    }

    ContentColumn {
        id: content_column
        window_root: root
        x: 172
        y: 0
        width: root.width - 172
        height: root.height
    }

    Loader {
        objectName: "modal_layer_slot"
        active: root.show_receive_pairing_dialog || root.show_add_device_dialog || root.show_device_name_dialog || root.show_delete_device_dialog || root.show_history_delete_dialog || root.show_mismatch_dialog
        width: root.width
        height: root.height
        sourceComponent: ModalLayer {}
    }

    OverlaySlot { name: "delete_device_dialog"; active: root.show_delete_device_dialog; visible: active; sourceComponent: Component { DeleteDeviceDialog { window_root: root } } }
    OverlaySlot { name: "history_delete_dialog"; active: root.show_history_delete_dialog; visible: active; sourceComponent: Component { HistoryDeleteDialog { window_root: root } } }
    OverlaySlot { name: "machine_identity_mismatch_dialog"; active: root.show_mismatch_dialog; visible: active; sourceComponent: Component { MismatchDialog { window_root: root } } }
    OverlaySlot { name: "receive_pairing_dialog"; active: root.show_receive_pairing_dialog; visible: active; sourceComponent: Component { ReceivePairingDialog { window_root: root } } }
    OverlaySlot { name: "add_paired_device_dialog"; active: root.show_add_device_dialog; visible: active; sourceComponent: Component { AddPairedDeviceDialog { window_root: root } } }
    OverlaySlot { name: "device_name_dialog"; active: root.show_device_name_dialog; visible: active; sourceComponent: Component { DeviceNameDialog { window_root: root } } }
    OverlaySlot { name: "toast_popup"; active: root.toast_text.length > 0; visible: active; sourceComponent: Component { Toast { window_root: root } } }
    OverlaySlot { name: "NoticeBox"; active: root.error_message.length > 0; visible: active; sourceComponent: Component { NoticeBox { window_root: root } } }
    OverlaySlot { name: "ImageViewer"; active: root.show_image_viewer; visible: active; sourceComponent: Component { ImageViewer { window_root: root } } }
    OverlaySlot { name: "AboutDialog"; active: root.show_about_dialog; visible: active; sourceComponent: Component { AboutDialog { window_root: root } } }
    FocusRing {
        area: root.contentItem
        dark: root.dark_mode
        light_color: root.accent_color
    }

    OverlaySlot { name: "UpdateDialog"; active: root.show_update_dialog; visible: active; sourceComponent: Component { UpdateDialog { window_root: root } } }
}
