import QtQuick
import Kavri

// The list's one line when there is nothing to list.
Text {
    objectName: "EmptyTaskNotice"
    property var window_root: null
    height: 54
    text: qsTr("暂无传输任务")
    font.pixelSize: 13
    color: Theme.secondary_text(window_root && window_root.dark_mode)
    verticalAlignment: Text.AlignVCenter
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
