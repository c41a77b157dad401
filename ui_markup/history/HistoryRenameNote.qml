import QtQuick
import Kavri

// The "i" badge of an item stored under another name: the note as its tooltip, and a click
// hands the note to the window's toast.
Item {
    id: note
    objectName: "HistoryRenameNote"
    property Item detail: null
    readonly property var window_root: detail ? detail.window_root : null
    readonly property color accent: window_root ? window_root.accent_color : Theme.default_accent
    width: 28
    height: detail ? detail.row_height : 0

    KeyedMouseArea {
        id: pointer_area
        objectName: "pointer_area"
        x: 3
        y: (note.height - 22) / 2
        width: 22
        height: 22
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        key: note.detail ? note.detail.note : ""
        onActivated: text => { if (note.window_root) note.window_root.show_history_note(text) }

        Rectangle {
            objectName: "badge"
            x: 1
            y: 1
            width: 20
            height: 20
            radius: 10
            border.width: 1
            border.color: note.accent
            color: pointer_area.containsMouse && note.window_root ? note.window_root.accent_color_tint : "transparent"
            Text {
                objectName: "glyph"
                width: 20
                height: 20
                text: "i"
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: 700
                color: note.accent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: "i"
            }
        }
        DelayedToolTip {
            objectName: "tooltip_area"
            area: pointer_area
            text: note.detail ? note.detail.note : ""
            restart_on_move: true
        }
    }
}
