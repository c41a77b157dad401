import QtQuick
import Kavri
import "../js/Colors.js" as Colors

// A button of the add-button row: a glyph and a label centred on a face that changes under the
// pointer; a click and the accessible default action both raise the same callback. A label too
// long for the button's fixed width (some translations) starts at the padding and is elided
// there rather than spilling over its neighbours.
Rectangle {
    id: button
    property string label: ""
    property string glyph: ""
    property color content_color: "transparent"
    property color fill: "transparent"
    property color hover_fill: "transparent"
    readonly property bool hovered: touch.containsMouse
    // Glyph, gap and label with the padding on both sides: what the button needs to show its label
    // whole, for owners that let it grow past its usual width.
    readonly property real natural_width: Math.ceil(8 + 18 + 7 + label_text.implicitWidth + 8)
    signal activated()

    height: 34
    radius: 5
    color: hovered ? hover_fill : fill
    Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.Linear } }
    Accessible.role: Accessible.Button
    Accessible.name: label
    activeFocusOnTab: true
    Accessible.onPressAction: button.activated()

    Item {
        objectName: "content_row"
        x: 0
        y: 8
        width: button.width
        height: 18
        readonly property real padding: 8
        readonly property real content_width: 18 + 7 + label_text.implicitWidth
        readonly property real content_x: Math.max(padding, (button.width - content_width) / 2)

        Image {
            objectName: "icon"
            x: parent.content_x
            y: 0
            width: 18
            height: 18
            sourceSize: Qt.size(18, 18)
            source: Colors.glyph(button.glyph, button.content_color)
            Accessible.role: Accessible.Graphic
        }
        Text {
            id: label_text
            objectName: "label"
            x: parent.content_x + 25
            y: 0
            width: Math.min(implicitWidth, button.width - parent.padding - x)
            height: 18
            text: button.label
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: 500
            color: button.content_color
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    MouseArea {
        id: touch
        objectName: "area"
        x: 0
        y: 0
        width: button.width
        height: button.height
        enabled: true
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        // The button keeps the keyboard focus while its dialog is open and gets it back after.
        onClicked: {
            button.forceActiveFocus(Qt.MouseFocusReason)
            button.activated()
        }
    }
}
