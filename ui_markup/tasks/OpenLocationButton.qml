import QtQuick
import Kavri

// Opens the folder of the task's files.
TaskIconButton {
    objectName: "OpenLocationButton"
    property var window_root: null
    readonly property bool dark: window_root ? window_root.dark_mode : false
    width: 30
    height: 30
    radius: 8
    label: qsTr("打开此任务对应的文件或文件夹位置。")
    glyph: "task_open_folder"
    glyph_size: 18
    glyph_color: window_root ? window_root.accent_color : "transparent"
    hover_color: dark ? Theme.raised_dark : (window_root ? window_root.accent_color_tint : "transparent")
    fade_duration: 150
}
