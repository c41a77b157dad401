import QtQuick
import Kavri

// A button of the management bar: acts only while its condition holds, and its condition is
// checked again at the click; disabled it is grey and shows the arrow cursor.
Rectangle {
    id: button
    property var window_root: null
    property string label: ""
    property string tooltip_text: ""
    property bool condition: false
    property color idle_fill: "transparent"
    property color hover_fill: "transparent"
    property color label_color: Theme.primary_text(false)
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property bool hovered: pointer_area.containsMouse
    // The width its label needs, for a translation longer than the button's own width.
    readonly property real fitted_width: Math.ceil(label_text.implicitWidth) + 24
    signal activated()

    height: 36
    radius: 7
    border.color: Theme.hairline(dark)
    color: !condition ? Theme.inactive_fill(dark) : hovered ? hover_fill : idle_fill
    Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
    Accessible.role: Accessible.Button
    Accessible.name: label
    activeFocusOnTab: true
    Accessible.onPressAction: button.activate()

    function activate() {
        if (condition)
            activated()
    }

    Text {
        id: label_text
        objectName: "label"
        x: 8
        width: button.width - 16
        height: 36
        text: button.label
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: 600
        color: button.condition ? button.label_color : Theme.inactive
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    // Always there, so a disabled button still explains itself; clicks are checked above.
    MouseArea {
        id: pointer_area
        objectName: "pointer_area"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: button.condition ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: button.activate()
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
