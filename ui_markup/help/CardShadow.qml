import QtQuick

// The drop shadow of a card (offset 0, 1; blur 4), drawn as rounded rings that fade outwards;
// it has the card's rectangle and lies under it.
Item {
    id: shadow
    property color color
    property real radius: 12

    Repeater {
        model: 4
        Rectangle {
            required property int index
            readonly property real spread: index + 1
            x: -spread
            y: 1 - spread
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: shadow.radius + spread
            color: shadow.color
            // Four rings share the colour's alpha, so the shadow is as strong as one at the edge.
            opacity: 0.25
        }
    }
}
