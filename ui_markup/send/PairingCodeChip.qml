import QtQuick
import Kavri

// The bottom chip of a pairing-code card: "Copy" once the code is confirmed and can be shared,
// "Waiting" before that.
Rectangle {
    id: chip
    objectName: "PairingCodeChip"
    property var window_root
    property var card
    readonly property bool ready: card.reachable

    function copy() {
        if (card.row && ready)
            card.copy_room(card.key)
    }

    width: 100
    height: 20
    radius: 4
    border.width: 0
    color: ready && chip_area.containsMouse ? window_root.accent_color_tint : Qt.rgba(0, 0, 0, 0)
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("复制")
    activeFocusOnTab: true
    Accessible.onPressAction: chip.copy()

    Text {
        objectName: "chip_label"
        x: 0
        y: 0
        width: 100
        height: 20
        text: chip.ready ? qsTr("复制") : qsTr("等待")
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: chip.ready ? chip.window_root.accent_color : Theme.disabled_text(chip.window_root.dark_mode)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    KeyedMouseArea {
        id: chip_area
        objectName: "chip_area"
        x: 0
        y: 0
        width: 100
        height: 20
        enabled: chip.ready
        hoverEnabled: true
        cursorShape: chip.ready ? Qt.PointingHandCursor : Qt.ArrowCursor
        key: chip.card.key
        onActivated: chip.copy()
    }
    DelayedToolTip {
        objectName: "chip_tooltip"
        area: chip
        text: qsTr("复制")
        restart_on_move: true
    }
}
