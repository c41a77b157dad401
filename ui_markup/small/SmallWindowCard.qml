import QtQuick
import Kavri
import Qt5Compat.GraphicalEffects
import "../js/Colors.js" as Colors

// The rounded card of a frameless window with a transparent background, 2 px inside the window
// on every side, and its drop shadow; the window clips what of the shadow falls outside it.
Item {
    id: frame
    property bool dark_mode: false
    default property alias content: card.data
    readonly property alias card: card
    anchors.fill: parent

    Rectangle {
        id: shadow_shape
        x: 2
        y: 2
        width: frame.width - 4
        height: frame.height - 4
        radius: 12
        // The effect draws its source too; in the card's colour it leaves no fringe at the corners.
        color: card.color
        visible: false
    }
    DropShadow {
        objectName: "card_shadow"
        anchors.fill: shadow_shape
        source: shadow_shape
        transparentBorder: true
        horizontalOffset: 0
        verticalOffset: 6
        radius: 18
        samples: 37
        color: Colors.qml(Theme.window_shadow(frame.dark_mode))
    }
    Rectangle {
        id: card
        objectName: "card"
        x: 2
        y: 2
        width: frame.width - 4
        height: frame.height - 4
        radius: 12
        border.width: 1
        border.color: Theme.hairline(frame.dark_mode)
        color: Theme.dialog_surface(frame.dark_mode)
    }
}
