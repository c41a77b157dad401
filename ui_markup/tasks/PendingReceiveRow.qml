import QtQuick
import Kavri

// A pairing-code receive that still waits for its sender, with a button that cancels it.
// Requests of senders share the model and are decided elsewhere: their rows stay hidden.
Rectangle {
    id: pending
    objectName: "PendingReceiveRow"
    property var window_root: null
    property var row: null
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property string cancel_tooltip: qsTr("取消当前配对码接收任务。")
    readonly property string action_label: row ? row.action_label : ""
    signal cancel_receive(string key)
    // The id is read at the moment of the request, from the row as it is then.
    function request_cancel() {
        if (row)
            cancel_receive(row.id)
    }
    visible: row ? !row.approvable : false
    width: window_root ? window_root.list_width - 32 : 18
    height: 74
    radius: 8
    color: Theme.panel(dark)
    border.width: 1
    border.color: Theme.hairline(dark)

    TransferDirectionIcon {
        objectName: "direction_icon"
        x: 12
        y: 12
        direction: "received"
        color: pending.window_root ? pending.window_root.accent_color : "transparent"
        Accessible.role: Accessible.Graphic
    }
    Item {
        objectName: "text_column"
        x: 42
        y: 12
        width: Math.max(0, pending.width - 158)
        height: 50

        Text {
            id: title_text
            objectName: "title_text"
            width: parent.width
            text: pending.row ? pending.row.peer_name : ""
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: 500
            color: Theme.primary_text(pending.dark)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "status_text"
            y: title_text.implicitHeight + 4
            width: parent.width
            text: pending.row ? pending.row.status_text : ""
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.secondary_text(pending.dark)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Rectangle {
        id: cancel_button
        objectName: "cancel_button"
        x: pending.width - 104
        y: 12
        width: 92
        height: 32
        radius: 7
        border.width: 1
        border.color: Theme.outline
        color: cancel_area.containsMouse ? Theme.hover_fill(pending.dark) : "transparent"
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
        Accessible.role: Accessible.Button
        Accessible.name: pending.action_label
        activeFocusOnTab: true
        Accessible.onPressAction: pending.request_cancel()

        Text {
            objectName: "cancel_label"
            x: 8
            width: 76
            height: 32
            text: pending.action_label
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: 600
            color: Theme.primary_text(pending.dark)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        MouseArea {
            id: cancel_area
            objectName: "cancel_area"
            width: 92
            height: 32
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: pending.request_cancel()
        }
        Loader {
            objectName: "cancel_tooltip_area"
            active: pending.cancel_tooltip.length > 0
            sourceComponent: DelayedToolTip {
                area: cancel_area
                text: pending.cancel_tooltip
                restart_on_move: true
            }
        }
    }
}
