import QtQuick
import Kavri

// The state line under a card's name: the status text (or the device's model line), led by a
// green or grey dot on a paired device. It takes no input; clicks reach the card below.
Item {
    id: line
    objectName: "DeviceStatusLine"
    property var window_root
    property var card
    readonly property bool has_dot: card.is_remote
    readonly property string shown_text: !card.row ? "" : card.row.status_text.length > 0 ? card.row.status_text : card.row.detail
    readonly property real text_width: Math.min(status_label.implicitWidth, has_dot ? 74 : 84)
    readonly property real group_width: (has_dot ? 10 : 0) + text_width
    readonly property real group_x: (84 - group_width) / 2
    width: 84
    height: 16

    Loader {
        objectName: "status_dot_slot"
        active: line.has_dot
        visible: active
        x: line.group_x
        y: 5
        width: 6
        height: 6
        sourceComponent: Rectangle {
            objectName: "DeviceStatusDot"
            width: 6
            height: 6
            radius: 3
            border.width: 0
            color: line.card.online ? Theme.device_online : Theme.device_offline
        }
    }
    Text {
        id: status_label
        objectName: "status_text"
        x: line.group_x + (line.has_dot ? 10 : 0)
        y: 0
        width: line.text_width
        height: 16
        text: line.shown_text
        textFormat: Text.PlainText
        font.pixelSize: 10
        color: line.card.row && line.card.row.needs_repair ? Theme.danger : Theme.secondary_text(line.window_root.dark_mode)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
