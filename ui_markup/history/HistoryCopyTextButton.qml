import QtQuick
import Kavri
import "../js/Colors.js" as Colors

// Copies the entry's whole text (not the selection) through the window.
Item {
    id: button
    objectName: "HistoryCopyTextButton"
    property Item detail: null
    readonly property var window_root: detail ? detail.window_root : null
    readonly property bool dark: detail ? detail.dark : false
    readonly property string tooltip_text: qsTr("复制文本内容")
    width: 36
    height: 36
    opacity: 1

    function copy(text) {
        if (window_root)
            window_root.copy_text(text)
    }

    Rectangle {
        objectName: "face"
        width: 36
        height: 36
        radius: 8
        color: pointer_area.containsMouse ? (button.dark ? Theme.raised_dark : (button.window_root ? button.window_root.accent_color_tint : "transparent")) : "transparent"
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.Linear } }
        Accessible.role: Accessible.Button
        Accessible.name: button.tooltip_text
        activeFocusOnTab: true
        Accessible.onPressAction: button.copy(pointer_area.key)

        Image {
            objectName: "glyph"
            x: 9
            y: 9
            width: 18
            height: 18
            sourceSize: Qt.size(18, 18)
            source: Colors.glyph("copy", Qt.color(button.window_root ? button.window_root.accent_color : Theme.default_accent))
            Accessible.role: Accessible.Graphic
        }
        KeyedMouseArea {
            id: pointer_area
            objectName: "pointer_area"
            width: 36
            height: 36
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            key: button.detail ? button.detail.text_content : ""
            onActivated: text => button.copy(text)
        }
        DelayedToolTip {
            objectName: "tooltip_area"
            area: pointer_area
            text: button.tooltip_text
            restart_on_move: true
        }
    }
}
