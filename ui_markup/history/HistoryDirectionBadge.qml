import QtQuick
import Kavri

// The round badge that says whether the entry went out or came in.
Rectangle {
    id: badge
    objectName: "HistoryDirectionBadge"
    property Item card: null
    readonly property bool dark: card ? card.dark : false
    readonly property string direction: card && card.row ? card.row.direction : ""
    width: 42
    height: 42
    radius: 21
    color: direction === "sent" ? Theme.sent_badge(dark) : Theme.received_badge(dark)

    TransferDirectionIcon {
        objectName: "direction_icon"
        x: 12
        y: 12
        direction: badge.direction
        color: badge.card && badge.card.window_root ? badge.card.window_root.accent_color : Theme.default_accent
        Accessible.role: Accessible.Graphic
    }
}
