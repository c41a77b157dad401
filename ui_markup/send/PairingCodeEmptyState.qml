import QtQuick
import Kavri
import "../js/Colors.js" as Colors

// What the Pairing-code group shows while it has no code: how to create one.
Item {
    id: box
    objectName: "PairingCodeEmptyState"
    property var window_root
    readonly property real column_height: 22 + 6 + hint_text.implicitHeight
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
        source: Colors.glyph("link", box.window_root.accent_color)
        Accessible.role: Accessible.Graphic
    }
    Text {
        id: hint_text
        objectName: "empty_title"
        x: (box.width - implicitWidth) / 2
        y: (box.height - box.column_height) / 2 + 28
        text: qsTr("创建一个临时配对码供发送。")
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.secondary_text(box.window_root.dark_mode)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.NoWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
