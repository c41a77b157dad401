import QtQuick
import Kavri

// The page's one kind of accent button (the pairing-code button and Accept): accent fill that
// darkens under the pointer, a centred label, no focus, no pressed or disabled look.
Rectangle {
    id: button
    property var window_root: null
    property string label: ""
    property string tooltip_text: ""
    // The value a click answers for; see KeyedMouseArea.
    property string key: ""
    readonly property color accent: window_root ? window_root.accent_color : Theme.default_accent
    readonly property color accent_dark: window_root ? window_root.accent_color_dark : Theme.default_accent_dark
    readonly property bool hovered: pointer_area.containsMouse
    // The label's natural width, for owners that let the button grow to a longer translation.
    readonly property real label_width: label_text.implicitWidth
    signal activated(string key)

    implicitWidth: 100
    implicitHeight: 36
    radius: 7
    border.width: 0
    color: hovered ? accent_dark : accent
    Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
    Accessible.role: Accessible.Button
    Accessible.name: label
    activeFocusOnTab: true
    Accessible.onPressAction: button.activated(button.key)

    Text {
        id: label_text
        objectName: "label"
        x: 8
        width: button.width - 16
        height: button.height
        text: button.label
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: 600
        // Dark text only on the one light accent, compared as the exact opaque colour.
        color: Theme.on_accent(button.accent)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    KeyedMouseArea {
        id: pointer_area
        objectName: "pointer_area"
        width: button.width
        height: button.height
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        key: button.key
        onActivated: value => button.activated(value)
    }
    Loader {
        objectName: "tooltip_area"
        active: button.tooltip_text.length > 0
        visible: active
        sourceComponent: DelayedToolTip {
            area: pointer_area
            text: button.tooltip_text
            restart_on_move: true
        }
    }
}
