import QtQuick
import Kavri

// Shows or hides the task's item list; the chevron points up while the list is open.
TaskIconButton {
    objectName: "TaskExpandButton"
    property var window_root: null
    property bool expanded: false
    readonly property bool dark: window_root ? window_root.dark_mode : false
    width: 32
    height: 32
    radius: 16
    label: expanded ? qsTr("折叠传输项目详情") : qsTr("展开传输项目详情")
    glyph: "task_chevron"
    glyph_size: 18
    glyph_color: Theme.chevron(dark)
    glyph_rotation: expanded ? 180 : 0
    hover_color: dark ? Theme.raised_dark : (window_root ? window_root.accent_color_tint : "transparent")
    fade_duration: 140
}
