import QtQuick
import Kavri

// The X of a pairing-code card: closes the code's receiver, whether or not it is confirmed.
Rectangle {
    id: button
    objectName: "ClosePairingCodeButton"
    property var window_root
    property var card
    width: 20
    height: 20
    radius: 5
    border.width: 0
    color: close_area.containsMouse ? window_root.accent_color_tint : Qt.rgba(0, 0, 0, 0)

    Image {
        objectName: "close_icon"
        x: 4
        y: 4
        width: 12
        height: 12
        sourceSize: Qt.size(12, 12)
        // The X keeps its own grey in both modes.
        source: "image://glyph/task_cross/52636b"
        Accessible.role: Accessible.Graphic
    }
    KeyedMouseArea {
        id: close_area
        objectName: "close_area"
        x: 0
        y: 0
        width: 20
        height: 20
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        key: button.card.key
        onActivated: {
            if (button.card.row)
                button.card.close_room(button.card.key)
        }
    }
    DelayedToolTip {
        objectName: "close_tooltip"
        area: button
        text: qsTr("关闭此配对码接收入口。")
        restart_on_move: true
    }
}
