import QtQuick
import Kavri
import "../js/Colors.js" as Colors

// An icon button of the Settings rows: a glyph on a face that lights up under the pointer while
// the button acts, with its tooltip area; its tooltip is also its accessible name.
Item {
    id: button
    property bool dark: false
    property string glyph: ""
    property color glyph_color: "transparent"
    property string tooltip: ""
    property bool acts: true
    readonly property bool hovered: area.containsMouse
    signal clicked()
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    activeFocusOnTab: true
    Accessible.onPressAction: if (button.acts) button.clicked()

    Rectangle {
        objectName: "face"
        width: button.width
        height: button.height
        radius: 8
        color: button.acts && area.containsMouse ? Theme.hover_fill(button.dark) : "transparent"
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.Linear } }
        Image {
            objectName: "icon"
            x: (button.width - 18) / 2
            y: (button.height - 18) / 2
            width: 18
            height: 18
            sourceSize: Qt.size(18, 18)
            source: Colors.glyph(button.glyph, button.glyph_color)
            Accessible.role: Accessible.Graphic
        }
    }
    MouseArea {
        id: area
        objectName: "area"
        width: button.width
        height: button.height
        hoverEnabled: true
        cursorShape: button.acts ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (button.acts) button.clicked()
    }
    TooltipOverlayArea {
        objectName: "tooltip_area"
        area: area
        text: button.tooltip
    }
}
