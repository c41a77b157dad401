import QtQuick
import Kavri
import "../js/Colors.js" as Colors

// The outlined action button at the end of a device group's header: an icon and a label, an
// accent highlight under the pointer and a tooltip. Disabled, it is muted and does nothing.
Rectangle {
    id: button
    objectName: "GroupActionButton"
    property var window_root
    property string label
    property string tooltip
    // The glyph's name in the program's glyph set.
    property string icon
    property real icon_rotation: 0
    property bool button_enabled: true
    readonly property bool dark: window_root.dark_mode
    readonly property bool hovered: button_enabled && area.containsMouse
    readonly property color foreground: button_enabled ? window_root.accent_color : Theme.inactive
    readonly property color idle_border: Theme.hairline(dark)
    signal clicked()

    function activate() {
        if (button_enabled)
            clicked()
    }

    width: Math.max(label_text.implicitWidth + 48, 112)
    height: 30
    implicitWidth: width
    implicitHeight: 30
    radius: 6
    border.width: 1
    border.color: hovered ? window_root.accent_color : idle_border
    color: hovered ? window_root.accent_color_tint : Qt.rgba(0, 0, 0, 0)
    Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
    Behavior on border.color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
    Accessible.role: Accessible.Button
    Accessible.name: label
    activeFocusOnTab: true
    Accessible.onPressAction: button.activate()

    Item {
        objectName: "action_row"
        // The icon and the label are centred together inside the 12 px padding.
        x: (button.width - 20 - label_text.implicitWidth) / 2
        y: 0
        width: 20 + label_text.implicitWidth
        height: 30

        Image {
            objectName: "action_icon"
            x: 0
            y: 8
            width: 14
            height: 14
            sourceSize: Qt.size(14, 14)
            source: Colors.glyph(button.icon, button.foreground)
            rotation: button.icon_rotation
            transformOrigin: Item.Center
            Accessible.role: Accessible.Graphic
        }
        Text {
            id: label_text
            objectName: "action_label"
            x: 20
            y: (30 - implicitHeight) / 2
            text: button.label
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: 600
            color: button.foreground
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.NoWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: button.label
        }
    }
    MouseArea {
        id: area
        objectName: "action_area"
        x: 0
        y: 0
        width: button.width
        height: 30
        enabled: button.button_enabled
        hoverEnabled: true
        cursorShape: button.button_enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: button.activate()
    }
    DelayedToolTip {
        objectName: "action_tooltip"
        area: button
        text: button.tooltip
        restart_on_move: true
    }
}
