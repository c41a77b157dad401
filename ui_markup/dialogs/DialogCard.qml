import QtQuick
import QtQuick.Layouts
import Kavri

// The frame of the main window's modal dialogs: a fixed-size rounded card, centred over the
// window until its top strip is dragged, holding a column (padding 20, spacing 13) of the rows the
// dialog gives it. With key_scope set the column sits in a focus scope that can hold the keyboard
// focus itself: a press on a part of the card no control takes moves the focus there.
Rectangle {
    id: card
    property var window_root
    property real card_width: 430
    property real card_height: 200
    property bool key_scope: false
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property alias scope: scope
    readonly property alias drag_handle: handle
    default property alias rows: column.data
    signal scope_pressed()
    signal scope_key(var event)

    objectName: "card"
    x: handle.dialog_x
    y: handle.dialog_y
    width: card_width
    height: card_height
    radius: 10
    border.width: 1
    color: Theme.dialog_surface(dark)
    border.color: Theme.hairline(dark)

    FocusScope {
        id: scope
        objectName: "key_scope"
        anchors.fill: parent
        enabled: true
        activeFocusOnTab: card.key_scope
        Keys.enabled: card.key_scope
        Keys.priority: Keys.BeforeItem
        Keys.onPressed: event => card.scope_key(event)
        MouseArea {
            anchors.fill: parent
            enabled: card.key_scope
            onPressed: card.scope_pressed()
        }
        ColumnLayout {
            id: column
            objectName: "content"
            anchors.fill: parent
            anchors.margins: 20
            spacing: 13
        }
    }

    ModalDragHandle {
        id: handle
        objectName: "drag_handle"
        x: 0
        y: 0
        area_width: card.window_root ? card.window_root.width : 0
        area_height: card.window_root ? card.window_root.height : 0
        dialog_width: card.card_width
        dialog_height: card.card_height
        dialog_x: (area_width - dialog_width) / 2
        dialog_y: (area_height - dialog_height) / 2
    }
}
