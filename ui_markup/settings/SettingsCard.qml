import QtQuick
import Kavri

// The frame of every Settings card: rounded, bordered, with a soft drop shadow on the cards that
// have one (none in the dark palette). The card's rows are its children, drawn over the frame.
Item {
    id: card
    property bool dark: false
    property bool shadowed: true
    // The about card lights up under the pointer: a lighter fill and an accent border.
    property bool highlighted: false
    property color highlight_border: "transparent"
    property int fade_duration: 0
    readonly property color shadow_color: dark || !shadowed ? "transparent" : Theme.card_shadow

    // The shadow, drawn: the card's rectangle 1 px down with a 5 px soft edge around it.
    Repeater {
        model: card.shadowed ? 3 : 0
        Rectangle {
            objectName: "shadow"
            x: -(index + 1)
            y: 1 - (index + 1)
            width: card.width + 2 * (index + 1)
            height: card.height + 2 * (index + 1)
            radius: 14 + index + 1
            color: card.shadow_color
            opacity: 1 - index * 0.3
        }
    }
    Rectangle {
        objectName: "frame"
        width: card.width
        height: card.height
        radius: 14
        border.width: 1
        color: card.highlighted ? Theme.card_highlight(card.dark) : Theme.panel(card.dark)
        border.color: card.highlighted ? card.highlight_border : Theme.hairline(card.dark)
        Behavior on color { enabled: card.fade_duration > 0; ColorAnimation { duration: card.fade_duration; easing.type: Easing.Linear } }
        Behavior on border.color { enabled: card.fade_duration > 0; ColorAnimation { duration: card.fade_duration; easing.type: Easing.Linear } }
    }
}
