import QtQuick
import Kavri

// The on/off switch of the Settings rows: a 46 × 26 track with a sliding knob. A click asks for
// the opposite state through toggled(); the owner writes it into the property the switch shows.
Item {
    id: sw
    objectName: "SettingsSwitch"
    property bool checked: false
    property bool dark: false
    property color accent_color
    property color accent_color_dark
    property string tooltip: ""
    // What the switch turns on and off: the title of its row, which a screen reader speaks.
    property string label: ""
    readonly property bool hovered: area.containsMouse && sw.enabled
    readonly property real knob_x: checked ? 23 : 3
    signal toggled()
    width: 46
    height: 26
    implicitWidth: 46
    implicitHeight: 26
    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: sw.toggled()
    Accessible.onToggleAction: sw.toggled()

    Rectangle {
        objectName: "track"
        width: 46
        height: 26
        radius: 13
        color: sw.checked ? (sw.hovered ? sw.accent_color_dark : sw.accent_color)
            : sw.hovered ? Theme.switch_track_hover(sw.dark) : Theme.switch_track(sw.dark)
        Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.Linear } }
    }
    Item {
        objectName: "knob_holder"
        x: sw.knob_x
        y: 3
        width: 20
        height: 20
        Behavior on x {
            NumberAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] }
        }
        // The knob's shadow, drawn: 1 px down, its blur as a soft edge.
        Rectangle {
            x: -1
            y: 0
            width: 22
            height: 22
            radius: 11
            color: Theme.switch_knob_blur
        }
        Rectangle {
            y: 1
            width: 20
            height: 20
            radius: 10
            color: Theme.switch_knob_shadow
        }
        Rectangle {
            objectName: "knob"
            width: 20
            height: 20
            radius: 10
            color: Theme.switch_knob
        }
    }
    MouseArea {
        id: area
        objectName: "area"
        width: 46
        height: 26
        hoverEnabled: true
        cursorShape: sw.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: sw.toggled()
    }
    TooltipOverlayArea {
        area: area
        text: sw.tooltip
    }
}
