import QtQuick
import Kavri

// The day heading ("Today", "Yesterday", "Earlier") above the first entry of its group.
Item {
    id: label
    objectName: "HistoryGroupLabel"
    property Item card: null
    width: card ? card.card_width : 0
    height: 30

    Text {
        objectName: "group_text"
        x: 8
        height: 30
        text: label.card && label.card.row ? label.card.row.group_label : ""
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: 600
        color: Theme.primary_text(label.card && label.card.dark)
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
