import QtQuick
import Kavri

// A short note near the window's top-right corner, shown while the glue publishes one; the card
// can be dragged by its top strip and takes no other input.
Item {
    id: toast
    property var window_root
    readonly property bool dark: window_root ? window_root.dark_mode : false
    objectName: "toast_popup"
    width: window_root ? window_root.width : 0
    height: window_root ? window_root.height : 0

    Rectangle {
        id: card
        objectName: "card"
        x: handle.dialog_x
        y: handle.dialog_y
        width: 440
        height: 48
        radius: 8
        border.width: 1
        color: Theme.toast_fill(toast.dark)
        border.color: Theme.toast_border(toast.dark)

        Text {
            objectName: "text"
            x: 14
            y: 0
            width: 412
            height: 48
            text: toast.window_root ? toast.window_root.toast_text : ""
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.primary_text(toast.dark)
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            elide: Text.ElideNone
            clip: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ModalDragHandle {
            id: handle
            objectName: "drag_handle"
            area_width: toast.width
            area_height: toast.height
            dialog_width: 440
            dialog_height: 48
            dialog_x: area_width - 456
            dialog_y: 14
        }
    }
}
