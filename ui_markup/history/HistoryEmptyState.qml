import QtQuick
import Kavri

// What the list slot shows when no entry passes the filter and the search (or none exists).
Rectangle {
    id: empty
    objectName: "HistoryEmptyState"
    property var window_root: null
    readonly property bool dark: window_root ? window_root.dark_mode : false
    color: "transparent"

    Column {
        width: empty.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Text {
            objectName: "empty_title"
            width: parent.width
            text: qsTr("没有找到传输记录")
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: 500
            color: Theme.primary_text(empty.dark)
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "empty_hint"
            width: parent.width
            text: qsTr("更换筛选条件或清空搜索关键词试试。")
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.secondary_text(empty.dark)
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
