import QtQuick
import Kavri

// Asks the task to stop.
TaskIconButton {
    objectName: "TaskCancelButton"
    property var window_root: null
    property bool is_send: false
    readonly property bool dark: window_root ? window_root.dark_mode : false
    width: 30
    height: 30
    radius: 15
    label: is_send ? qsTr("取消这项发送传输。") : qsTr("取消这项接收传输。")
    glyph: "task_cross"
    glyph_size: 14
    glyph_color: Theme.danger_text(dark)
    hover_color: Theme.danger_hover_fill(dark)
    fade_duration: 140
}
