import QtQuick
import Kavri
import "../js/Colors.js" as Colors

// A card's round icon button: a one-colour glyph on a face that lights up under the pointer.
// Its one label is its tooltip and its accessible name.
Rectangle {
    id: button
    property string label: ""
    property string glyph: ""
    property color glyph_color: "transparent"
    property real glyph_size: 18
    property color hover_color: "transparent"
    property int fade_duration: 150
    property real glyph_rotation: 0
    signal clicked()
    color: area.containsMouse ? hover_color : "transparent"
    Behavior on color { ColorAnimation { duration: button.fade_duration; easing.type: Easing.Linear } }
    Accessible.role: Accessible.Button
    Accessible.name: label
    activeFocusOnTab: true
    Accessible.onPressAction: button.clicked()

    Image {
        objectName: "icon"
        x: (button.width - width) / 2
        y: (button.height - height) / 2
        width: button.glyph_size
        height: button.glyph_size
        sourceSize: Qt.size(button.glyph_size, button.glyph_size)
        source: Colors.glyph(button.glyph, button.glyph_color)
        opacity: button.glyph_color.a
        rotation: button.glyph_rotation
        Behavior on rotation {
            NumberAnimation {
                duration: 180
                easing.type: Easing.Bezier
                easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
            }
        }
        Accessible.role: Accessible.Graphic
    }
    MouseArea {
        id: area
        objectName: "area"
        width: button.width
        height: button.height
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    DelayedToolTip {
        objectName: "tooltip"
        area: area
        text: button.label
        restart_on_move: true
    }
}
