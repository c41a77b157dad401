import QtQuick
import Kavri
import "../js/Colors.js" as Colors

// Shows the item selected in the file manager; present only while the item existed when its
// row was built.
Item {
    id: button
    objectName: "HistoryRevealButton"
    property Item detail: null
    readonly property var window_root: detail ? detail.window_root : null
    readonly property bool dark: detail ? detail.dark : false
    readonly property string action_text: qsTr("在文件管理器中显示此文件或文件夹")
    width: 36
    height: detail ? detail.row_height : 0

    function reveal(path) {
        if (window_root)
            window_root.reveal_path(path)
    }

    Item {
        objectName: "group_layer"
        y: (button.height - 36) / 2
        width: 36
        height: 36
        opacity: 1

        Rectangle {
            objectName: "face"
            width: 36
            height: 36
            radius: 8
            color: pointer_area.containsMouse ? (button.dark ? Theme.raised_dark : (button.window_root ? button.window_root.accent_color_tint : "transparent")) : "transparent"
            Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.Linear } }
            Accessible.role: Accessible.Button
            Accessible.name: button.action_text
            activeFocusOnTab: true
            Accessible.onPressAction: button.reveal(pointer_area.key)

            Image {
                objectName: "icon"
                x: 9
                y: 9
                width: 18
                height: 18
                sourceSize: Qt.size(18, 18)
                source: Colors.glyph("reveal", Qt.color(button.window_root ? button.window_root.accent_color : Theme.default_accent))
                Accessible.role: Accessible.Graphic
            }
            KeyedMouseArea {
                id: pointer_area
                objectName: "pointer_area"
                width: 36
                height: 36
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                key: button.detail ? button.detail.path : ""
                onActivated: path => button.reveal(path)
            }
            DelayedToolTip {
                objectName: "tooltip_area"
                area: pointer_area
                text: button.action_text
                restart_on_move: true
            }
        }
    }
}
