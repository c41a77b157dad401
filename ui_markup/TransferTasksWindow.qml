import QtQuick
import QtQuick.Controls

// The transfer-tasks window's root: its interface and its auto-hide timer.
ApplicationWindow {
    id: root
    objectName: "TransferTasksWindow"
    property QtObject glue: null
    property color accent_color: "#0f766e"
    property color accent_color_dark: "#0b5e55"
    property color accent_color_tint: "#f0faf8"
    property bool dark_mode: false
    property int active_task_count: 0
    property bool has_failed_tasks: false
    property var transfers: null
    property var send_task_items: null
    property var receive_task_items: null
    property var incoming_requests: null
    property bool shown: false
    property bool auto_hide_running: false
    property bool animating_out: false

    signal auto_hide_task_window()
    signal cancel_pending_receive(string id)
    signal cancel_transfer(string task_id)
    signal hide_task_window()
    signal open_path(string path)
    signal toggle_receive_task(string task_id)
    signal toggle_send_task(string task_id)

    title: qsTr("传输任务")
    color: dark_mode ? "#182229" : "#ffffff"
    background: null
    width: 380
    height: 520

    // Hides the window 10 s after the last active task ended while it stays shown; counting
    // starts again from zero whenever the condition becomes true.
    Timer {
        objectName: "auto_hide_timer"
        interval: 10000
        repeat: true
        running: root.shown && root.auto_hide_running && root.active_task_count === 0
        onTriggered: root.auto_hide_task_window()
    }
}
