import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Kavri
import "../js/Colors.js" as Colors

// The "···" button of a paired device's card and its actions menu (rename, unpin). The menu is
// built anew for every opening, acts on the key the card showed when it opened, and dies with
// the card.
Item {
    id: container
    objectName: "DeviceMoreButton"
    property var window_root
    property var card
    readonly property bool dark: window_root.dark_mode
    // The menu this button opened last, while it is open.
    property var popup_handle: null

    function open_menu() {
        if (popup_handle) {
            var earlier = popup_handle
            popup_handle = null
            earlier.close()
        }
        var menu = menu_component.createObject(container, { key: card.key, focus_before: container.Window.activeFocusItem })
        menu.open()
        popup_handle = menu
    }

    function choose(menu, rename) {
        if (rename)
            card.rename_device(menu.key)
        else
            card.delete_device(menu.key)
        if (popup_handle === menu)
            popup_handle = null
        menu.close()
    }

    width: 120
    height: 110

    Rectangle {
        id: face
        objectName: "more_button_face"
        x: 93
        y: 3
        width: 22
        height: 20
        radius: 5
        border.width: 0
        color: more_area.containsMouse ? container.window_root.accent_color_tint : Qt.rgba(0, 0, 0, 0)
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("更多设备操作")
        activeFocusOnTab: true
        Accessible.onPressAction: container.open_menu()

        Text {
            objectName: "more_glyph"
            x: 0
            y: 0
            width: 22
            height: 20
            text: "\u00b7\u00b7\u00b7"
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: 700
            color: more_area.containsMouse ? container.window_root.accent_color : Theme.secondary_text(container.dark)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        MouseArea {
            id: more_area
            objectName: "more_area"
            x: 0
            y: 0
            width: 22
            height: 20
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: container.open_menu()
        }
        DelayedToolTip {
            objectName: "more_tooltip"
            area: face
            text: qsTr("更多设备操作")
            restart_on_move: true
        }
    }

    Component {
        id: menu_component

        Popup {
            id: menu
            objectName: "device_actions_popup"
            // The key of the card's row when the menu opened: the row may show another device since.
            property string key: ""
            property Item focus_before: null
            parent: container
            x: -12
            y: 22
            width: 132
            height: 74
            padding: 0
            modal: true
            dim: false
            focus: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            background: null
            onClosed: {
                if (container.popup_handle === menu)
                    container.popup_handle = null
                if (focus_before)
                    focus_before.forceActiveFocus()
                menu.destroy()
            }

            contentItem: Item {
                width: 132
                height: 74

                Rectangle {
                    id: shadow_shape
                    width: 132
                    height: 74
                    radius: 7
                    color: panel.color
                    visible: false
                }
                DropShadow {
                    objectName: "device_actions_shadow"
                    anchors.fill: shadow_shape
                    source: shadow_shape
                    transparentBorder: true
                    horizontalOffset: 0
                    verticalOffset: 2
                    radius: 8
                    samples: 17
                    color: Colors.qml(Theme.menu_shadow)
                }
                Rectangle {
                    id: panel
                    objectName: "device_actions_panel"
                    width: 132
                    height: 74
                    radius: 7
                    border.width: 1
                    border.color: Theme.hairline(container.dark)
                    color: Theme.panel(container.dark)

                    Rectangle {
                        objectName: "rename_row"
                        focus: true
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("修改设备名称")
                        Accessible.onPressAction: container.choose(menu, true)
                        // Inside the modal menu the keys never reach the window: the row takes its own.
                        Keys.onReturnPressed: container.choose(menu, true)
                        Keys.onEnterPressed: container.choose(menu, true)
                        Keys.onSpacePressed: container.choose(menu, true)
                        x: 4
                        y: 4
                        width: 124
                        height: 30
                        radius: 5
                        border.width: 0
                        color: rename_area.containsMouse ? container.window_root.accent_color_tint : Qt.rgba(0, 0, 0, 0)

                        Text {
                            objectName: "rename_text"
                            x: 8
                            y: 0
                            width: 108
                            height: 30
                            text: qsTr("修改设备名称")
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: Theme.primary_text(container.dark)
                            horizontalAlignment: Text.AlignLeft
                            verticalAlignment: Text.AlignVCenter
                            maximumLineCount: 1
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        MouseArea {
                            id: rename_area
                            objectName: "rename_area"
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: container.choose(menu, true)
                        }
                    }
                    Rectangle {
                        objectName: "unpin_row"
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("取消固定此设备")
                        Accessible.onPressAction: container.choose(menu, false)
                        // Inside the modal menu the keys never reach the window: the row takes its own.
                        Keys.onReturnPressed: container.choose(menu, false)
                        Keys.onEnterPressed: container.choose(menu, false)
                        Keys.onSpacePressed: container.choose(menu, false)
                        x: 4
                        y: 36
                        width: 124
                        height: 30
                        radius: 5
                        border.width: 0
                        color: unpin_area.containsMouse ? Theme.danger_hover_fill(container.dark) : Qt.rgba(0, 0, 0, 0)

                        Text {
                            objectName: "unpin_text"
                            x: 8
                            y: 0
                            width: 108
                            height: 30
                            text: qsTr("取消固定此设备")
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: unpin_area.containsMouse ? Theme.danger : Theme.secondary_text(container.dark)
                            horizontalAlignment: Text.AlignLeft
                            verticalAlignment: Text.AlignVCenter
                            maximumLineCount: 1
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        MouseArea {
                            id: unpin_area
                            objectName: "unpin_area"
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: container.choose(menu, false)
                        }
                    }
                }
            }
        }
    }
}
