import QtQuick
import Kavri

// The red counter at the end of the Send and Receive entries.
Rectangle {
    id: badge
    objectName: "RailBadge"
    property int count: 0
    width: 20
    height: 20
    radius: 10
    color: Theme.badge
    border.width: 0
    clip: false

    Text {
        objectName: "count"
        x: (20 - width) / 2
        y: (20 - height) / 2
        text: String(badge.count)
        textFormat: Text.PlainText
        color: Theme.badge_text
        font.pixelSize: 11
        font.weight: 600
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
