import QtQuick
import Kavri
import "../js/Colors.js" as Colors

// The round close button of a card: an × that darkens under the pointer on a face that fades in
// over 120 ms.
Rectangle {
    id: button
    property bool dark: false
    property color hover_fill: Theme.dialog_hover_fill(false)
    property string glyph: "task_cross"
    property string accessible_label: ""
    readonly property bool hovered: area.containsMouse
    property color glyph_color: hovered ? Theme.strong_text(dark) : Theme.secondary_text(dark)
    signal clicked()

    width: 30
    height: 30
    radius: 15
    color: hovered ? hover_fill : Qt.rgba(hover_fill.r, hover_fill.g, hover_fill.b, 0)
    Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
    Accessible.role: Accessible.Button
    Accessible.name: accessible_label
    activeFocusOnTab: true
    Accessible.onPressAction: button.clicked()

    Image {
        objectName: "glyph"
        x: 8
        y: 8
        width: 14
        height: 14
        sourceSize: Qt.size(14, 14)
        source: Colors.glyph(button.glyph, button.glyph_color)
        Accessible.role: Accessible.Graphic
        Accessible.name: ""
    }
    MouseArea {
        id: area
        objectName: "area"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
