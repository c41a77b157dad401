import QtQuick
import Kavri
import "../js/Colors.js" as Colors

// The image viewer's round previous / next button: fully opaque under the pointer, 0.8 otherwise,
// both fading over 150 ms.
Item {
    id: button
    property bool dark: false
    property string glyph: ""
    property string label: ""
    signal clicked()
    width: 36
    height: 36
    opacity: area.containsMouse ? 1.0 : 0.8
    Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.Linear } }
    Accessible.role: Accessible.Button
    Accessible.name: label
    activeFocusOnTab: true
    Accessible.onPressAction: button.clicked()

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: Theme.viewer_button(button.dark)
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.Linear } }
    }
    Image {
        x: 9
        y: 9
        width: 18
        height: 18
        sourceSize: Qt.size(18, 18)
        property color tint: Theme.primary_text(button.dark)
        source: Colors.glyph(button.glyph, tint)
        Accessible.role: Accessible.Graphic
        Accessible.name: ""
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    DelayedToolTip { area: area; text: button.label }
}
