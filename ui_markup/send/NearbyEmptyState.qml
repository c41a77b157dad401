import QtQuick
import Kavri
import "../js/Colors.js" as Colors

// What the Nearby group shows while it has no device: searching, or none found.
Item {
    id: box
    objectName: "NearbyEmptyState"
    property var window_root
    readonly property bool dark: window_root.dark_mode
    readonly property real column_height: 22 + 4 + title_text.implicitHeight + 4 + subtitle_text.implicitHeight
    width: window_root.width - 256
    height: 110
    implicitHeight: 110

    Image {
        objectName: "empty_icon"
        x: (box.width - 22) / 2
        y: (box.height - box.column_height) / 2
        width: 22
        height: 22
        sourceSize: Qt.size(22, 22)
        source: Colors.glyph("magnifier", box.window_root.accent_color)
        Accessible.role: Accessible.Graphic
    }
    Text {
        id: title_text
        objectName: "empty_title"
        x: (box.width - implicitWidth) / 2
        y: (box.height - box.column_height) / 2 + 26
        text: box.window_root.discovering_devices ? qsTr("正在搜索附近设备") : qsTr("暂无附近设备")
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.primary_text(box.dark)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.NoWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        id: subtitle_text
        objectName: "empty_subtitle"
        x: (box.width - implicitWidth) / 2
        y: title_text.y + title_text.implicitHeight + 4
        text: qsTr("请确认设备在同一网络")
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: Theme.secondary_text(box.dark)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.NoWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
